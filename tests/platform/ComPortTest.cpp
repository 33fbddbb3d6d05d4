// ComPort against real pseudo-terminals linked as numbered ports in a temporary
// configuration folder, so that the engineer's own ports folder is never touched.
#include "ComPort.h"
#include "EmulatedModemLines.h"
#include "PseudoTerminal.h"
#include "SerialBytes.h"
#include "TestMain.h"

#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/ioctl.h>

// Each test function and each data row starts with a new configuration folder and a new
// pseudo-terminal linked as COM3; other port numbers have no link unless the test makes one.
class ComPortTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void devicePath_followsTheLinkElseNamesTtyS_data();
    void devicePath_followsTheLinkElseNamesTtyS();
    void openThroughLink_carriesEveryByteValueBothWays();
    void evenParity_isAcceptedOnAPseudoTerminal();
    void dtrAndRts_areSwitchedOnAtEveryOpen();
    void farEndClosing_closesThePort();
    void holding_gathersEveryPiece_untilDeliverHeld_andFindsTheFarEndGone();
    void unopenablePort_staysClosedWithoutFuss_data();
    void unopenablePort_staysClosedWithoutFuss();
    void portHeldByAnother_saysBusy_andGoneSaysSo();
    void permissionDenied_namesTheRemedy();

private:
    // Built from the temporary folder without asking ComPort, so that comparing it with
    // ComPort::portsFolder() checks something.
    QString portsFolder() const { return config->path() + "/ventrova/ports"; }

    std::unique_ptr<QTemporaryDir> config;
    QByteArray savedConfigHome;
    PseudoTerminal pty;
};

void ComPortTest::init()
{
    config = std::make_unique<QTemporaryDir>();
    savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    // The variable must name the temporary folder before linkAsPort() runs, or the link would not
    // land where portsFolder() looks for it.
    qputenv("XDG_CONFIG_HOME", config->path().toLocal8Bit());
    QString error;
    QVERIFY2(pty.open(&error), qPrintable(error));
    QVERIFY2(pty.linkAsPort(3, &error), qPrintable(error));
}

void ComPortTest::cleanup()
{
    // The reverse of init(): the temporary folder is removed last, once the pseudo-terminal is
    // closed and the variable no longer names the folder.
    pty.close();
    qputenv("XDG_CONFIG_HOME", savedConfigHome);
    config.reset();
}

void ComPortTest::devicePath_followsTheLinkElseNamesTtyS_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("expected"); // relative to the ports folder when it starts with COM
    QTest::newRow("linked port 3") << 3 << "COM3";
    QTest::newRow("port 1 without a link") << 1 << "/dev/ttyS0";
    // Without a link, port n is ttyS(n-1), since the system counts from 0: port 16 gives ttyS15.
    QTest::newRow("port 16 without a link") << 16 << "/dev/ttyS15";
    QTest::newRow("port 0 names nothing") << 0 << "";
}

void ComPortTest::devicePath_followsTheLinkElseNamesTtyS()
{
    QFETCH(int, number);
    QFETCH(QString, expected);
    QCOMPARE(ComPort::portsFolder(), portsFolder());
    // Qt Test builds the rows before init() runs for each of them, so a row cannot hold the
    // temporary path. It says COM3, and the folder is put in front here.
    if (expected.startsWith("COM"))
        expected = portsFolder() + '/' + expected;
    QCOMPARE(ComPort::devicePath(number), expected);
}

void ComPortTest::openThroughLink_carriesEveryByteValueBothWays()
{
    // All 256 values, because a terminal that is not in raw mode would swallow or change some of
    // them, such as 0x03, 0x0D, 0x11 and 0x13.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));

    ComPort port;
    port.setPortNumber(3);
    for (int round = 0; round < 2; ++round) { // and again after a close, as a port change does
        QVERIFY(port.open());
        QVERIFY(port.isOpen());

        for (char c : all)
            port.putChar(static_cast<quint8>(c));
        QByteArray out;
        // One read may bring only part of the 256 bytes, so each try appends to what came before.
        // Between tries the event loop runs, which lets the port go on writing.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
            uint8_t buffer[512];
            out.append(reinterpret_cast<const char*>(buffer), pty.read(buffer, sizeof buffer));
            return out.size() >= all.size();
        }()), 5000);
        QCOMPARE(out, all);

        QCOMPARE(pty.write(reinterpret_cast<const uint8_t*>(all.constData()), all.size()), all.size());
        QCOMPARE(receiveBytes(port, all.size()), all);
        port.close();
        QVERIFY(!port.isOpen());
    }
}

void ComPortTest::evenParity_isAcceptedOnAPseudoTerminal()
{
    ComPort port;
    port.setPortNumber(3);
    // The settings must be accepted both here, while the port is closed, and again below while it
    // is open.
    QVERIFY(port.setParity(SerialLine::Parity::Even));
    QVERIFY(port.setBaudRate(19200));
    QVERIFY(port.open());
    QVERIFY(port.setParity(SerialLine::Parity::Even));
    QVERIFY(port.setBaudRate(9600));
}

// Without emulation the pseudo-terminal refuses the lines, and every other test here
// shows that the port opens all the same.
void ComPortTest::dtrAndRts_areSwitchedOnAtEveryOpen()
{
    emulatedmodemlines::setEnabled(true);
    ComPort port;
    port.setPortNumber(3);
    // The pointer is taken before the first open and used in both rounds, so ComPort must keep the
    // same QSerialPort from its construction on.
    auto* serial = port.findChild<QSerialPort*>();
    for (int round = 0; round < 2; ++round) {
        QVERIFY(port.open());
        // The mask leaves out the other modem bits. This looks at what reached the descriptor; the
        // two checks below look at what QSerialPort itself reports.
        QCOMPARE(emulatedmodemlines::lines(serial->handle()) & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR | TIOCM_RTS);
        QVERIFY(serial->isDataTerminalReady());
        QVERIFY(serial->isRequestToSend());
        port.close();
        emulatedmodemlines::setEnabled(true); // the next open starts with both lines low
    }
    // The switch holds for the whole program, so it is turned off again for the tests that follow.
    emulatedmodemlines::setEnabled(false);
}

void ComPortTest::farEndClosing_closesThePort()
{
    ComPort port;
    port.setPortNumber(3);
    QVERIFY(port.open());
    pty.close();
    // The port learns of the loss through the event loop, which this wait keeps running for up to
    // 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(!port.isOpen(), 5000);
    port.putChar(0x55); // harmless once closed
}

// The event loop runs while the pieces come, and nothing is delivered until asked for;
// then everything comes as one piece, in order, after every reopen too.
void ComPortTest::holding_gathersEveryPiece_untilDeliverHeld_andFindsTheFarEndGone()
{
    ComPort port;
    port.setPortNumber(3);
    port.setHolding(true);
    QSignalSpy data(&port, &SerialLine::dataReceived);
    for (int round = 0; round < 2; ++round) {
        QVERIFY(port.open());
        QByteArray sent;
        for (int piece = 0; piece < 5; ++piece) {
            // Length and value both tell the pieces apart: round 0 sends 20 to 24 bytes of 0x80 to
            // 0x84, round 1 the same lengths of 0x90 to 0x94. A lost or swapped piece, or one left
            // over from the first round, would therefore show in the 110 bytes compared below.
            const QByteArray bytes(20 + piece, static_cast<char>(0x80 + 16 * round + piece));
            QCOMPARE(pty.write(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size())), int(bytes.size()));
            sent += bytes;
            QTest::qWait(20);
        }
        QCOMPARE(data.count(), 0);
        port.deliverHeld();
        QCOMPARE(data.count(), 1);
        // takeFirst() also empties the spy, so the count below starts from 0 again.
        QCOMPARE(data.takeFirst().first().toByteArray(), sent);
        port.deliverHeld(); // nothing more came
        QCOMPARE(data.count(), 0);
        port.close();
    }

    QVERIFY(port.open());
    pty.close();
    QTest::qWait(20);
    QVERIFY(port.isOpen()); // nobody watches the device while it holds
    port.deliverHeld();
    QVERIFY(!port.isOpen());
    QVERIFY2(port.closedReason().startsWith(QStringLiteral("The device went away")), qPrintable(port.closedReason()));
}

void ComPortTest::unopenablePort_staysClosedWithoutFuss_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("linkTarget"); // empty: no link of its own
    QTest::addColumn<QString>("reason");     // what the closed port says; %1: the link's target
    QTest::newRow("link to a missing device") << 5 << "/nonexistent/ttyUSB9"
                                              << "No such device: nothing is plugged in at %1.";
    QTest::newRow("link to a file that is no terminal") << 6 << "plain-file" << "Cannot open %1: ";
    QTest::newRow("port 0") << 0 << "" << "No port number is chosen.";
}

void ComPortTest::unopenablePort_staysClosedWithoutFuss()
{
    QFETCH(int, number);
    QFETCH(QString, linkTarget);
    QFETCH(QString, reason);
    // The row can only name the file, as the temporary folder does not exist yet when the rows are
    // built. The file is real and can be opened, but takes no terminal settings.
    if (linkTarget == "plain-file") {
        linkTarget = config->filePath("plain-file");
        QFile file(linkTarget);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a terminal");
    }
    // Port 0 has no target and gets no link: it must be refused for its number alone.
    if (!linkTarget.isEmpty())
        QVERIFY(QFile::link(linkTarget, portsFolder() + QStringLiteral("/COM%1").arg(number)));

    ComPort port;
    QSignalSpy data(&port, &SerialLine::dataReceived);
    port.setPortNumber(number);
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    QCoreApplication::processEvents(); // a queued error report must not change anything
    QVERIFY(!port.isOpen());
    QCOMPARE(data.count(), 0);
    // Only the start is compared, since the reason for the plain file goes on after the colon with
    // words this test does not fix. arg() is called only where there is a %1 to fill, as Qt warns
    // otherwise.
    QVERIFY2(port.closedReason().startsWith(reason.contains("%1") ? reason.arg(linkTarget) : reason),
             qPrintable(port.closedReason()));

    // Uses the same ComPort object, to show that a failed open leaves nothing behind that hinders
    // the next one and that success clears the reason.
    port.setPortNumber(3); // the next number still opens
    QVERIFY(port.open());
    QCOMPARE(port.closedReason(), QString());
}

void ComPortTest::portHeldByAnother_saysBusy_andGoneSaysSo()
{
    ComPort holder;
    holder.setPortNumber(3);
    QVERIFY(holder.open());
    ComPort second;
    second.setPortNumber(3);
    QVERIFY(!second.open());
    // The message names the device the link leads to, not the COM3 link.
    QCOMPARE(second.closedReason(), QStringLiteral("Busy: another program holds %1.").arg(pty.hostPath()));

    pty.close();
    QTRY_VERIFY_WITH_TIMEOUT(!holder.isOpen(), 5000);
    // hostPath() is asked after close() here, so the pseudo-terminal has to keep its path for this
    // comparison to hold.
    QCOMPARE(holder.closedReason(),
             QStringLiteral("The device went away: %1 was unplugged or its program ended.").arg(pty.hostPath()));
}

// Root may open any node, so the tests cannot deny it; the words must still give the remedy.
void ComPortTest::permissionDenied_namesTheRemedy()
{
    // Asks for the text directly, without opening any port.
    QCOMPARE(PortFailureText(PortFailure::NoPermission, "/dev/ttyUSB0"),
             QStringLiteral("Permission denied on /dev/ttyUSB0. On Linux, join the dialout group "
                            "(sudo usermod -aG dialout $USER) and log in again."));
}

int main(int argc, char** argv) { return runTestClasses<ComPortTest>(argc, argv); }

#include "ComPortTest.moc"
