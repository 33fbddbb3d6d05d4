// The device link in the real main window, over real pseudo-terminals: the port
// selector and receive bar against a bare pseudo-terminal, then a whole session
// with ventsim: polling, "Get", "Send" of stepped settings, and the controller stopping.
#include "ClockMinutes.h"
#include "ComPort.h"
#include "ControllerFinder.h"
#include "DeviceLink.h"
#include "EditPanel.h"
#include "Frames.h"
#include "MainWindowFixture.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "ParamIds.h"
#include "PseudoTerminal.h"
#include "RxBuffer.h"
#include "ScriptedDialogs.h"
#include "SerialLine.h"
#include "SerialPorts.h"
#include "TestMain.h"
#include "UpDown.h"
#include "VentsimSession.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

QColor statusColour() { return Form1->LabelInfo->palette().color(QPalette::WindowText); }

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
        for (const char* port : {"/COM1", "/COM2", "/COM3"})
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
        QCOMPARE(Form1->TimerReopen->interval(), 2000);
        QVERIFY(Form1->TimerReopen->isActive());
        Form1->TimerReopen->stop(); // its turns are taken by hand below
        Form1->Timer1->stop();
        Form1->TimerReopenTimer();
        QVERIFY(!Form1->ApdComPort1->isOpen()); // port 1 names a missing adapter

        // The adapter is plugged in: the next turn opens port 1.
        QString error;
        QVERIFY(QFile::remove(ComPort::portsFolder() + "/COM1"));
        PseudoTerminal adapter;
        QVERIFY2(adapter.open(&error) && adapter.linkAsPort(1, &error), qPrintable(error));
        Form1->TimerReopenTimer();
        QVERIFY(Form1->ApdComPort1->isOpen());
        QCOMPARE(Form1->ApdComPort1->portNumber(), 1);
        adapter.write(reinterpret_cast<const uint8_t*>("ab"), 2);
        QTRY_COMPARE(delivered(), 2);
        Form1->TimerReopenTimer(); // an open port is not touched: nothing received is lost
        QVERIFY(Form1->ApdComPort1->isOpen());
        QCOMPARE(RxCount, 2);

        // Another port chosen: that one is retried instead.
        Form1->UpDown1->upButton()->click();
        Form1->UpDown1->upButton()->click();
        QCOMPARE(Form1->EditComNr->text(), QStringLiteral("3"));
        Form1->TimerReopenTimer();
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
        Form1->TimerReopenTimer();
        QVERIFY(Form1->ApdComPort1->isOpen());
        QVERIFY(!Form1->ApdComPort1->namesAnotherDevice());
        restarted.write(reinterpret_cast<const uint8_t*>("abc"), 3);
        QTRY_COMPARE(delivered(), 3);

        // The link pointed at an adapter not plugged in: the port lets go of the terminal,
        // so that the next turns look for that device.
        QVERIFY(QFile::remove(ComPort::portsFolder() + "/COM2"));
        QVERIFY(QFile::link("/nonexistent/ttyUSB1", ComPort::portsFolder() + "/COM2"));
        QVERIFY(Form1->ApdComPort1->namesAnotherDevice());
        Form1->TimerReopenTimer();
        QVERIFY(!Form1->ApdComPort1->isOpen());
        restarted.close();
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

// Find against two pseudo-terminals: a silent one first, then ventsim.
class FindControllerTest : public QObject {
    Q_OBJECT
private slots:
    void find_passesTheSilentPort_andStopsAtTheOneThatAnswers()
    {
        PseudoTerminal silent;
        QString error;
        QVERIFY2(silent.open(&error), qPrintable(error));
        VentsimProcess sim({"--port", "4", "--byte-time", "100", "--verbose"});
        QVERIFY(sim.waitReady());
        const QString simDevice = QFileInfo(ComPort::portsFolder() + "/COM4").canonicalFilePath();
        const SerialPortEntry unused{"/dev/never-reached", "never", {}, {}, {}, {}, {}};

        const QList<PortTried> tried = FindController(
            {{silent.hostPath(), "silent", {}, {}, {}, {}, {}}, {simDevice, "sim", {}, {}, {}, {}, {}}, unused});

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
        QCOMPARE(textColour(fieldNamed("Temp NTC1 (ODA)")), QColor(0x80, 0x80, 0x80));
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
        QTRY_VERIFY(Form1->BitBtnZend->isEnabled());
        Form1->BitBtnZend->click();
        QCOMPARE(script.errors, QStringList{QStringLiteral("Warning: ") + SendBeforeGetText});
        QCOMPARE(LinkState, int32_t(Poll));

        Form1->BitBtnHaal->click();
        QTRY_COMPARE_WITH_TIMEOUT(ControlBlockKnown, 1, 5000);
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

int main(int argc, char** argv)
{
    return runTestClasses<PortSelectorTest, FindControllerTest, LinkEndToEndTest>(argc, argv);
}

#include "LinkEndToEndTest.moc"
