/*
 * Steps the uploader's window by hand against a fake serial line and checks what it sends, shows
 * and saves. init resets the global port, rate and boot exchange, and newWindow then builds a
 * window with its timers stopped and its clock read from m_nowMs. Most upload tests go through
 * startUpload and acknowledgeUntil, which takes what the window wrote, has answerDevice inject the
 * reply and ticks. The exchange's state is global, so tests read StartCount, WriteState and the
 * like directly, and depend on init having run first.
 */
#include "BootProtocol.h"
#include "FakeSerialLine.h"
#include "HexLoader.h"
#include "PortChoice.h"
#include "PortController.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "ComPort.h"
#include "UploaderWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// One record with four data bytes at offset 0. Its bytes add up to 4 + 1 + 2 + 3 + 4 = 0x0E, and
// 0x100 - 0x0E gives the checksum 0xF2; tests that need an invalid file write F3 instead.
const QByteArray ValidHex = ":0400000001020304F2\r\n:00000001FF\r\n";
const QString Caption = QStringLiteral("Ventrova XL Uploader v2.00");
const QString Incomplete =
    QStringLiteral("The controller now holds an incomplete program and needs a complete upload before it runs.");

// 0x0A20 bytes of 0x55 in 32-byte records: eleven blocks to write, the last one partly.
QByteArray elevenBlocksHex()
{
    QByteArray text;
    // 0x0A20 is 2592 bytes, which makes 81 records. Ten full blocks take 2560 bytes and the
    // eleventh holds the last 32; together they reach into a second 2 KiB page.
    for (int address = 0; address < 0x0A20; address += 32) {
        // Sums the record's length, both address bytes and 32 data bytes; the record type is 0 and
        // adds nothing. At address 0x0100 that is 32 + 1 + 0 + 2720 = 2753, or 193 modulo 256, so
        // the checksum is 63 = 0x3F.
        int sum = 32 + (address >> 8) + (address & 0xFF) + 32 * 0x55;
        text += ":20" + QByteArray::number(address, 16).rightJustified(4, '0').toUpper() + "00";
        text += QByteArray(32, 'U').toHex().toUpper();
        // The outer % 256 is for a sum that is a multiple of 256: the checksum is then 0, where
        // 0x100 would print three digits and spoil the record.
        text += QStringLiteral("%1\r\n").arg((0x100 - sum % 256) % 256, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
    }
    return text + ":00000001FF\r\n";
}

QStringList memoLines(const QPlainTextEdit* memo)
{
    const QString text = memo->toPlainText();
    // Splitting an empty text would give a list with one empty line, so an empty log is returned
    // as an empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

// Holds one window and its fake line at a time. The helpers find controls by object name, so
// renaming a control in the window means renaming it here too.
class UploaderWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void window_showsItsControlsAtTheirPlaces_hiddenOnesHidden();
    void firstRun_withoutSettings_showsPort0AndNoFile_andLeavesThePortClosed();
    void typedPort3_opensAt19200EvenParity_atOnce();
    void failedPort_isNotRetriedByTheStep_butByThe2sRetry();
    void portState_showsOpenOrClosed_retriedEvery2s_neverDuringAnUpload();
    void baudAndVerify_areKeptInTheSettings_olderFilesGetTheDefaults_data();
    void baudAndVerify_areKeptInTheSettings_olderFilesGetTheDefaults();
    void baudChoice_reopensThePortAtItsRate_choicesLockedWhileUploading();
    void portNumber_isLockedWhileUploading_soTheUploadEndsWhole();
    void settings_writtenOnClose_areShownAndOpenedAtTheNextStart();
    void unwritableSettings_areReportedOnce_theWindowStaysOpenToShowIt();
    void upload_refusals_sendNothing_data();
    void upload_refusals_sendNothing();
    void fileButton_loadsTheChosenFile_cancelKeepsTheName();
    void fileChoice_afterAGoodUpload_clearsItsDoneAtOnce_data();
    void fileChoice_afterAGoodUpload_clearsItsDoneAtOnce();
    void upload_sendsTheSyncByte_ackShowsInBothLogs_stopSilencesIt();
    void reloadDuringAnUpload_stopsItFirst_data();
    void reloadDuringAnUpload_stopsItFirst();
    void progress_followsTheUpload_titleShowsThePercentWhileItRuns();
    void ack_sendsTheNextCommandFirst_theDisplayFollowsEvery50ms();
    void logs_showTheSameLines_howeverOftenTheDisplayFollows();

private:
    QString writeHex(const QString& name, const QByteArray& text);
    void newWindow();
    template <typename T>
    T* child(const char* name) const
    {
        // Gives null when no control has both this name and this type. The callers use the result
        // unchecked, so a wrong name ends in a crash and not in a failed comparison.
        return m_window->findChild<T*>(QLatin1String(name));
    }
    // A tick of the window's timer; each stands for the display's period, so that it
    // shows what changed.
    void tick()
    {
        m_nowMs += 50;
        m_window->Timer1Timer();
    }
    // What the device answers: ACK, and to the length of a read the flash's bytes.
    void answerDevice()
    {
        // Other states get a bare ACK. The state has to be read before injecting, because the
        // injected bytes make the window take its next step at once.
        if (VerifyState != 4) {
            m_port->inject(QByteArray("\x79"));
            return;
        }
        // The reply is cut from the window's own image, so the read-back matches. It is a full 256
        // bytes for the last, partly filled block too, and goes in together with its ACK.
        m_port->inject(QByteArray("\x79") + QByteArray(reinterpret_cast<const char*>(HexImage) + VerifyOffset, 256));
    }
    // Opens port 2 and starts an upload of `hexPath`.
    void startUpload(const QString& hexPath);
    // Steps, answering everything the window sends with ACK, until `reached` holds or
    // the upload has ended.
    void acknowledgeUntil(const std::function<bool()>& reached);
    // Runs an upload of `hexPath` to its end, answering with ACK, the window's timer
    // ticking every `msPerTick`; the action and receive logs as they end.
    QStringList uploadWithTicksOf(int msPerTick, const QString& hexPath);
    // Returns once that many blocks are shown as written in the action log. By then the window has
    // already sent the command that follows, which a test must take off the line if it wants to
    // see only later bytes. Counting works for a second upload because pressing upload clears the
    // log.
    void acknowledge(int blocks)
    {
        acknowledgeUntil([this, blocks] { return actionLines().filter(QStringLiteral("Write done adres:")).size() >= blocks; });
    }
    QStringList actionLines() const { return memoLines(child<QPlainTextEdit>("Memo1")); }

    // Declared before the window, so it outlives the window when the test object is destroyed, and
    // the settings path stays valid until then.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TForm1> m_window;
    // Points at nothing valid between cleanup and the next newWindow.
    FakeSerialLine* m_port = nullptr; // owned by the window
    // Runs on from one test to the next and is not reset: the checks depend on the time that
    // passes, not on where it starts.
    qint64 m_nowMs = 0;
};

// Qt Test runs this before every test method and before every data row, so rows share neither
// files nor a window.
void UploaderWindowTest::init()
{
    // These globals outlive the window. A test that ends in the middle of an upload would
    // otherwise hand its port and its running exchange to the next one.
    ActivePort = 0;
    ResetBootExchange();
    ActiveBaud = DefaultBaudRate;
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    newWindow();
}

void UploaderWindowTest::cleanup()
{
    // The window goes first, while the scripted dialogs it may ask are still in place.
    m_window.reset();
    m_dialogs.reset();
}

// A window as at program start; its timers are stopped so that the test runs every step
// and every reopen.
void UploaderWindowTest::newWindow()
{
    // Tests also call this for a second start after closing the window. With port and rate back at
    // their defaults, what the new window then shows must have come from the settings file.
    ActivePort = 0;
    ActiveBaud = DefaultBaudRate;
    m_port = new FakeSerialLine;
    m_window = std::make_unique<TForm1>(m_port);
    // The window asks this clock for the time, so 50 ms or several seconds pass without waiting.
    m_window->setClock([this] { return m_nowMs; });
    m_window->setSettingsPath(m_dir->filePath(QStringLiteral("default.ini")));
    // Left running, the timer would add steps of its own whenever Qt handles events, and the
    // counts of opens and bytes sent would no longer be exact.
    child<QTimer>("Timer1")->stop();
    QCOMPARE(child<QTimer>("TimerReopen")->interval(), 2000);
    QVERIFY(child<QTimer>("TimerReopen")->isActive()); // the window retries a closed port by itself
    child<QTimer>("TimerReopen")->stop();
}

QString UploaderWindowTest::writeHex(const QString& name, const QByteArray& text)
{
    const QString path = m_dir->filePath(name);
    writeAll(path, text);
    return path;
}

void UploaderWindowTest::startUpload(const QString& hexPath)
{
    // Showing the window loads its settings, so it must come before the port and the file name,
    // which the load would replace.
    m_window->show();
    child<QSpinBox>("UpDownComNr")->setValue(2);
    // Lets the port open before the upload is pressed; on a closed port the upload is refused.
    tick();
    child<QLineEdit>("EditFileName")->setText(hexPath);
    child<QPushButton>("ButtonDownload")->click();
}

void UploaderWindowTest::acknowledgeUntil(const std::function<bool()>& reached)
{
    // The limit keeps an upload that hangs from hanging the test. Nothing is reported when it is
    // hit, so callers check the log or the state afterwards. A condition that stays false runs the
    // upload to its end.
    for (int steps = 0; steps < 10000 && UploadRunning(); ++steps) {
        // Asked before anything is answered, so the window's last bytes are still on the line and
        // the state is the one the test waited for.
        if (reached())
            return;
        // With nothing sent there is nothing to answer, but the tick still comes: the sync byte,
        // for one, goes out on a tick and not on the click.
        if (!m_port->takeWritten().isEmpty())
            answerDevice();
        tick();
    }
}

void UploaderWindowTest::window_showsItsControlsAtTheirPlaces_hiddenOnesHidden()
{
    m_window->show();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Ventrova XL Uploader v2.00"));
    QCOMPARE(child<QPushButton>("ButtonDownload")->geometry(), QRect(8, 88, 329, 65));
    QCOMPARE(child<QPushButton>("BitBtnStop")->text(), QStringLiteral("STOP"));
    QCOMPARE(child<QPlainTextEdit>("Memo1")->geometry(), QRect(8, 232, 273, 305));
    QCOMPARE(child<QPlainTextEdit>("Memo2")->geometry(), QRect(288, 232, 129, 305));
#ifdef Q_OS_WIN
    QCOMPARE(child<QSpinBox>("UpDownComNr")->maximum(), HighestWindowsPortNumber);
#else
    QCOMPARE(child<QSpinBox>("UpDownComNr")->maximum(), 100);
#endif
    // These controls must still exist, as the pointer is used without a check; they are merely not
    // shown.
    for (const char* hidden : {"Label5", "ButtonLoadFile", "Button1", "Button2"})
        QVERIFY2(!m_window->findChild<QWidget*>(QLatin1String(hidden))->isVisible(), hidden);
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("Button3"))); // its erase without the sync is gone
    // isVisible is true only while the window itself is shown, so this list depends on the show at
    // the top.
    for (const char* shown : {"Label3", "Edit1", "ButtonPorts", "LabelComState", "LabelBaud", "ComboBoxBaud", "Label4", "EditFileName",
                              "Button5", "ButtonDownload", "CheckBoxVerify", "BitBtnStop", "Label1", "Label2", "Memo1",
                              "Memo2"})
        QVERIFY2(m_window->findChild<QWidget*>(QLatin1String(shown))->isVisible(), shown);
}

void UploaderWindowTest::firstRun_withoutSettings_showsPort0AndNoFile_andLeavesThePortClosed()
{
    // The text from the form itself, before any settings are loaded; showing the window replaces
    // it with the empty name that a missing file gives.
    QCOMPARE(child<QLineEdit>("EditFileName")->text(), QStringLiteral("None"));
    m_window->show();
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>("EditFileName")->text(), QString());
    tick();
    // Port 0 stands for no port, so not even an attempt is counted.
    QCOMPARE(m_port->openCount, 0);
    QVERIFY(!m_port->isOpen());
}

void UploaderWindowTest::typedPort3_opensAt19200EvenParity_atOnce()
{
    m_window->show();
    QLineEdit* edit = child<QLineEdit>("Edit1");
    // Selects the 0 so that the typed digit replaces it and does not join it.
    edit->selectAll();
    QCOMPARE(m_port->openCount, 0);
    QTest::keyClicks(edit, QStringLiteral("3"));
    QCOMPARE(child<QSpinBox>("UpDownComNr")->value(), 3);
    // No tick has run since the key was pressed: the change of number opens the port by itself.
    QVERIFY(m_port->isOpen());
    QCOMPARE(m_port->portNumberSet, 3);
    QCOMPARE(m_port->baudSet, 19200);
    QCOMPARE(m_port->paritySet, SerialLine::Parity::Even);
    QCOMPARE(child<QLabel>("LabelComState")->text(), QStringLiteral("Open"));
    tick();
    tick();
    QCOMPARE(m_port->openCount, 1); // the ticks leave it alone
}

void UploaderWindowTest::failedPort_isNotRetriedByTheStep_butByThe2sRetry()
{
    m_window->show();
    m_port->failOpen = true;
    child<QSpinBox>("UpDownComNr")->setValue(4);
    tick();
    tick();
    // openCount counts attempts, failed ones included. The two ticks after the choice add none, so
    // a missing adapter is not tried at every step.
    QCOMPARE(m_port->openCount, 1);
    // A port that does not open is shown by the label alone, without a dialog to click away.
    QVERIFY(m_dialogs->errors.isEmpty());
    QCOMPARE(child<QLabel>("LabelComState")->text(), QStringLiteral("Closed"));

    child<QLineEdit>("EditFileName")->setText(writeHex(QStringLiteral("valid.hex"), ValidHex));
    child<QPushButton>("ButtonDownload")->click();
    QCOMPARE(memoLines(child<QPlainTextEdit>("Memo1")).last(), QStringLiteral("!! Comport not opened. !!"));

    m_port->failOpen = false; // the adapter is plugged in
    // Does by hand what the stopped 2 s timer would do.
    child<PortController>("PortControl")->reopenIfLost();
    QCOMPARE(m_port->openCount, 2);
    QVERIFY(m_port->isOpen());
    QCOMPARE(m_port->portNumberSet, 4);
    QCOMPARE(child<QLabel>("LabelComState")->text(), QStringLiteral("Open"));
}

void UploaderWindowTest::portState_showsOpenOrClosed_retriedEvery2s_neverDuringAnUpload()
{
    auto* state = child<QLabel>("LabelComState");
    m_window->show(); // the 2 s retry is driven by hand (newWindow saw it run)
    QCOMPARE(state->text(), QStringLiteral("Closed"));
    QCOMPARE(state->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x80));
    child<PortController>("PortControl")->reopenIfLost(); // port 0 is never tried
    QCOMPARE(m_port->openCount, 0);

    child<QSpinBox>("UpDownComNr")->setValue(2);
    tick();
    QCOMPARE(state->text(), QStringLiteral("Open"));
    child<PortController>("PortControl")->reopenIfLost(); // an open port on its own device is not touched
    QCOMPARE(m_port->openCount, 1);
    // The port is still open here, but its name leads elsewhere by now. The retry has to open it
    // again, or the window would go on talking to the old device.
    m_port->namesAnother = true; // its COM2 link now names another device
    child<PortController>("PortControl")->reopenIfLost();
    QCOMPARE(m_port->openCount, 2);
    m_port->namesAnother = false;

    m_port->disappear(); // the adapter is pulled out: said at once, without a tick
    QCOMPARE(state->text(), QStringLiteral("Closed"));
    child<PortController>("PortControl")->reopenIfLost();
    QCOMPARE(state->text(), QStringLiteral("Open"));
    QCOMPARE(m_port->portNumberSet, 2);

    startUpload(writeHex(QStringLiteral("eleven.hex"), elevenBlocksHex()));
    acknowledge(2);
    m_port->disappear();
    // Taken after the port is lost, so the comparison below covers just the retry.
    const int opens = m_port->openCount;
    child<PortController>("PortControl")->reopenIfLost();
    QCOMPARE(m_port->openCount, opens);
    // Losing the port does not end the upload by itself. A reopened port in the middle of the
    // exchange would meet a boot loader in an unknown state, so the retry waits until the upload
    // is over.
    QVERIFY(UploadRunning());
    child<QPushButton>("BitBtnStop")->click();
    tick(); // the window lets go of the port
    child<PortController>("PortControl")->reopenIfLost();
    QCOMPARE(m_port->openCount, opens + 1);
    QVERIFY(m_port->isOpen());
}

void UploaderWindowTest::baudAndVerify_areKeptInTheSettings_olderFilesGetTheDefaults_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no settings file
    QTest::addColumn<QString>("baud");
    QTest::addColumn<bool>("verify");
    QTest::newRow("no settings file") << QByteArray() << "19200" << true;
    QTest::newRow("a file from before the rate and verify") << QByteArray("[Standard]\r\nComport=3\r\n") << "19200" << true;
    QTest::newRow("115200 without verify")
        << QByteArray("[Standard]\r\nComport=3\r\nBaud=115200\r\nVerify=0\r\n") << "115200" << false;
    // A rate that the box does not offer gives the default, not an empty or made-up choice.
    QTest::newRow("a rate not offered") << QByteArray("[Standard]\r\nBaud=12345\r\nVerify=1\r\n") << "19200" << true;
    // Section and key names are read in lower case as well, and the missing Verify counts as on.
    QTest::newRow("57600") << QByteArray("[standard]\r\nbaud=57600\r\n") << "57600" << true;
}

void UploaderWindowTest::baudAndVerify_areKeptInTheSettings_olderFilesGetTheDefaults()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, baud);
    QFETCH(bool, verify);
    // Null and empty differ here: a null text means that no file is written at all.
    if (!file.isNull())
        writeAll(m_window->settingsPath(), file);
    m_window->show();
    auto* box = child<QComboBox>("ComboBoxBaud");
    QCOMPARE(box->currentText(), baud);
    QCOMPARE(child<QCheckBox>("CheckBoxVerify")->isChecked(), verify);

    // None of the rows starts at 38400, so this is a real change in each of them, as is the
    // inverted tick box.
    box->setCurrentIndex(box->findText(QStringLiteral("38400")));
    child<QCheckBox>("CheckBoxVerify")->setChecked(!verify);
    // Closing writes the settings; the second window gets the same path from newWindow and must
    // find them there.
    m_window->close();
    newWindow();
    m_window->show();
    QCOMPARE(child<QComboBox>("ComboBoxBaud")->currentText(), QStringLiteral("38400"));
    QCOMPARE(child<QCheckBox>("CheckBoxVerify")->isChecked(), !verify);
    const QByteArray saved = readAll(m_window->settingsPath());
    QVERIFY2(saved.contains("Baud=38400\r\n") && saved.contains(verify ? "Verify=0\r\n" : "Verify=1\r\n"), saved.constData());
}

void UploaderWindowTest::baudChoice_reopensThePortAtItsRate_choicesLockedWhileUploading()
{
    m_window->show();
    auto* box = child<QComboBox>("ComboBoxBaud");
    auto* verify = child<QCheckBox>("CheckBoxVerify");
    QStringList offered;
    for (int i = 0; i < box->count(); ++i)
        offered << box->itemText(i);
    QCOMPARE(offered, QStringList({"19200", "38400", "57600", "115200"}));
    child<QSpinBox>("UpDownComNr")->setValue(2);
    tick();
    QCOMPARE(m_port->baudSet, 19200);
    box->setFocus();
    // End selects the last entry, which is the highest rate.
    QTest::keyClick(box, Qt::Key_End); // the keyboard reaches it
    QCOMPARE(box->currentText(), QStringLiteral("115200"));
    tick();
    // One open for the port and one for the new rate: the port is opened afresh to change its
    // speed.
    QCOMPARE(m_port->openCount, 2);
    QCOMPARE(m_port->baudSet, 115200);
    QVERIFY(m_port->isOpen());

    verify->setChecked(false);
    startUpload(writeHex(QStringLiteral("eleven.hex"), elevenBlocksHex()));
    tick();
    QCOMPARE(m_port->takeWritten(), QByteArray("\x7F")); // the sync byte at the chosen rate
    answerDevice();
    auto* ports = child<QToolButton>("ButtonPorts"); // a new link would cut the exchange
    QVERIFY(!box->isEnabled() && !verify->isEnabled() && !ports->isEnabled());
    // Collects what is sent during the upload. acknowledgeUntil drops the bytes it takes, so this
    // test has a loop of its own.
    QByteArray wire;
    for (int steps = 0; steps < 1000 && UploadRunning(); ++steps) {
        tick();
        const QByteArray sent = m_port->takeWritten();
        wire += sent;
        if (!sent.isEmpty())
            answerDevice();
    }
    tick(); // the display follows
    // 0x11 followed by its complement 0xEE is the boot loader's Read Memory command.
    QVERIFY(!wire.contains(QByteArray("\x11\xEE"))); // nothing read back
    QCOMPARE(actionLines().last(), QStringLiteral("PROGRAMMING READY "));
    const QString done = child<QLabel>("LabelProgress")->text();
    // With verify off the label must not claim a check that did not take place.
    QVERIFY2(done.startsWith(QStringLiteral("Done: 2.5 KiB in 0:0")) && !done.contains(QStringLiteral("verified")),
             qPrintable(done));
    QVERIFY(box->isEnabled() && verify->isEnabled() && ports->isEnabled());
}

// Another number would close the port under the exchange, which then ends in a time-out
// with half a program in the controller.
void UploaderWindowTest::portNumber_isLockedWhileUploading_soTheUploadEndsWhole()
{
    startUpload(writeHex(QStringLiteral("eleven.hex"), elevenBlocksHex()));
    acknowledge(2);
    auto* number = child<QSpinBox>("UpDownComNr");
    QVERIFY(!number->isEnabled());
    // Tries both ways to change the number, the keyboard and the mouse; a locked control must
    // ignore them.
    QTest::keyClick(child<QLineEdit>("Edit1"), Qt::Key_Up);
    QTest::mouseClick(number, Qt::LeftButton, {}, QPoint(number->width() - 4, 4)); // its up arrow
    QCOMPARE(number->value(), 2);
    const int opens = m_port->openCount;
    acknowledgeUntil([] { return false; });
    QCOMPARE(actionLines().last(), QStringLiteral("PROGRAMMING READY "));
    // The upload ended on the port it began on, without a reopen in between.
    QCOMPARE(m_port->openCount, opens);
    QVERIFY(number->isEnabled());
}

void UploaderWindowTest::settings_writtenOnClose_areShownAndOpenedAtTheNextStart()
{
    m_window->show();
    child<QSpinBox>("UpDownComNr")->setValue(5);
    child<QLineEdit>("EditFileName")->setText(QStringLiteral("C:\\fw\\unit.hex"));
    m_window->close();
    // The file is compared byte for byte: the order of the keys, the CRLF line ends and the single
    // backslashes of the path, which are not escaped, are all part of the format.
    QCOMPARE(readAll(m_window->settingsPath()),
             QByteArray("[Standard]\r\nComport=5\r\nFileName=C:\\fw\\unit.hex\r\nBaud=19200\r\nVerify=1\r\n"));

    newWindow();
    m_window->show();
    QCOMPARE(child<QLineEdit>("Edit1")->text(), QStringLiteral("5"));
    QCOMPARE(child<QLineEdit>("EditFileName")->text(), QStringLiteral("C:\\fw\\unit.hex"));
    // The port read from the settings opens without anyone choosing it again.
    tick();
    QVERIFY(m_port->isOpen());
    QCOMPARE(m_port->portNumberSet, 5);
}

void UploaderWindowTest::unwritableSettings_areReportedOnce_theWindowStaysOpenToShowIt()
{
    // The folder does not exist, so writing the settings on close must fail.
    m_window->setSettingsPath(m_dir->filePath(QStringLiteral("missing/folder/default.ini")));
    m_window->show();
    child<QSpinBox>("UpDownComNr")->setValue(7);
    // The first close is refused, because the message in the log would vanish together with the
    // window.
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    QCOMPARE(actionLines(), QStringList{QStringLiteral("!! Cannot write to file. !!")});
    QVERIFY(m_dialogs->errors.isEmpty());
    QVERIFY(!QFile::exists(m_window->settingsPath()));

    // The second close goes through although the settings still cannot be written, so the user is
    // not locked in. No second line is logged for it.
    QVERIFY(m_window->close()); // the engineer has seen it
    QVERIFY(!m_window->isVisible());
    QCOMPARE(actionLines().size(), 1);
}

void UploaderWindowTest::upload_refusals_sendNothing_data()
{
    QTest::addColumn<QByteArray>("fileText"); // null: the file box stays empty
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<QStringList>("results"); // Memo1 after the "Read file " line
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("label");       // beneath the bar, where "Done: …" stood

    // Ten one-byte records; the tenth carries 0x56 under the checksum of 0x55.
    QByteArray tenthBad;
    for (int i = 0; i < 10; ++i) {
        const int address = 16 * i;
        // The high address byte is left out of the sum because it is 0 for all ten records. For
        // the tenth, 1 + 0x90 + 0x55 = 0xE6 gives 0x1A, whereas its data byte 0x56 would need
        // 0x19; the expected message names both.
        const int checksum = (0x100 - (1 + address + 0x55)) & 0xFF;
        const char bytes[] = {char(address >> 8), char(address), 0, char(i == 9 ? 0x56 : 0x55), char(checksum)};
        tenthBad += ":01" + QByteArray(bytes, 5).toHex().toUpper() + "\r\n";
    }
    tenthBad += ":00000001FF\r\n";

    const QString nothing = QStringLiteral("!! Nothing to download. !!");
    // The one row that brings up a dialog. Nothing could be read, so the log has no line about a
    // file either.
    QTest::newRow("empty file box: the system's reason, nothing logged")
        << QByteArray() << true << QStringList() << "No file name specified" << "Not started: the file cannot be opened.";
    // Such a file is valid but empty: no pages, and the last address is still the start of the
    // flash.
    QTest::newRow("only an end record")
        << QByteArray(":00000001FF\r\n") << true
        << QStringList({"Read 1 lines, Last adress 0x08000000.", "Number 2k page's = 0", nothing}) << QString()
        << "Not started: the file holds no data.";
    QTest::newRow("checksum error in the tenth record")
        << tenthBad << true
        << QStringList({"!! File Not valid !!", "line 10: checksum is 0x1A, the record needs 0x19", nothing}) << QString()
        << "Not started: the file is not valid.";
    QTest::newRow("text file")
        << QByteArray("Release notes\r\n") << true
        << QStringList({"!! File Not valid !!", "line 1: the file ends before its end record (:00000001FF)", nothing})
        << QString() << "Not started: the file is not valid.";
    // The file is read and reported before the port is looked at, so its lines stand above the
    // refusal.
    QTest::newRow("valid file, closed port")
        << ValidHex << false
        << QStringList({"Read 2 lines, Last adress 0x08000004.", "Number 2k page's = 1", "!! Comport not opened. !!"})
        << QString() << "Not started: the port is not open.";
}

void UploaderWindowTest::upload_refusals_sendNothing()
{
    QFETCH(QByteArray, fileText);
    QFETCH(bool, portOpen);
    QFETCH(QStringList, results);
    QFETCH(QString, error);
    QFETCH(QString, label);
    // A good upload first: its success must not stand beside the failure.
    startUpload(writeHex(QStringLiteral("good.hex"), ValidHex));
    acknowledgeUntil([] { return false; });
    QCOMPARE(actionLines().last(), QStringLiteral("PROGRAMMING READY "));
    auto* bar = child<QProgressBar>("ProgressBarUpload");
    QCOMPARE(bar->value(), bar->maximum());
    // Closed only now, because the good upload before it needs the port.
    if (!portOpen)
        m_port->close();
    // Empties the line, so whatever is found on it later was sent by the refused upload.
    m_port->takeWritten();
    const QString path = fileText.isNull() ? QString() : writeHex(QStringLiteral("case.hex"), fileText);
    child<QLineEdit>("EditFileName")->setText(path);
    // Old lines are planted in both logs to show that pressing upload clears them, even when it is
    // then refused.
    child<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("earlier line"));
    child<QPlainTextEdit>("Memo2")->setPlainText(QStringLiteral("kar = 121"));
    const uint32_t started = StartCount;

    child<QPushButton>("ButtonDownload")->click();
    // Gives a wrongly started upload five turns, 250 ms, to send something.
    for (int i = 0; i < 5; ++i)
        tick();

    // Without a file name the log stays empty; otherwise it opens with the path, which differs
    // from run to run and so cannot stand in the table.
    const QStringList expected = path.isEmpty() ? QStringList() : QStringList{"Read file " + path} + results;
    QCOMPARE(memoLines(child<QPlainTextEdit>("Memo1")), expected);
    QCOMPARE(memoLines(child<QPlainTextEdit>("Memo2")), QStringList());
    QCOMPARE(m_port->takeWritten(), QByteArray());
    QCOMPARE(StartCount, started);
    QCOMPARE(m_dialogs->errors.size(), error.isEmpty() ? 0 : 1);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(child<QLabel>("LabelProgress")->text(), label);
    QCOMPARE(m_window->windowTitle(), Caption);
    // Only the end is compared, as the text in front of the reason is not part of this check.
    if (!error.isEmpty())
        QVERIFY2(m_dialogs->errors.first().endsWith(error), qPrintable(m_dialogs->errors.first()));
}

void UploaderWindowTest::fileButton_loadsTheChosenFile_cancelKeepsTheName()
{
    m_window->show();
    const QString path = writeHex(QStringLiteral("chosen.hex"), ValidHex);
    m_dialogs->fileChoices.push_back(path);
    child<QPushButton>("Button5")->click();
    QCOMPARE(m_dialogs->fileDialogs.back().filter, QStringLiteral("Hex file bestanden|*.hex"));
    QCOMPARE(child<QLineEdit>("EditFileName")->text(), path);
    const QStringList loaded = memoLines(child<QPlainTextEdit>("Memo1"));
    QCOMPARE(loaded.first(), "Read file " + path);
    QCOMPARE(loaded.size(), 3);

    // The one scripted choice is used up, so the dialog answers as if it had been cancelled.
    child<QPushButton>("Button5")->click(); // cancelled: no choice scripted
    QCOMPARE(child<QLineEdit>("EditFileName")->text(), path);
    QCOMPARE(memoLines(child<QPlainTextEdit>("Memo1")), loaded);
}

void UploaderWindowTest::fileChoice_afterAGoodUpload_clearsItsDoneAtOnce_data()
{
    QTest::addColumn<QByteArray>("fileText"); // null: no such file
    // The checksum is one too high: the record needs F2.
    QTest::newRow("a file that is not valid") << QByteArray(":0400000001020304F3\r\n:00000001FF\r\n");
    QTest::newRow("a valid file") << ValidHex;
    QTest::newRow("a file that cannot be opened") << QByteArray();
}

// "Done: …" beside a newly chosen file would read as if that file were in the controller.
void UploaderWindowTest::fileChoice_afterAGoodUpload_clearsItsDoneAtOnce()
{
    QFETCH(QByteArray, fileText);
    startUpload(writeHex(QStringLiteral("good.hex"), ValidHex));
    acknowledgeUntil([] { return false; });
    auto* text = child<QLabel>("LabelProgress");
    auto* bar = child<QProgressBar>("ProgressBarUpload");
    QVERIFY2(text->text().startsWith(QStringLiteral("Done: ")), qPrintable(text->text()));
    // For the null row the path is never written, so opening it fails.
    m_dialogs->fileChoices.push_back(fileText.isNull() ? m_dir->filePath(QStringLiteral("missing.hex"))
                                                       : writeHex(QStringLiteral("next.hex"), fileText));
    child<QPushButton>("Button5")->click();
    // Checked before any tick: the old result must go with the choice and not wait for the
    // display.
    QCOMPARE(text->text(), QString());
    QCOMPARE(bar->value(), 0);
    // The next display turn must not bring the old result back.
    tick();
    QCOMPARE(text->text(), QString());
}

void UploaderWindowTest::upload_sendsTheSyncByte_ackShowsInBothLogs_stopSilencesIt()
{
    m_window->show();
    child<QSpinBox>("UpDownComNr")->setValue(2);
    tick();
    child<QLineEdit>("EditFileName")->setText(writeHex(QStringLiteral("valid.hex"), ValidHex));
    const uint32_t started = StartCount;
    child<QPushButton>("ButtonDownload")->click();
    // The start is counted at the click, while the sync byte goes out with the tick after it.
    QCOMPARE(StartCount, started + 1);
    tick();
    QCOMPARE(m_port->takeWritten(), QByteArray("\x7F"));
    QCOMPARE(child<QLabel>("Label5")->text(), QStringLiteral("Prg: %1;%2").arg(StartCount).arg(DoneCount));
    QCOMPARE(memoLines(child<QPlainTextEdit>("Memo1")).last(), QStringLiteral("Sending baud command..."));

    m_port->inject(QByteArray("\x79")); // the receive event runs a step of its own
    // 0x44 and its complement 0xBB are the Extended Erase command. It is on the line before any
    // tick, as an ACK is acted on when it arrives.
    QCOMPARE(m_port->takeWritten(), QByteArray("\x44\xBB"));
    tick();
    QCOMPARE(memoLines(child<QPlainTextEdit>("Memo2")), QStringList{QStringLiteral("kar = 121")});
    const QStringList action = memoLines(child<QPlainTextEdit>("Memo1"));
    QCOMPARE(action.last(), QStringLiteral("Baud command OK!"));
    // The waiting line is replaced by its result, so it must not remain in the log.
    QVERIFY(!action.contains(QStringLiteral("Sending baud command...")));

    child<QPushButton>("BitBtnStop")->click();
    // 150 ticks are 7.5 s on the window's clock. A stopped upload may neither send again in that
    // time nor log a time-out.
    for (int i = 0; i < 150; ++i)
        tick();
    QCOMPARE(m_port->takeWritten(), QByteArray());
    QCOMPARE(memoLines(child<QPlainTextEdit>("Memo1")), action);
}

void UploaderWindowTest::reloadDuringAnUpload_stopsItFirst_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("lastLine"); // of the action log afterwards
    QTest::addColumn<QString>("label");    // beneath the bar: the stopped upload left an incomplete program
    // Three blocks are 768 bytes, or 0.75 KiB, shown as 0.8; the whole image of 2592 bytes is
    // shown as 2.5.
    const QString stopped = QStringLiteral("Stopped at 0.8 of 2.5 KiB\n") + Incomplete;
    QTest::newRow("file chosen with FileName") << "choose" << "Number 2k page's = 1" << stopped;
    // A file that cannot be opened leaves the log as it was, but the running upload is stopped all
    // the same.
    QTest::newRow("file chosen with FileName cannot be opened") << "choose missing" << "Write done adres:768" << stopped;
    QTest::newRow("upload pressed, file not valid")
        << "upload invalid" << "!! Nothing to download. !!" << "Not started: the file is not valid.\n" + Incomplete;
    QTest::newRow("upload pressed, nothing to write")
        << "upload empty" << "!! Nothing to download. !!" << "Not started: the file holds no data.\n" + Incomplete;
    QTest::newRow("upload pressed, port closed")
        << "upload closed" << "!! Comport not opened. !!" << "Not started: the port is not open.\n" + Incomplete;
    // Pressing upload clears the log first, and with no file to report on it stays empty. The
    // warning about the incomplete program must stay in the label, since the controller is still
    // in that state.
    QTest::newRow("upload pressed, file cannot be opened")
        << "upload missing" << "" << "Not started: the file cannot be opened.\n" + Incomplete;
}

// An upload that went on with another image would end early and claim success.
void UploaderWindowTest::reloadDuringAnUpload_stopsItFirst()
{
    QFETCH(QString, action);
    QFETCH(QString, lastLine);
    QFETCH(QString, label);
    startUpload(writeHex(QStringLiteral("eleven.hex"), elevenBlocksHex()));
    acknowledge(3);
    m_port->takeWritten(); // the fourth block's command, sent as the third one's ACK came
    QCOMPARE(actionLines().last(), QStringLiteral("Write done adres:768"));
    QVERIFY(UploadRunning());
    // Counts finished uploads; the stopped one must not be added later.
    const uint32_t done = DoneCount;

    // The valid file serves the rows that are not about the file itself: the plain choice and the
    // closed port.
    QString next = writeHex(QStringLiteral("small.hex"), ValidHex);
    if (action.endsWith(QStringLiteral("invalid")))
        next = writeHex(QStringLiteral("invalid.hex"), ":0400000001020304F3\r\n:00000001FF\r\n");
    else if (action.endsWith(QStringLiteral("empty")))
        next = writeHex(QStringLiteral("empty.hex"), ":00000001FF\r\n");
    else if (action.endsWith(QStringLiteral("missing")))
        next = m_dir->filePath(QStringLiteral("missing.hex"));
    if (action.endsWith(QStringLiteral("closed")))
        m_port->close();
    if (action.startsWith(QStringLiteral("choose"))) {
        m_dialogs->fileChoices.push_back(next);
        child<QPushButton>("Button5")->click();
    } else {
        child<QLineEdit>("EditFileName")->setText(next);
        child<QPushButton>("ButtonDownload")->click();
    }
    m_port->open(); // a port back, to show that nothing more is sent
    const QStringList after = actionLines();
    QCOMPARE(after.isEmpty() ? QString() : after.last(), lastLine);

    // Each turn offers another ACK, so an exchange that was still alive would go on, send bytes
    // and change the log.
    for (int i = 0; i < 300; ++i) {
        tick();
        m_port->inject(QByteArray("\x79"));
    }
    QCOMPARE(m_port->takeWritten(), QByteArray());
    QCOMPARE(actionLines(), after);
    QCOMPARE(DoneCount, done);
    QVERIFY(!UploadRunning());
    QCOMPARE(child<QLabel>("LabelProgress")->text(), label);
}

void UploaderWindowTest::progress_followsTheUpload_titleShowsThePercentWhileItRuns()
{
    auto* bar = child<QProgressBar>("ProgressBarUpload");
    auto* text = child<QLabel>("LabelProgress");
    m_window->show();
    QCOMPARE(bar->geometry(), QRect(122, 160, 295, 14));
    QCOMPARE(text->geometry(), QRect(122, 175, 295, 41));
    QVERIFY(bar->isVisible() && text->isVisible());
    QCOMPARE(bar->accessibleName(), QStringLiteral("Upload progress"));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(text->text(), QString());

    startUpload(writeHex(QStringLiteral("eleven.hex"), elevenBlocksHex()));
    tick();
    QCOMPARE(text->text(), QStringLiteral("Waiting for the boot loader…"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("0% – ") + Caption);
    // The sync is over and the erase has begun, which is the only stretch where the label speaks
    // of pages. 2592 bytes take two of them.
    acknowledgeUntil([] { return EraseState != 0 && SyncState == 0; });
    QCOMPARE(text->text(), QStringLiteral("Erasing 2 pages…"));
    // Six blocks are 1536 bytes, exactly 1.5 KiB.
    acknowledge(6);
    QVERIFY2(text->text().startsWith(QStringLiteral("Writing 1.5 of 2.5 KiB · ")), qPrintable(text->text()));
    // The bar counts in tenths of a percent, the title in whole percents.
    const int percent = bar->value() / 10;
    // Six of eleven blocks written, none read back yet: the read-back weighs as much.
    QVERIFY2(percent > 25 && percent < 35, qPrintable(QString::number(percent)));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("%1% – ").arg(percent) + Caption);

    // The last block is written, but with verify on that is only half of the work, and the label
    // turns to the read-back.
    acknowledge(11);
    QVERIFY2(text->text().startsWith(QStringLiteral("Verifying 0.0 of 2.5 KiB")), qPrintable(text->text()));
    acknowledgeUntil([] { return false; }); // the read-back
    QVERIFY(!UploadRunning());
    QCOMPARE(actionLines().last(), QStringLiteral("PROGRAMMING READY "));
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY2(text->text().startsWith(QStringLiteral("Done: 2.5 KiB in 0:0")) && text->text().endsWith(QStringLiteral(", verified")),
             qPrintable(text->text()));
    QCOMPARE(m_window->windowTitle(), Caption);

    // The same window uploads again, so bar, label and log must start over and not carry on from
    // the finished run.
    startUpload(writeHex(QStringLiteral("eleven.hex"), elevenBlocksHex()));
    acknowledge(2);
    child<QPushButton>("BitBtnStop")->click();
    tick();
    QCOMPARE(text->text(), QStringLiteral("Stopped at 0.5 of 2.5 KiB\n") + Incomplete);
    QCOMPARE(m_window->windowTitle(), Caption);
}

// The ACK is answered at once; the logs, the bar and the title wait for the display's
// next turn, 50 ms after the one before.
void UploaderWindowTest::ack_sendsTheNextCommandFirst_theDisplayFollowsEvery50ms()
{
    startUpload(writeHex(QStringLiteral("eleven.hex"), elevenBlocksHex()));
    // Ends right after a tick, so the display has just had its turn and m_nowMs is the start of
    // the 50 ms counted below.
    acknowledgeUntil([] { return WriteState == 2; }); // the first write command is out
    m_port->takeWritten();
    const QString actionBefore = child<QPlainTextEdit>("Memo1")->toPlainText();
    const QString receivedBefore = child<QPlainTextEdit>("Memo2")->toPlainText();
    const QString titleBefore = m_window->windowTitle();
    const int barBefore = child<QProgressBar>("ProgressBarUpload")->value();

    m_port->inject(QByteArray("\x79")); // command: the address follows at once
    // Four address bytes and their checksum.
    QCOMPARE(m_port->takeWritten().size(), 5);
    m_port->inject(QByteArray("\x79")); // address: the block follows at once
    // One byte for the length, 256 of data and one for the checksum.
    QCOMPARE(m_port->takeWritten().size(), 258);
    m_nowMs += 10;
    m_window->Timer1Timer();
    m_port->inject(QByteArray("\x79")); // data: the next block's command follows at once
    // 0x31 with its complement 0xCE is the Write Memory command, so the second block is under way
    // while the window still shows nothing of the first.
    QCOMPARE(m_port->takeWritten(), QByteArray("\x31\xCE"));
    m_nowMs += 39; // 49 ms after the display's last turn
    m_window->Timer1Timer();
    // Three ACKs have been handled by now, yet nothing on screen may have changed at 10 + 39 = 49
    // ms.
    QCOMPARE(child<QPlainTextEdit>("Memo1")->toPlainText(), actionBefore);
    QCOMPARE(child<QPlainTextEdit>("Memo2")->toPlainText(), receivedBefore);
    QCOMPARE(m_window->windowTitle(), titleBefore);
    QCOMPARE(child<QProgressBar>("ProgressBarUpload")->value(), barBefore);

    // The fiftieth millisecond makes the display due, and it catches up in one turn.
    m_nowMs += 1;
    m_window->Timer1Timer();
    QCOMPARE(actionLines().last(), QStringLiteral("Write done adres:256"));
    // Three ACKs arrived between two turns, and each still has its own line: 121 is 0x79. The
    // receive log is not thinned out.
    QCOMPARE(memoLines(child<QPlainTextEdit>("Memo2")).mid(memoLines(child<QPlainTextEdit>("Memo2")).size() - 3),
             QStringList(3, QStringLiteral("kar = 121")));
    QVERIFY(child<QProgressBar>("ProgressBarUpload")->value() > barBefore);
    QVERIFY(m_window->windowTitle() != titleBefore);
}

QStringList UploaderWindowTest::uploadWithTicksOf(int msPerTick, const QString& hexPath)
{
    startUpload(hexPath);
    for (int steps = 0; steps < 100000 && UploadRunning(); ++steps) {
        if (!m_port->takeWritten().isEmpty())
            answerDevice();
        // Moves the clock itself and does not use tick(), which would always add the full 50 ms.
        m_nowMs += msPerTick;
        m_window->Timer1Timer();
    }
    // The upload may end between two turns of the display; this last one makes sure the final
    // lines are shown before they are read.
    m_nowMs += 50;
    m_window->Timer1Timer();
    // The dashes keep the two logs apart, so a line that moved from one to the other would count
    // as a difference.
    return actionLines() + QStringList{QStringLiteral("----")} + memoLines(child<QPlainTextEdit>("Memo2"));
}

// Lines that come and go between two turns of the display (the waiting lines) never
// show, and the logs end as a display at every change would leave them.
void UploaderWindowTest::logs_showTheSameLines_howeverOftenTheDisplayFollows()
{
    const QString hex = writeHex(QStringLiteral("eleven.hex"), elevenBlocksHex());
    const QStringList everyTick = uploadWithTicksOf(50, hex);
    // The last action line stands right before the dashes. Without this check, two uploads that
    // failed in the same way would pass as equal.
    QCOMPARE(everyTick.at(everyTick.indexOf(QStringLiteral("----")) - 1), QStringLiteral("PROGRAMMING READY "));
    // At 5 ms a tick, the display follows once in ten ticks, where the first run showed every one.
    const QStringList rarely = uploadWithTicksOf(5, hex);
    QCOMPARE(rarely, everyTick);
}

int main(int argc, char** argv) { return runTestClasses<UploaderWindowTest>(argc, argv); }

#include "UploaderWindowTest.moc"
