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

// What the engineer chose in the Log window, kept for the next run.
struct LogChoices {
    bool ticked[LogSeriesCount] = {}; // in the order of the series (T1 first), not the legend's
    bool logPoints = false;           // "Logpoint visible"
    int interval = 10;                // seconds, MinLogInterval to MaxLogInterval
};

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
    // At start: when a run's recovery file is left (a crash, a kill, a power loss, or a run
    // stopped and never saved before the program ended unasked), asks over
    // `asker` whether to restore its samples to the chart (OK) or discard them (Cancel).
    // A restored log counts as unsaved, and its recovery file stays until Save or Clear.
    // "Start Log" then continues that run: the new samples join the restored ones in one
    // log, after a gap for the time the program was down. "Clear Log" and "Load Log" give
    // it up, so that Start begins afresh.
    void OfferRecoveredLog(QWidget* asker);

    // The program ends without the engineer's last word (a signal, the session's end): the
    // recording's recovery file, if it was not given up, stays for the next start, and a
    // question still open (its answer Cancel) no longer discards it.
    void KeepRecordingForRecovery();

    LogChoices choices() const;
    // Ticks the series and sets the interval as `choices` say; an interval outside 2 to 60
    // is brought within.
    void setChoices(const LogChoices& choices);

signals:
    // The "Logging" blink, every other second while a run is active: whoever shows that
    // a run goes on (the main window's "Log" button) follows it.
    void blinkChanged(bool on);
    // The engineer ticked a series or "Logpoint visible", or changed the interval.
    void choicesChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createSetupGroup();
    void createLegendGroup();
    // True when the recorded points are saved, or the engineer answers OK to `question`.
    bool mayDiscardLog(const char* question);
    // Empties the chart as "Clear Log" does, without asking.
    void clearLog();
    // Replaces the chart's points by `points`, as a load does.
    void showLog(LogPoints& points);
    // "Start Log" after a restored run, while it has room for more samples.
    void continueRestoredRun();
    // Enters the recording state: Start and Load off, Stop and Save on.
    void beginRecording();
    static bool isIntervalTaken(const QEvent* event);
    // Typed text that the interval box puts back for being too short: LabelIntervalNote says so.
    void noteIntervalBelowShortest();

    QGroupBox* GroupBox1;
    QPushButton* ButtonStart;
    QPushButton* ButtonStop;
    QPushButton* ButtonClr;
    QSpinBox* UpDownLogInt; // its edit is Edit1
    QLabel* LabelIntervalNote; // under the interval box, after a number below the shortest was typed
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
    bool m_restoredRun = false; // the chart holds a run restored after a crash, which Start continues
};

extern TForm3* Form3;

// Questions before recorded points that were never saved are discarded (see LogUnsaved).
inline constexpr char ClearUnsavedLogText[] = "The recorded log was not saved. Clear it?";
inline constexpr char StartUnsavedLogText[] = "The recorded log was not saved. Clear it and start a new log?";
inline constexpr char LoadUnsavedLogText[] = "The recorded log was not saved. Replace it with the file?";
// Asked at start; %1: "1 sample" or "N samples", %2: the time of the last.
inline constexpr char RecoveredLogText[] =
    "The program ended before a recorded log was saved: %1, the last at %2. Restore them to the chart? "
    "Cancel discards them.";
inline constexpr char CloseUnsavedLogText[] = "The recorded log was not saved. Close and lose it?";
// Under the interval box when a shorter one was typed; %1: the shortest, in seconds.
inline constexpr char ShortestIntervalText[] = "The shortest interval is %1 s.";
// The tip of "Start Log" while it continues a restored run.
inline constexpr char ContinueRestoredLogTip[] = "Continues the restored log after a gap; Clear Log starts a new one";
