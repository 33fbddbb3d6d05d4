// The device link in the real main window, over real pseudo-terminals: the port
// selector and receive bar against a bare pseudo-terminal, then a whole session
// with ventsim: polling, "Get", "Send" of stepped settings, and the controller stopping.
#include "ClockMinutes.h"
#include "ComPort.h"
#include "ControlsFile.h"
#include "FileAccess.h"
#include "LiveLook.h"
#include "ControllerFinder.h"
#include "DeviceLink.h"
#include "EditPanel.h"
#include "Frames.h"
#include "MainWindowFixture.h"
#include "ReceiveBar.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "ParamIds.h"
#include "PortController.h"
#include "PseudoTerminal.h"
#include "RxBuffer.h"
#include "ScriptedDialogs.h"
#include "SerialLine.h"
#include "SerialPorts.h"
#include "TestMain.h"
#include "TestShots.h"
#include "UpDown.h"
#include "VentsimSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

QColor statusColour() { return Form1->LabelInfo->palette().color(QPalette::WindowText); }

enum class DeviceChange { Arrows, ListPick, LinkMoved, Reopened, None };

// Enters a value field as a click does and presses one step button of the editing panel.
void step(const char* name, const QString& caption)
{
    enterField(fieldNamed(name));
    stepButton(caption)->click();
}

// The window's line holds what arrives until its next tick takes it: what it holds now.
int delivered()
{
    Form1->ApdComPort1->deliverHeld();
    return RxCount;
}

// "Send" refuses settings that must be read again, and sends nothing; "Get" reads them.
void sendRefused_thenGetReadsAgain(const ScriptedDialogs& script)
{
    QTRY_VERIFY(Form1->BitBtnZend->isEnabled());
    Form1->BitBtnZend->click();
    QCOMPARE(script.errors, QStringList{QStringLiteral("Warning: ") + SendBeforeGetText});
    QCOMPARE(LinkState, int32_t(Poll));
    Form1->BitBtnHaal->click();
    QTRY_COMPARE_WITH_TIMEOUT(ControlBlockKnown, 1, 5000);
}

} // namespace

class PortSelectorTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QString error;
        QVERIFY2(pty.open(&error) && pty.linkAsPort(2, &error), qPrintable(error));
        // Ports 1 and 3 name missing devices.
        for (const char* port : {"/COM1", "/COM3"}) {
            QFile::remove(ComPort::portsFolder() + port);
            QVERIFY(QFile::link("/nonexistent/ttyUSB0", ComPort::portsFolder() + port));
        }
        ResetDeviceLink();
        startWindows(WindowsLine::ComPort);
    }
    void cleanup()
    {
        stopWindows();
        pty.close();
        for (const char* port : {"/COM1", "/COM2", "/COM3", "/COM4"})
            QFile::remove(ComPort::portsFolder() + port);
        pointFreePortsAtNothing();
    }

    // Why port 1 stays closed stands on "Closed", and nothing pops up; the list beside the
    // number ties port 1 to the pseudo-terminal, after asking, and the port opens at once.
    void closedPort_saysWhy_andThePortListTiesTheNumberToAPort()
    {
        ScriptedDialogs script;
        Form1->Timer1Timer();
        const QString why = QStringLiteral("No such device: nothing is plugged in at /nonexistent/ttyUSB0.");
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        QCOMPARE(Form1->LabelComOpen->toolTip(), why);
        QCOMPARE(Form1->LabelComOpen->accessibleDescription(), why);

        script.portChoices.push_back(EntryNamedBy(2, KnownSerialPorts()));
        script.answers.push_back(true);
        auto* button = Form1->findChild<QToolButton*>(QStringLiteral("ButtonPorts"));
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        button->click();
        QCOMPARE(script.questions.size(), 1); // COM1 named another device
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(QFileInfo(PortLinkPath(1)).canonicalFilePath(), pty.hostPath());
        QCOMPARE(Form1->EditComNr->text(), QStringLiteral("1"));
        QVERIFY(Form1->ApdComPort1->isOpen());
        Form1->Timer1Timer();
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Open"));
        QCOMPARE(Form1->LabelComOpen->toolTip(), QString());
    }

    void selector_opensTheChosenPortAndShowsAMissingOneClosedWithoutAMessage()
    {
        ScriptedDialogs script;
        Form1->Timer1Timer();
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed")); // no port 1 here
        QCOMPARE(Form1->LabelInfo->text(), QString(NoConnectionText));
        QCOMPARE(statusColour(), QColor(Qt::red));

        Form1->UpDown1->upButton()->click();
        QCOMPARE(Form1->EditComNr->text(), QStringLiteral("2"));
        QVERIFY(Form1->ApdComPort1->isOpen());
        Form1->Timer1Timer();
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Open"));

        Form1->UpDown1->upButton()->click();
        QVERIFY(!Form1->ApdComPort1->isOpen());
        Form1->Timer1Timer();
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        QVERIFY(script.questions.isEmpty() && script.errors.isEmpty());
    }

    void closedPort_isRetriedEvery2s_andAnOpenOneLeftAlone()
    {
        stopWindows(); // as the program starts them, with their timers running
        CreateForms();
        auto* retry = Form1->PortControl->findChild<QTimer*>(QStringLiteral("TimerReopen"));
        QCOMPARE(retry->interval(), 2000);
        QVERIFY(retry->isActive());
        retry->stop(); // its turns are taken by hand below
        Form1->Timer1->stop();
        Form1->PortControl->reopenIfLost();
        QVERIFY(!Form1->ApdComPort1->isOpen()); // port 1 names a missing adapter

        // The adapter is plugged in: the next turn opens port 1.
        QString error;
        QVERIFY(QFile::remove(ComPort::portsFolder() + "/COM1"));
        PseudoTerminal adapter;
        QVERIFY2(adapter.open(&error) && adapter.linkAsPort(1, &error), qPrintable(error));
        Form1->PortControl->reopenIfLost();
        QVERIFY(Form1->ApdComPort1->isOpen());
        QCOMPARE(Form1->ApdComPort1->portNumber(), 1);
        adapter.write(reinterpret_cast<const uint8_t*>("ab"), 2);
        QTRY_COMPARE(delivered(), 2);
        Form1->PortControl->reopenIfLost(); // an open port is not touched: nothing received is lost
        QVERIFY(Form1->ApdComPort1->isOpen());
        QCOMPARE(RxCount, 2);

        // Another port chosen: that one is retried instead.
        Form1->UpDown1->upButton()->click();
        Form1->UpDown1->upButton()->click();
        QCOMPARE(Form1->EditComNr->text(), QStringLiteral("3"));
        Form1->PortControl->reopenIfLost();
        QVERIFY(!Form1->ApdComPort1->isOpen());
        QCOMPARE(Form1->ApdComPort1->portNumber(), 3);
        adapter.close();
    }

    // A simulator restarted on port 2 makes a new pseudo-terminal; in between, the port may
    // have opened the device its number falls back to. Either way the retry follows the link.
    void openPort_followsItsLinkToAnotherDevice()
    {
        Form1->UpDown1->upButton()->click();
        QVERIFY(Form1->ApdComPort1->isOpen());
        QVERIFY(!Form1->ApdComPort1->namesAnotherDevice());

        QString error;
        PseudoTerminal restarted;
        QVERIFY2(restarted.open(&error) && restarted.linkAsPort(2, &error), qPrintable(error));
        QVERIFY(Form1->ApdComPort1->namesAnotherDevice()); // still open on the old terminal
        Form1->PortControl->reopenIfLost();
        QVERIFY(Form1->ApdComPort1->isOpen());
        QVERIFY(!Form1->ApdComPort1->namesAnotherDevice());
        restarted.write(reinterpret_cast<const uint8_t*>("abc"), 3);
        QTRY_COMPARE(delivered(), 3);

        // The link pointed at an adapter not plugged in: the port lets go of the terminal,
        // so that the next turns look for that device.
        QVERIFY(QFile::remove(ComPort::portsFolder() + "/COM2"));
        QVERIFY(QFile::link("/nonexistent/ttyUSB1", ComPort::portsFolder() + "/COM2"));
        QVERIFY(Form1->ApdComPort1->namesAnotherDevice());
        Form1->PortControl->reopenIfLost();
        QVERIFY(!Form1->ApdComPort1->isOpen());
        restarted.close();
    }

    // Settings read through the port belong to the unit behind it then. Whatever may put
    // another unit there forgets them as a loss does, with the red line, and drops what the
    // old device sent and a Send not yet written; the retry of an open port on its own
    // device keeps them.
    void deviceChange_forgetsTheSettingsRead_andWhatTheOldDeviceSent_data()
    {
        QTest::addColumn<DeviceChange>("change");
        QTest::addColumn<bool>("forgotten");
        QTest::newRow("another number with the arrows") << DeviceChange::Arrows << true;
        QTest::newRow("another device picked for the number") << DeviceChange::ListPick << true;
        QTest::newRow("the retry follows the link to another device") << DeviceChange::LinkMoved << true;
        QTest::newRow("the retry opens the port afresh") << DeviceChange::Reopened << true;
        QTest::newRow("the retry leaves the open port alone") << DeviceChange::None << false;
    }
    void deviceChange_forgetsTheSettingsRead_andWhatTheOldDeviceSent()
    {
        QFETCH(DeviceChange, change);
        QFETCH(bool, forgotten);
        ScriptedDialogs script;
        QString error;
        PseudoTerminal other;
        QVERIFY2(other.open(&error) && other.linkAsPort(4, &error), qPrintable(error));
        Form1->UpDown1->upButton()->click(); // port 2
        QVERIFY(Form1->ApdComPort1->isOpen());
        // As after a Get through port 2, and a Send asked for: a changed setting waits for
        // the next tick, and a controls reply from the unit there for the one after.
        ControlBlockKnown = 1;
        LinkAlive = 1;
        LinkTimeout = LinkTimeoutTicks;
        ParamValues[ParamId::SupplyAirSetpoints[0]] = DeviceValues[ParamId::SupplyAirSetpoints[0]] + 10;
        LinkState = SendControls;
        const Frame reply = BuildFrame(ControlsReply, FrameValues{});
        std::copy(reply.begin(), reply.end(), RxBuffer);
        RxCount = FrameLength;

        switch (change) {
        case DeviceChange::Arrows: Form1->UpDown1->upButton()->click(); break;
        case DeviceChange::ListPick:
            script.portChoices.push_back(EntryNamedBy(4, KnownSerialPorts()));
            script.answers.push_back(true); // COM2 named the first terminal
            Form1->ButtonPorts->click();
            break;
        case DeviceChange::LinkMoved:
            QVERIFY2(other.linkAsPort(2, &error), qPrintable(error)); // a simulator restarted on port 2
            Form1->PortControl->reopenIfLost();
            break;
        case DeviceChange::Reopened:
            Form1->ApdComPort1->close(); // as when the adapter is pulled out
            Form1->PortControl->reopenIfLost(); // and plugged in again, or another one
            break;
        case DeviceChange::None: Form1->PortControl->reopenIfLost(); break;
        }
        Form1->Timer1Timer(); // the old unit's controls reply is not taken as the new one's
        QCOMPARE(ControlBlockKnown, forgotten ? 0 : 1);
        QCOMPARE(Form1->LabelReadAgain->isVisible(), forgotten);
        if (!forgotten)
            return;
        QCOMPARE(Form1->LabelReadAgain->text(), QString(PortChangedText));
        QCOMPARE(LinkState, int32_t(Poll));
        QCOMPARE(ValuesStale, 1);
        QVERIFY(!Form1->BitBtnZend->isEnabled());
        if (change == DeviceChange::ListPick || change == DeviceChange::LinkMoved) {
            QVERIFY(Form1->ApdComPort1->isOpen());
            QByteArray sent; // a process request, and no write of the old unit's settings
            QTRY_VERIFY(([&] {
                uint8_t buffer[FrameLength];
                sent.append(reinterpret_cast<const char*>(buffer), other.read(buffer, sizeof buffer));
                return sent.size() >= RequestLength;
            }()));
            const Request request = BuildRequest(ProcessRequestCode);
            QCOMPARE(sent, QByteArray(reinterpret_cast<const char*>(request.data()), RequestLength));
        }
    }

    // The bar moves at the link's tick, not at each piece that arrives.
    void receivedBytes_growTheBarAtTheTick_andAFrameFillsItWhole()
    {
        Form1->UpDown1->upButton()->click();
        const QByteArray bytes(400, '\x5A');
        QCOMPARE(pty.write(reinterpret_cast<const uint8_t*>(bytes.constData()), 100), 100);
        QTRY_COMPARE(delivered(), 100);
        QCOMPARE(Form1->ProgressBarRec->value(), 0);
        Form1->Timer1Timer(); // shows the count, then empties the buffer for its request
        QCOMPARE(Form1->ProgressBarRec->value(), 100);
        QCOMPARE(pty.write(reinterpret_cast<const uint8_t*>(bytes.constData()), 300), 300);
        QTRY_COMPARE(delivered(), 300);
        Form1->Timer1Timer();
        QCOMPARE(Form1->ProgressBarRec->value(), 220);
    }

private:
    PseudoTerminal pty;
};

namespace {

// Find on a port of its own, stepped by a 100 ms timer as the main window's ticks step it.
QList<PortTried> searchThroughComPort(const QList<SerialPortEntry>& ports)
{
    ComPort line;
    line.setHolding(true);
    ControllerFinder finder(ports);
    QObject::connect(&line, &SerialLine::dataReceived, [&](const QByteArray& bytes) { finder.received(bytes); });
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        line.deliverHeld();
        finder.tick(line);
    });
    ticks.start(LinkTickMs);
    if (!QTest::qWaitFor([&] { return !finder.searching(); }, 30000))
        qWarning("the search did not end");
    return finder.tried();
}

} // namespace

// Find against pseudo-terminals: a silent Bluetooth one listed first, a silent one, then
// ventsim: Bluetooth comes last, so it is never reached.
class FindControllerTest : public QObject {
    Q_OBJECT
private slots:
    void find_passesTheSilentPort_andStopsAtTheOneThatAnswers_bluetoothLast()
    {
        PseudoTerminal silent;
        PseudoTerminal bluetooth;
        QString error;
        QVERIFY2(silent.open(&error), qPrintable(error));
        QVERIFY2(bluetooth.open(&error), qPrintable(error));
        SerialPortEntry bluetoothEntry{bluetooth.hostPath(), "rfcomm0", {}, {}, {}, {}, {}};
        bluetoothEntry.bluetooth = true;
        VentsimProcess sim({"--port", "4", "--byte-time", "100", "--verbose"});
        QVERIFY(sim.waitReady());
        const QString simDevice = QFileInfo(ComPort::portsFolder() + "/COM4").canonicalFilePath();
        const SerialPortEntry unused{"/dev/never-reached", "never", {}, {}, {}, {}, {}};

        const QList<PortTried> tried = searchThroughComPort(
            {bluetoothEntry, {silent.hostPath(), "silent", {}, {}, {}, {}, {}}, {simDevice, "sim", {}, {}, {}, {}, {}}, unused});

        QCOMPARE(tried.size(), 2);
        QCOMPARE(tried[0].outcome, QStringLiteral("no answer within 1 s"));
        QVERIFY(!tried[0].answered);
        QVERIFY(tried[1].answered);
        QCOMPARE(tried[1].port.device, simDevice);
        // One process request to each, nothing else.
        uint8_t sent[8];
        const int count = silent.read(sent, sizeof sent);
        const Request request = BuildRequest(ProcessRequestCode);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sent), count),
                 QByteArray(reinterpret_cast<const char*>(request.data()), RequestLength));
        QVERIFY(sim.waitForOutput("<- ProcessRequest"));
        QCOMPARE(sim.output().count("<- "), 1);
        QCOMPARE(bluetooth.read(sent, sizeof sent), 0);
    }

    // ventflash uploading through a port holds its device: Find must not send a request
    // into the boot loader, by whatever name the list reaches the device.
    void find_skipsADeviceThatAnotherProgramHolds()
    {
        PseudoTerminal busy;
        QString error;
        QVERIFY2(busy.open(&error) && busy.linkAsPort(5, &error), qPrintable(error));
        ComPort uploader;
        uploader.setPortNumber(5);
        uploader.setBaudRate(115200);
        QVERIFY(uploader.open());

        const QList<PortTried> tried = searchThroughComPort({{busy.hostPath(), "busy", {}, {}, {}, {}, {}}});

        QCOMPARE(tried.size(), 1);
        QVERIFY(!tried[0].answered);
        QCOMPARE(tried[0].outcome, QStringLiteral("busy, held by another program"));
        uint8_t sent[8];
        QCOMPARE(busy.read(sent, sizeof sent), 0); // nothing reached the device
        QCOMPARE(busy.hostBaudRate(), 115200);     // nor changed its line
    }
};

// A session with ventsim in each test: polling, "Get", "Send" of stepped settings, and
// the controller stopping and coming back.
class LinkEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.stop(); }

    void polling_fillsTheStoreWithLiveValuesInStaleColours()
    {
        Form1->Timer1->start();
        QTRY_COMPARE(Form1->LabelComOpen->text(), QStringLiteral("Open"));
        QTRY_VERIFY_WITH_TIMEOUT(ParamValues[ParamId::ActualSupplyAir] > 0, 5000); // the running fan
        QVERIFY(session.sim->output().contains("<- ProcessRequest"));
        QVERIFY(minutesApart(ParamValues[ParamId::RealTime], minuteOfDay(QTime::currentTime())) <= 1);
        QCOMPARE(DeviceValues[ParamId::ActualSupplyAir], ParamValues[ParamId::ActualSupplyAir]);
        QVERIFY(Form1->BitBtnHaal->isEnabled() && Form1->BitBtnZend->isEnabled());
        QCOMPARE(ValuesStale, 1);
        // What the controller measures shows live; its settings stay grey until "Get".
        QTRY_COMPARE(textColour(fieldNamed("Temp NTC1 (ODA)")), QColor(Qt::black));
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(0x80, 0x80, 0x80));
    }

    void get_fillsTheControlsAndClearsTheStaleColours()
    {
        session.pollUntilLive();
        QTRY_VERIFY(Form1->BitBtnHaal->isEnabled());
        Form1->BitBtnHaal->click();
        QVERIFY(!Form1->BitBtnHaal->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(ValuesStale, 0, 5000);
        QVERIFY(session.sim->output().contains("<- ControlsRequest"));
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5000); // the controller's "Supply air 1"
        QCOMPARE(DeviceValues[ParamId::SupplyAirSetpoints[0]], 5000);
        QCOMPARE(fieldNamed("Supply air 1")->text(), QStringLiteral("5000 m3/h"));
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(Qt::black));
        QTRY_VERIFY(Form1->BitBtnHaal->isEnabled());
    }

    // The question before "Send" lists exactly what then goes on the wire.
    void send_writesSteppedSettingsAndTheControllerConfirmsThem()
    {
        session.readSettings();
        Form1->Timer1->stop(); // no poll moves the controller's clock while the question is put
        const QString clockBefore = fieldNamed("Real time")->text();
        step("Supply air 1", "+");
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5010);
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(Qt::red));
        // a step of an hour that the clock cannot catch up with
        const bool afternoon = ParamValues[ParamId::RealTime] >= 720;
        step("Real time", afternoon ? "- -" : "++");
        const int time = ParamValues[ParamId::RealTime];
        QCOMPARE(ChangedFlags[ParamId::RealTime], 1);

        ScriptedDialogs script;
        script.answers = {true};
        Form1->BitBtnZend->click();
        // The settings are read first, by hand-driven ticks: no process request goes out
        // before the question, so the clock's "before" is the value shown.
        QElapsedTimer sinceTick;
        sinceTick.start();
        QVERIFY(QTest::qWaitFor([&] {
            if (sinceTick.elapsed() >= LinkTickMs) { // the pace of the timer, so that a frame is cut only by its end
                sinceTick.restart();
                Form1->Timer1Timer();
            }
            return !script.questions.isEmpty();
        }, 5000));
        QCOMPARE(script.questions.size(), 1);
        QCOMPARE(script.questions[0].split('\n').mid(2),
                 (QStringList{QStringLiteral("M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h"),
                              QStringLiteral("M60.01 Real time: %1 \u2192 %2").arg(clockBefore, fieldNamed("Real time")->text())}));
        QCOMPARE(LinkState, int32_t(SendControls));
        Form1->Timer1->start();
        QVERIFY(session.sim->waitForOutput("<- ControlsWrite2: "));
        const QStringList writes = session.sim->output().split('\n').filter(QStringLiteral("<- ControlsWrite"));
        QCOMPARE(writes, (QStringList{QStringLiteral("<- ControlsWrite: 1: 5000 -> 5010"),
                                      QStringLiteral("<- ControlsWrite2: 366=%1; 199 unchanged (9F45)").arg(time)}));
        QTRY_COMPARE(DeviceValues[ParamId::SupplyAirSetpoints[0]], 5010); // confirmed by the echo
        QCOMPARE(ValuesStale, 0);
        QTRY_VERIFY(Form1->BitBtnZend->isEnabled()); // polling again
        QTRY_COMPARE(textColour(fieldNamed("Supply air 1")), QColor(Qt::black));
        QCOMPARE(ChangedFlags[ParamId::RealTime], 0);
        QTRY_VERIFY(minutesApart(DeviceValues[ParamId::RealTime], time) <= 1); // the controller's clock was set
    }

    // As from the keyboard alone: a typed value, a choice from the drop-down, Ctrl+Return.
    void send_writesATypedValueAndAChoice_andTheControllerConfirmsThem()
    {
        session.readSettings();
        Form1->Timer1->stop(); // the question is put by hand-driven ticks, as above
        QLineEdit* airflow = fieldNamed("Supply air 1");
        enterField(airflow);
        QTest::keyClicks(airflow, QStringLiteral("6"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("200"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 6200);
        QLineEdit* mode = fieldNamed("Flow control mode");
        const int modeBefore = ParamValues[92];
        enterField(mode);
        QTest::keyClick(mode, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), modeBefore == 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const int modeAfter = modeBefore == 0 ? 1 : modeBefore - 1;
        QCOMPARE(ParamValues[92], modeAfter);

        ScriptedDialogs script;
        script.answers = {true};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QElapsedTimer sinceTick;
        sinceTick.start();
        QVERIFY(QTest::qWaitFor([&] {
            if (sinceTick.elapsed() >= LinkTickMs) {
                sinceTick.restart();
                Form1->Timer1Timer();
            }
            return !script.questions.isEmpty();
        }, 5000));
        QCOMPARE(script.questions[0].split('\n').mid(2).size(), 2);
        QCOMPARE(QApplication::focusWidget(), mode); // the keyboard stays where it was
        Form1->Timer1->start();
        QVERIFY(session.sim->waitForOutput("<- ControlsWrite: "));
        const QString write = session.sim->output().split('\n').filter(QStringLiteral("<- ControlsWrite: ")).value(0);
        QVERIFY2(write.contains(QStringLiteral("1: 5000 -> 6200")), qPrintable(write));
        QVERIFY2(write.contains(QStringLiteral("92: %1 -> %2").arg(modeBefore).arg(modeAfter)), qPrintable(write));
        QTRY_COMPARE(DeviceValues[ParamId::SupplyAirSetpoints[0]], 6200); // confirmed by the echo
        QTRY_COMPARE(DeviceValues[92], modeAfter);
        QCOMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 0"));
    }

    void stoppingTheController_closesThePortThenShowsTheLossInStaleColours()
    {
        session.readSettings();
        QCOMPARE(ControlBlockKnown, 1);
        session.loseController();
        QCOMPARE(statusColour(), QColor(Qt::red));
        QVERIFY(!Form1->BitBtnHaal->isEnabled() && !Form1->BitBtnZend->isEnabled());
        QCOMPARE(ValuesStale, 1);
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(0x80, 0x80, 0x80));
        QCOMPARE(ControlBlockKnown, 0); // what was read may not be what the next controller holds
        QVERIFY(Form1->LabelReadAgain->isVisible());
    }

    // The simulator ends with the windows polling: its pseudo-terminal is gone, and the link
    // is lost at once (not when the time-out of 5.7 s runs out), every window grey with it.
    void controllerEnded_isALostLinkAtOnce_everyWindowGrey()
    {
        Form2->show();
        Form4->showGraphFor(10); // the heating line marks the outdoor temperature now
        session.pollUntilLive();
        QTRY_VERIFY(!Form4->findChild<QLabel*>(QStringLiteral("LabelMeasuredNotLive"))->isVisible());
        checkEveryWindow(true);
        session.sim->stop();
        pointFreePortsAtNothing(); // so that port 1 can never open the host's /dev/ttyS0
        QTRY_COMPARE_WITH_TIMEOUT(Form1->LabelInfo->text(), QString(NoConnectionText), 3000);
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        QCOMPARE(statusColour(), QColor(Qt::red));
        checkEveryWindow(false);
        saveShot(Form1, QStringLiteral("controller-ended-main"));
        saveShot(Form2, QStringLiteral("controller-ended-overview"));
        saveShot(Form4, QStringLiteral("controller-ended-graph"));
    }

    void controllerBack_onTheSamePort_isFoundWithoutTouchingTheSelector()
    {
        session.readSettings();
        session.loseController();
        session.bringControllerBack();
        QCOMPARE(Form1->EditComNr->text(), QStringLiteral("1"));
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Open"));
        QTRY_VERIFY(Form1->BitBtnHaal->isEnabled());
        QVERIFY(Form1->LabelReadAgain->isVisible());
    }

    // ventsim ends and takes its COM1 link along. Port 1 stays closed and says that the
    // device went away; it never falls back to the machine's own /dev/ttyS0, so nothing
    // there is polled, and no "Port changed" stands for a device that never answered.
    void controllerGoneWithItsLink_leavesThePortClosed_neverTheMachinesOwnPort()
    {
        session.readSettings();
        session.sim->stop(); // without pointing the port at nothing, as the engineer's folder is
        QTRY_COMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        Form1->Timer1->stop();
        // Checked before any retry, so that a fault here cannot reach a real port.
        QCOMPARE(ComPort::devicePath(1), ComPort::portsFolder() + QStringLiteral("/COM1"));
        for (int retry = 0; retry < 3; ++retry) // the 2 s retries, taken by hand
            Form1->PortControl->reopenIfLost();
        tickUntilLinkLost();
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        QVERIFY(!Form1->ApdComPort1->isOpen());
        QVERIFY2(Form1->LabelComOpen->toolTip().startsWith(QStringLiteral("The device went away: ")),
                 qPrintable(Form1->LabelComOpen->toolTip()));
        QCOMPARE(Form1->LabelInfo->text(), QString(NoConnectionText));
        QVERIFY(Form1->LabelReadAgain->text() != QLatin1String(PortChangedText));
    }

    // The restarted controller holds its own settings again ("Supply air 1" 5000): the old
    // copy must not overwrite them, however little the engineer changed.
    void sendAfterTheLoss_isRefusedUntilGetReadsTheControllerAgain()
    {
        session.readSettings();
        step("Supply air 1", "+");
        ScriptedDialogs script;
        script.answers = {true};
        Form1->BitBtnZend->click();
        QTRY_COMPARE_WITH_TIMEOUT(DeviceValues[ParamId::SupplyAirSetpoints[0]], 5010, 5000);
        QTRY_VERIFY(Form1->BitBtnZend->isEnabled()); // polling again
        session.loseController();
        session.bringControllerBack();

        step("Supply air 2", "+");
        script.answers = {true};
        sendRefused_thenGetReadsAgain(script);
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5000);
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[1]], 6000); // the step made on the old copy is given up
        QVERIFY(!Form1->LabelReadAgain->isVisible());
        step("Supply air 3", "+");
        QTRY_VERIFY(Form1->BitBtnZend->isEnabled());
        Form1->BitBtnZend->click();
        // written and confirmed by the echo
        QTRY_COMPARE_WITH_TIMEOUT(DeviceValues[ParamId::SupplyAirSetpoints[2]], 7010, 5000);
        QCOMPARE(DeviceValues[ParamId::SupplyAirSetpoints[0]], 5000);
    }

private:
    VentsimSession session{{"--verbose", "--byte-time", "100"}};
};

// Get; the link is lost; a controls file is loaded while it is down; the controller comes
// back restarted with other settings; Send. The question compares with what the controller
// holds then, says what changed since the read, and lists exactly what goes on the wire.
class SendAfterRestartEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.stop(); }

    void send_asksAboutWhatTheRestartedControllerHolds_andWritesWhatItListed()
    {
        session.readSettings();
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5531);
        int32_t file[ValuesPerBlock];
        std::copy(ControlValues, ControlValues + ValuesPerBlock, file);
        file[1] = 5210;
        file[2] = 6000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("unit.ctl"));
        QVERIFY(WriteFileSafely(path, EncodeControls(file)));

        session.loseController();
        ScriptedDialogs script;
        script.fileChoices = {path};
        script.choices = {0}; // OK to a limits question, should the file ask one
        Form1->BitBtnLoad->click();
        QCOMPARE(ControlBlockKnown, 1); // a file loaded while the link is down counts as read
        script.questions.clear();
        script.answers = {true};

        session.setArguments({"--verbose", "--byte-time", "100", "--set", "1=5000", "--set", "2=6000", "--set", "3=7500",
                              "--set", "5=5000", "--set", "164=400"});
        session.bringControllerBack();
        QTRY_VERIFY(Form1->BitBtnZend->isEnabled());
        Form1->BitBtnZend->click();
        QTRY_COMPARE_WITH_TIMEOUT(script.questions.size(), 1, 5000);
        const QStringList question = script.questions[0].split('\n');
        QCOMPARE(question,
                 (QStringList{"Warning: The controller's settings changed since they were read: 5 values",
                              "M02.01 Supply air 1: 5531 m3/h \u2192 5000 m3/h",
                              "M02.02 Supply air 2: 6100 m3/h \u2192 6000 m3/h",
                              "M02.03 Supply air 3: 7000 m3/h \u2192 7500 m3/h",
                              "M02.05 Exhaust air 1: 4800 m3/h \u2192 5000 m3/h",
                              "M70.13 Max filter press: 420 Pa \u2192 400 Pa",
                              "",
                              "Sending data from PC to Ventrova XL, sure to do this?",
                              "",
                              "M02.01 Supply air 1: 5000 m3/h \u2192 5210 m3/h",
                              "M02.03 Supply air 3: 7500 m3/h \u2192 7000 m3/h",
                              "M02.05 Exhaust air 1: 5000 m3/h \u2192 4800 m3/h",
                              "M70.13 Max filter press: 400 Pa \u2192 420 Pa"}));
        QVERIFY(session.sim->waitForOutput("<- ControlsWrite: "));
        const QStringList writes = session.sim->output().split('\n').filter(QStringLiteral("<- ControlsWrite: "));
        QCOMPARE(writes, QStringList{"<- ControlsWrite: 1: 5000 -> 5210, 3: 7500 -> 7000, 5: 5000 -> 4800, 164: 400 -> 420"});
        QTRY_COMPARE_WITH_TIMEOUT(Form1->LabelInfo->text(), QString(SendConfirmedText), 5000);
        QCOMPARE(ParamValues[2], 6000);
    }

private:
    VentsimSession session{{"--verbose", "--byte-time", "100", "--set", "1=5531", "--set", "2=6100", "--set", "3=7000",
                            "--set", "5=4800", "--set", "164=420"}};
};

// A controller that takes "Supply air 1" one higher than it is sent, and says so in its echo.
class WrongEchoEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ResetDeviceLink();
        QVERIFY(session.start());
        Form1->Timer1->start();
        QTRY_VERIFY_WITH_TIMEOUT(Form1->BitBtnHaal->isEnabled(), 5000);
        Form1->BitBtnHaal->click();
        QTRY_COMPARE_WITH_TIMEOUT(ControlBlockKnown, 1, 5000);
    }
    void cleanupTestCase() { session.stop(); }

    void wrongEcho_forgetsTheSettings_sendRefusesUntilGetReadsWhatTheControllerHolds()
    {
        step("Supply air 1", "+");
        ScriptedDialogs script;
        script.answers = {true};
        QTRY_VERIFY(Form1->BitBtnZend->isEnabled());
        Form1->BitBtnZend->click();
        QVERIFY(session.sim->waitForOutput("<- ControlsWrite: 1: 5000 -> 5011\n"));
        QTRY_VERIFY_WITH_TIMEOUT(Form1->LabelReadAgain->isVisible(), 5000);
        QCOMPARE(ControlBlockKnown, 0);
        QCOMPARE(Form1->LabelReadAgain->text(), QString(WrongEchoReadAgainText));
        // Polling goes on and writes its own texts; the red line stays.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->LabelInfo->text(), QString(ProcessReceivedText), 5000);
        QVERIFY(Form1->LabelReadAgain->isVisible());
        saveShot(Form1, QStringLiteral("wrong-echo-read-again"));

        sendRefused_thenGetReadsAgain(script);
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5011);
        QCOMPARE(fieldNamed("Supply air 1")->text(), QStringLiteral("5011 m3/h"));
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(Qt::black));
        QVERIFY(!Form1->LabelReadAgain->isVisible());
        saveShot(Form1, QStringLiteral("wrong-echo-after-get"));
    }

private:
    VentsimSession session{{"--verbose", "--byte-time", "100", "--wrong-echo", "1"}};
};

// A line that spoils every second reply with noise in front of it: each "Get" whose
// controls reply falls on a spoiled frame asks again, and gets the next, good one.
class SpoiledRepliesEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.stop(); }

    void get_onASpoiledReply_asksAgainAndReadsTheSettings()
    {
        session.pollUntilLive();
        for (int get = 1; get <= 4; ++get) {
            QTRY_VERIFY_WITH_TIMEOUT(Form1->BitBtnHaal->isEnabled(), 5000);
            ControlBlockKnown = 0;
            Form1->BitBtnHaal->click();
            QTRY_COMPARE_WITH_TIMEOUT(ControlBlockKnown, 1, 5000);
            QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5000);
            QVERIFY(Form1->LabelInfo->text() != QString(ReadFailedText));
        }
        const QStringList lines = session.sim->output().split('\n');
        QVERIFY2(lines.filter(QStringLiteral("-> ControlsReply, 453 bytes (faulted)")).size() >= 1,
                 qPrintable(session.sim->output().right(2000)));
        QVERIFY(lines.filter(QStringLiteral("<- ControlsRequest")).size() > 4);
    }

private:
    VentsimSession session{{"--verbose", "--byte-time", "100", "--stray", "50", "--every", "2"}};
};

int main(int argc, char** argv)
{
    return runTestClasses<PortSelectorTest, FindControllerTest, LinkEndToEndTest, SendAfterRestartEndToEndTest,
                          WrongEchoEndToEndTest, SpoiledRepliesEndToEndTest>(argc, argv);
}

#include "LinkEndToEndTest.moc"
