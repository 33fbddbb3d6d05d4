#pragma once
#include "LineLog.h"
#include "UploadProgress.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>

class PortController;
class PortStateLabel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class SerialLine;

// A memo as a LineLog. What changes waits in the log until show(), so that the ACKs of
// an upload cost no memo update each; the memo then shows the same lines in the same
// order as if each change had gone to it at once.
class MemoLog final : public LineLog {
public:
    explicit MemoLog(QPlainTextEdit* memo) : m_memo(memo) {}
    void append(const QString& line) override;
    void deleteLastLine() override;
    void clear();
    // Puts what changed since the last call into the memo.
    void show();

private:
    int shownLines() const;

    QPlainTextEdit* m_memo;
    int m_deleting = 0;    // lines at the memo's end that go at the next show()
    QStringList m_pending; // lines to append after them
};

// ventflash's only window, the uploader's: port, rate and file choice, upload (with or without the
// read-back that verifies it) and STOP, the progress of an upload (a bar, its text and
// the percentage in the title), the action log (Memo1) and the receive log (Memo2).
// Port number, rate, verify and file name are kept in "default.ini" beside the program (on
// Linux in the user's configuration folder where the program's cannot be written).
// A closed port is tried again every 2 s while no upload runs; the port's number, its
// list and the rate are locked while one runs.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    // Uses `port` (taking ownership) in place of the PC's serial port when given.
    explicit TForm1(SerialLine* port = nullptr, QWidget* parent = nullptr);

    QString settingsPath() const { return m_settingsPath; }
    void setSettingsPath(const QString& path) { m_settingsPath = path; }
    // The steady clock, in milliseconds, that times the exchange and the display; tests
    // set their own.
    void setClock(std::function<qint64()> nowMs) { m_nowMs = std::move(nowMs); }

public slots:
    void Timer1Timer();
    void ApdComPort1TriggerAvail(const QByteArray& bytes);
    void Button5Click();
    void ButtonLoadFileClick();
    void ButtonDownloadClick();
    void BitBtnStopClick();
    void Button1Click();
    void Button2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void FormShow();
    // False when the settings could not be written.
    bool FormClose();
    // The load of the file named in EditFileName; false (after the error box) when it
    // cannot be opened. A running upload is stopped first: it must not go on with
    // another image.
    bool loadImage();
    // The port check, when the number or the rate shown changes: sets the port up afresh
    // when they differ from what it was set up for. Never while an upload runs (both are
    // locked then): that would cut it off.
    void checkPortChoice();
    void beginUpload();
    // Clears what the last upload left in the progress display.
    void resetProgress();
    // After a file was chosen: the display no longer speaks of the file before.
    void forgetOtherFileOutcome();
    // An upload that does not start says why beneath the bar, and what the controller
    // holds when the upload before it did not end well.
    void refuseUpload(const QString& logLine, const QString& reason);
    const UploadSnapshot& observeUpload();
    void showProgress();
    // One step of the exchange: what it sends goes out before the display is touched.
    void step();
    // The logs, the counter, the bar, its text and the title, at most every
    // DisplayPeriodMs while an upload runs; at once after the engineer's own actions.
    void showDisplay(bool now);

    // The numbered controls keep their object names, by which tests find them; their
    // roles stand beside them. There is no Button4, and no Button3: the hidden "Write"
    // erased and wrote without the sync, and nothing could press it.
    QLabel* Label3;        // "Communication port", the caption of the port choice
    QSpinBox* UpDownComNr; // its text box is Edit1
    QToolButton* ButtonPorts; // "…": the list of serial ports
    QLineEdit* Edit1;
    PortStateLabel* LabelComState; // "Open"/"Closed" beside the number
    QLabel* LabelBaud;
    QComboBox* ComboBoxBaud;
    QCheckBox* CheckBoxVerify;
    QLabel* Label5;        // hidden: uploads started and completed, "Prg: started;done"
    QLabel* Label4;        // "Filename (*.hex)", the caption of EditFileName
    QLineEdit* EditFileName;
    QPushButton* Button5;  // "FileName": choose the HEX file and load it
    QPushButton* ButtonLoadFile;
    QPushButton* ButtonDownload;
    QPushButton* BitBtnStop;
    QProgressBar* ProgressBarUpload;
    QLabel* LabelProgress;
    QPushButton* Button1;  // hidden "Init": sends the sync byte alone, to try the line by hand
    QPushButton* Button2;  // hidden "Get ID": sends the Get command alone
    QLabel* Label2;        // "Action", the caption of the action log (Memo1)
    QLabel* Label1;        // "Receiving", the caption of the receive log (Memo2)
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QTimer* Timer1;
    // The port behind the number: its line, the "…" list, "Open"/"Closed", the 2 s retry.
    PortController* PortControl;
    SerialLine* ApdComPort1; // PortControl's line
    MemoLog m_actionLog{nullptr};
    MemoLog m_receiveLog{nullptr};
    QString m_settingsPath;
    QElapsedTimer m_clock;
    std::function<qint64()> m_nowMs;
    qint64 m_displayShownMs = 0;
    UploadTracker m_upload;
    bool m_saveFailureShown = false;
    QString m_refusal; // why the last attempt did not start, shown while no upload runs
    QString m_heldBefore; // what the last upload left in the controller, when it did not end well
};
