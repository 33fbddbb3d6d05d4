#pragma once
#include <QImage>
#include "LogRecorder.h"
#include "LogRecovery.h"

#include <QPointF>
#include <QWidget>

class LogChart;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimer;

// The Log window: fourteen process values sampled at a chosen interval, drawn over
// time, saved to and loaded from log files. Created hidden at start; closing it only
// hides it, and a run goes on while it is hidden. Tests find its controls by object
// name (the handlers below are what those controls call).
class TForm3 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    void FormShow();
    void ButtonStartClick();
    void ButtonStopClick();
    void ButtonClrClick();
    void ButtonSaveClick();
    void ButtonLoadClick();
    void ButtonExportClick();
    void Timer1Timer();
    void CheckBoxClick();
    // `anchor`: where the mouse stands, as LogChart::zoom() takes it.
    void Chart1MouseWheelDown(QPointF anchor = {0.5, 0.5});
    void Chart1MouseWheelUp(QPointF anchor = {0.5, 0.5});

    // News of the values: no sample is taken of stale values.
    void ValuesTurnedStale();
    void ProcessBlockStored();

    // Before the program closes: true when no run is active and the recorded points are
    // saved, or when the engineer answers OK to the question, asked over `asker`.
    // The chart as it stands, for the visit report.
    QImage ChartPicture();
    bool mayCloseProgram(QWidget* asker);
    // At start: when a run's recovery file is left from a crash or a power loss, asks over
    // `asker` whether to restore its samples to the chart (OK) or discard them (Cancel).
    // A restored log counts as unsaved, and its recovery file stays until Save, Clear or
    // Start.
    void OfferRecoveredLog(QWidget* asker);

signals:
    // The "Logging" blink, every other second while a run is active: whoever shows that
    // a run goes on (the main window's "Log" button) follows it.
    void blinkChanged(bool on);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createSetupGroup();
    void createLegendGroup();
    // True when the recorded points are saved, or the engineer answers OK to `question`.
    bool mayDiscardLog(const char* question);
    // Empties the chart as "Clear Log" does, without asking.
    void clearLog();
    // Replaces the chart's points by `points`, as a load does.
    void showLog(LogPoints& points);

    QGroupBox* GroupBox1;
    QPushButton* ButtonStart;
    QPushButton* ButtonStop;
    QPushButton* ButtonClr;
    QSpinBox* UpDownLogInt; // its edit is Edit1
    QLabel* LabelLogging;
    QPushButton* ButtonSave;
    QPushButton* ButtonLoad;
    QPushButton* ButtonExport;
    QGroupBox* GroupBox2;
    QCheckBox* CheckBoxes[LogSeriesCount]; // CheckBox1..CheckBox14, beside their swatches Shape1..Shape14
    QCheckBox* CheckBoxLogP;
    LogChart* Chart1;
    QTimer* Timer1;
    LogRecoveryFile m_recovery; // the running log's samples, for after a crash
};

extern TForm3* Form3;

// Questions before recorded points that were never saved are discarded (see LogUnsaved).
inline constexpr char ClearUnsavedLogText[] = "The recorded log was not saved. Clear it?";
inline constexpr char StartUnsavedLogText[] = "The recorded log was not saved. Clear it and start a new log?";
inline constexpr char LoadUnsavedLogText[] = "The recorded log was not saved. Replace it with the file?";
// Asked at start; %1: "1 sample" or "N samples", %2: the time of the last.
inline constexpr char RecoveredLogText[] =
    "The program ended while recording a log: %1, the last at %2. Restore them to the chart? "
    "Cancel discards them.";
inline constexpr char CloseUnsavedLogText[] = "The recorded log was not saved. Close and lose it?";
