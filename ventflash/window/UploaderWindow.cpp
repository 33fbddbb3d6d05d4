#include "UploaderWindow.h"
#include "BootProtocol.h"
#include "ClassicFont.h"
#include "Dialogs.h"
#include "ComPort.h"
#include "HexLoader.h"
#include "IniFile.h"
#include "PortChoice.h"
#include "PortController.h"
#include "PortPicker.h"
#include "PortStateLabel.h"
#include "ScreenFit.h"
#include "SettingsLocation.h"
#include "Version.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace {

const QString WindowTitle = QLatin1String(VentflashTitle);
const QByteArray SettingsSection = "Standard";
constexpr int TimerIntervalMs = 10;
// The display follows an upload at this pace: a memo, a bar or a title repaints at once
// on every change, and doing that for each ACK held the next command back.
constexpr qint64 DisplayPeriodMs = 50;
#ifdef Q_OS_WIN
constexpr int MaxPortNumber = HighestWindowsPortNumber;
#else
constexpr int MaxPortNumber = 100;
#endif
constexpr int ProgressSteps = 1000; // fine enough to show the erase's small share

QFont boldFont(int pointSize)
{
    QFont font = ClassicFont(pointSize);
    font.setBold(true);
    return font;
}

void setTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

void MemoLog::append(const QString& line) { m_pending.append(line); }

void MemoLog::deleteLastLine()
{
    if (!m_pending.isEmpty())
        m_pending.removeLast();
    else if (m_deleting < shownLines())
        ++m_deleting;
}

void MemoLog::clear()
{
    m_memo->clear();
    m_deleting = 0;
    m_pending.clear();
}

int MemoLog::shownLines() const
{
    const QTextDocument* document = m_memo->document();
    return document->isEmpty() ? 0 : document->blockCount();
}

void MemoLog::show()
{
    QTextDocument* document = m_memo->document();
    for (; m_deleting > 0; --m_deleting) {
        if (document->blockCount() <= 1) {
            m_memo->clear();
            continue;
        }
        // From the end of the line before the last one to the end of the text.
        QTextCursor cursor(document);
        cursor.setPosition(document->lastBlock().position() - 1);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    for (const QString& line : std::exchange(m_pending, {}))
        m_memo->appendPlainText(line);
}

TForm1::TForm1(SerialLine* port, QWidget* parent)
    : QWidget(parent),
      m_settingsPath(SettingsFilePath(QCoreApplication::applicationDirPath(), SettingsConfigFolder()))
{
    m_clock.start();
    m_nowMs = [this] { return m_clock.elapsed(); };
    setWindowTitle(WindowTitle);
    setFont(ClassicFont(8));
    // 443 x 588 outside, with the frame of a usual desktop.
    move(245, 113);
    resize(427, 549);
    createControls();
    m_actionLog = MemoLog(Memo1);
    m_receiveLog = MemoLog(Memo2);

    PortControl = new PortController(port, LabelComState, ButtonPorts, MaxPortNumber, this);
    ApdComPort1 = &PortControl->line();
    // The port is set up afresh as soon as its number or rate changes, a number picked in
    // the list included.
    connect(PortControl, &PortController::numberPicked, UpDownComNr, &QSpinBox::setValue);
    connect(UpDownComNr, &QSpinBox::valueChanged, this, &TForm1::checkPortChoice);
    connect(ComboBoxBaud, &QComboBox::currentIndexChanged, this, &TForm1::checkPortChoice);
    connect(ApdComPort1, &SerialLine::dataReceived, this, &TForm1::ApdComPort1TriggerAvail);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(ButtonLoadFile, &QPushButton::clicked, this, &TForm1::ButtonLoadFileClick);
    connect(ButtonDownload, &QPushButton::clicked, this, &TForm1::ButtonDownloadClick);
    connect(BitBtnStop, &QPushButton::clicked, this, &TForm1::BitBtnStopClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer1->setInterval(TimerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
    ScreenFit::install(this);
}

void TForm1::createControls()
{
    auto label = [this](const char* name, const QString& text, int left, int top) {
        auto* widget = new QLabel(text, this);
        widget->setObjectName(QLatin1String(name));
        widget->move(left, top);
        widget->adjustSize();
        return widget;
    };
    auto button = [this](const char* name, const QString& text, QRect place) {
        auto* widget = new QPushButton(text, this);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(place);
        return widget;
    };
    auto memo = [this](const char* name, QRect place) {
        auto* widget = new QPlainTextEdit(this);
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(place);
        return widget;
    };

    Label3 = label("Label3", QStringLiteral("Communication port"), 9, 13);
    UpDownComNr = new QSpinBox(this);
    UpDownComNr->setObjectName(QStringLiteral("UpDownComNr"));
    UpDownComNr->setRange(0, MaxPortNumber);
    UpDownComNr->setGeometry(112, 8, 49, 28); // Edit1 at 112 and its arrows at 145
    UpDownComNr->setFont(boldFont(12));
    Edit1 = UpDownComNr->findChild<QLineEdit*>();
    Edit1->setObjectName(QStringLiteral("Edit1"));
    setTextColour(Edit1, QPalette::Text, Qt::darkCyan);
    ButtonPorts = NewPortListButton(this);
    ButtonPorts->setGeometry(163, 8, 22, 28);
    LabelComState = new PortStateLabel(this);
    LabelComState->setObjectName(QStringLiteral("LabelComState"));
    LabelComState->setGeometry(190, 13, 46, 19);
    LabelBaud = label("LabelBaud", QStringLiteral("Baud"), 308, 13);
    ComboBoxBaud = new QComboBox(this);
    ComboBoxBaud->setObjectName(QStringLiteral("ComboBoxBaud"));
    ComboBoxBaud->setAccessibleName(QStringLiteral("Baud rate"));
    for (int rate : UploadBaudRates)
        ComboBoxBaud->addItem(QString::number(rate), rate);
    ComboBoxBaud->setGeometry(344, 10, 75, 24);
    LabelBaud->setBuddy(ComboBoxBaud);
    Label5 = label("Label5", QStringLiteral("Prg: 0;0"), 328, 8);
    Label5->hide();
    Label4 = label("Label4", QStringLiteral("Filename (*.hex)"), 8, 40);
    EditFileName = new QLineEdit(QStringLiteral("None"), this);
    EditFileName->setObjectName(QStringLiteral("EditFileName"));
    EditFileName->setGeometry(8, 56, 329, 21);
    Button5 = button("Button5", QStringLiteral("FileName"), {344, 55, 75, 25});
    ButtonLoadFile = button("ButtonLoadFile", QStringLiteral("Re-Load"), {344, 88, 75, 25});
    ButtonLoadFile->hide();
    ButtonDownload = button("ButtonDownload", QStringLiteral("UpLoad to Ventrova XL"), {8, 88, 329, 65});
    ButtonDownload->setFont(boldFont(8));
    // Where the hidden Re-Load button lies.
    CheckBoxVerify = new QCheckBox(QStringLiteral("Verify"), this);
    CheckBoxVerify->setObjectName(QStringLiteral("CheckBoxVerify"));
    CheckBoxVerify->setChecked(true);
    CheckBoxVerify->setGeometry(344, 90, 75, 21);
    BitBtnStop = button("BitBtnStop", QStringLiteral("STOP"), {8, 160, 107, 49});
    BitBtnStop->setFont(boldFont(18));
    setTextColour(BitBtnStop, QPalette::ButtonText, Qt::red);
    // Right of STOP, where only hidden buttons lie.
    ProgressBarUpload = new QProgressBar(this);
    ProgressBarUpload->setObjectName(QStringLiteral("ProgressBarUpload"));
    ProgressBarUpload->setAccessibleName(QStringLiteral("Upload progress"));
    ProgressBarUpload->setRange(0, ProgressSteps);
    ProgressBarUpload->setValue(0);
    ProgressBarUpload->setGeometry(122, 160, 295, 14);
    // Up to three lines: how far, and after an upload that did not end well what the
    // controller holds now.
    LabelProgress = new QLabel(this);
    LabelProgress->setObjectName(QStringLiteral("LabelProgress"));
    LabelProgress->setGeometry(122, 175, 295, 41);
    LabelProgress->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LabelProgress->setWordWrap(true);
    Button1 = button("Button1", QStringLiteral("Init"), {256, 160, 75, 25});
    Button2 = button("Button2", QStringLiteral("Get ID"), {344, 160, 75, 25});
    for (QPushButton* hidden : {Button1, Button2})
        hidden->hide();
    Label2 = label("Label2", QStringLiteral("Action"), 8, 216);
    Label1 = label("Label1", QStringLiteral("Receiving"), 288, 216);
    Memo1 = memo("Memo1", {8, 232, 273, 305});
    Memo2 = memo("Memo2", {288, 232, 129, 305});
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        FormShow();
    QWidget::showEvent(event);
}

// A failed save is told once in the action log, and the window stays open so that it
// can be read; closing again closes whatever the save does then.
void TForm1::closeEvent(QCloseEvent* event)
{
    if (!FormClose() && !m_saveFailureShown) {
        m_saveFailureShown = true;
        m_actionLog.append(QStringLiteral("!! Cannot write to file. !!"));
        showDisplay(true);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// A missing or unreadable file leaves the defaults: port 0, 19,200 baud, verify on, an
// empty file box. Files written before the rate and verify existed lack their keys.
void TForm1::FormShow()
{
    IniFile settings;
    settings.load(m_settingsPath);
    bool ok = false;
    const int port = settings.value(SettingsSection, "Comport").toInt(&ok);
    UpDownComNr->setValue(ok ? port : 0);
    ComboBoxBaud->setCurrentIndex(ComboBoxBaud->findData(BaudRateFromSetting(settings.value(SettingsSection, "Baud"))));
    CheckBoxVerify->setChecked(settings.value(SettingsSection, "Verify").trimmed() != "0");
    EditFileName->setText(QFile::decodeName(settings.value(SettingsSection, "FileName")));
}

bool TForm1::FormClose()
{
    IniFile settings;
    settings.load(m_settingsPath);
    settings.setValue(SettingsSection, "Comport", QByteArray::number(UpDownComNr->value()));
    settings.setValue(SettingsSection, "FileName", QFile::encodeName(EditFileName->text()));
    settings.setValue(SettingsSection, "Baud", QByteArray::number(ComboBoxBaud->currentData().toInt()));
    settings.setValue(SettingsSection, "Verify", CheckBoxVerify->isChecked() ? "1" : "0");
    return settings.save(m_settingsPath);
}

void TForm1::Timer1Timer()
{
    step();
    showDisplay(false);
}

void TForm1::step()
{
    StepBootExchange(*ApdComPort1, m_actionLog, m_nowMs());
    observeUpload(); // every phase and block counts, shown or not
}

void TForm1::showDisplay(bool now)
{
    const qint64 at = m_nowMs();
    if (!now && at - m_displayShownMs < DisplayPeriodMs)
        return;
    m_displayShownMs = at;
    Label5->setText(QStringLiteral("Prg: %1;%2").arg(StartCount).arg(DoneCount));
    m_actionLog.show();
    m_receiveLog.show();
    showProgress();
}

void TForm1::checkPortChoice()
{
    if (UploadRunning()
        || !PortChoiceChanged(static_cast<int16_t>(UpDownComNr->value()), ComboBoxBaud->currentData().toInt()))
        return;
    PortControl->setLineSettings(ActiveBaud, SerialLine::Parity::Even);
    PortControl->choose(ActivePort);
}

const UploadSnapshot& TForm1::observeUpload()
{
    const double now = m_nowMs() / 1e3;
    return m_upload.observe(CurrentUploadPhase(), WriteOffset / WriteBlockSize, now, VerifyOffset / ReadBlockSize);
}

void TForm1::showProgress()
{
    const UploadSnapshot& upload = observeUpload();
    const UploadProgress progress = DescribeUpload(upload);
    ProgressBarUpload->setValue(qRound(progress.fraction * ProgressSteps));
    LabelProgress->setText(progress.text.isEmpty() ? m_refusal : progress.text);
    setWindowTitle(UploadWindowTitle(WindowTitle, upload, progress));
    // The rate is sent with the sync byte and the read-back chosen at the start; another
    // port, a new link or a reopen would cut the exchange off.
    const bool idle = !UploadRunning();
    ComboBoxBaud->setEnabled(idle);
    CheckBoxVerify->setEnabled(idle);
    UpDownComNr->setEnabled(idle);
    PortControl->setHeld(!idle);
}

void TForm1::beginUpload()
{
    m_refusal.clear();
    VerifyAfterWrite = CheckBoxVerify->isChecked();
    m_upload.start(ImageEnd, m_nowMs() / 1e3, VerifyAfterWrite);
}

void TForm1::resetProgress()
{
    // A refused attempt leaves the controller as the last upload that ran left it.
    const UploadSnapshot& last = observeUpload();
    if (last.phase != UploadPhase::Idle)
        m_heldBefore = ControllerStateAfter(last);
    m_refusal.clear();
    m_upload.reset();
    showProgress();
}

void TForm1::refuseUpload(const QString& logLine, const QString& reason)
{
    if (!logLine.isEmpty())
        m_actionLog.append(logLine);
    m_refusal = QStringLiteral("Not started: ") + reason;
    if (!m_heldBefore.isEmpty())
        m_refusal += QLatin1Char('\n') + m_heldBefore;
    showDisplay(true);
}

// The next command goes out before anything is shown: the display follows at its pace.
void TForm1::ApdComPort1TriggerAvail(const QByteArray& bytes)
{
    ReceiveBootBytes(bytes, m_receiveLog);
    step();
}

bool TForm1::loadImage()
{
    StopUpload();
    const QString name = EditFileName->text();
    QString reason;
    if (LoadHexFile(name, m_actionLog, &reason))
        return true;
    dialogs().showError(this, WindowTitle, QStringLiteral("Cannot open file \"%1\". %2").arg(name, reason));
    return false;
}

void TForm1::ButtonLoadFileClick()
{
    loadImage();
    showDisplay(true);
}

void TForm1::Button5Click()
{
    FileDialogOptions options;
    options.filter = QStringLiteral("Hex file bestanden|*.hex");
    const QString path = dialogs().chooseOpenFile(this, options);
    if (path.isEmpty())
        return;
    EditFileName->setText(QFileInfo(path).absoluteFilePath());
    loadImage();
    forgetOtherFileOutcome();
}

// An old "Done: …" would read as if the new file were in the controller, and an old
// "Not started: the file …" spoke of the file before. What the controller holds after an
// upload that did not end well stays true whatever file is chosen, and stays shown.
void TForm1::forgetOtherFileOutcome()
{
    if (observeUpload().phase == UploadPhase::Done) {
        m_upload.reset();
        m_heldBefore.clear(); // that upload left a whole program
    }
    m_refusal = m_heldBefore;
    showDisplay(true);
}

void TForm1::ButtonDownloadClick()
{
    m_actionLog.clear();
    m_receiveLog.clear();
    StopUpload(); // before the reset, so that the display shows no stop of the old one
    resetProgress();
    if (!loadImage()) {
        refuseUpload(QString(), QStringLiteral("the file cannot be opened."));
        return;
    }
    if (LoadStatus != LoadValid || ImageEnd == 0) {
        refuseUpload(QStringLiteral("!! Nothing to download. !!"),
                     LoadStatus != LoadValid ? QStringLiteral("the file is not valid.") : QStringLiteral("the file holds no data."));
        return;
    }
    checkPortChoice(); // the upload goes through the port that the window shows
    if (!ApdComPort1->isOpen()) {
        refuseUpload(QStringLiteral("!! Comport not opened. !!"), QStringLiteral("the port is not open."));
        return;
    }
    StartUpload(m_nowMs());
    beginUpload();
    showDisplay(true);
}

void TForm1::BitBtnStopClick()
{
    StopUpload();
    showDisplay(true);
}

void TForm1::Button1Click() { SendSyncByte(*ApdComPort1); }

void TForm1::Button2Click() { SendCommand(*ApdComPort1, BootGet); }
