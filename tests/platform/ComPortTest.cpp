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
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

enum class Holder { ComPortOnCom3, LockAlone };
enum class ReachedBy { SameLink, AnotherLink, TheNode };

} // namespace

class ComPortTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void devicePath_followsTheLinkElseNamesTtyS_data();
    void devicePath_followsTheLinkElseNamesTtyS();
    void openThroughLink_carriesEveryByteValueBothWays();
    void write_reachesTheLineAtOnce_andWhatTheDriverCannotTakeFollowsInOrder();
    void evenParity_isAcceptedOnAPseudoTerminal();
    void dtrAndRts_areSwitchedOnAtEveryOpen();
    void farEndClosing_closesThePort_andSaysSoOnce();
    void holding_gathersEveryPiece_untilDeliverHeld_andFindsTheFarEndGone();
    void unopenablePort_staysClosedWithoutFuss_data();
    void unopenablePort_staysClosedWithoutFuss();
    void portHeldByAnother_saysBusy_andGoneSaysSo();
    void deviceHeldByAnother_isBusyWhateverItsName_andItsLineIsLeftAlone_data();
    void deviceHeldByAnother_isBusyWhateverItsName_andItsLineIsLeftAlone();
    void permissionDenied_namesTheRemedy();
    void pseudoTerminalOfAnotherUser_staysClosedAndSaysWhy();
    void linkThatWentAway_keepsThePortClosed_neverTheMachinesOwnPort_data();
    void linkThatWentAway_keepsThePortClosed_neverTheMachinesOwnPort();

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
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));

    ComPort port;
    port.setPortNumber(3);
    for (int round = 0; round < 2; ++round) { // and again after a close, as a port change does
        QVERIFY(port.open());
        QVERIFY(port.isOpen());

        port.write(all);
        QByteArray out;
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

// A request is on the line when write() returns, with no pass of the event loop; a write
// larger than the driver takes at once follows whole and in order as the far end reads.
void ComPortTest::write_reachesTheLineAtOnce_andWhatTheDriverCannotTakeFollowsInOrder()
{
    ComPort port;
    port.setPortNumber(3);
    QVERIFY(port.open());
    port.write("\x01\x02\x03");
    uint8_t request[16];
    QCOMPARE(pty.read(request, sizeof request), 3);
    QByteArray large;
    for (int k = 0; k < 256 * 1024; ++k)
        large.append(char(k % 251));
    port.write(large);
    port.write("\xAA");
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
        uint8_t buffer[4096];
        out.append(reinterpret_cast<const char*>(buffer), pty.read(buffer, sizeof buffer));
        return out.size() >= large.size() + 1;
    }()), 10000);
    QCOMPARE(out.size(), large.size() + 1);
    QVERIFY(out.startsWith(large));
    QCOMPARE(out.back(), '\xAA');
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

// The line tells of every close once, with its reason; nothing while it is destroyed.
void ComPortTest::farEndClosing_closesThePort_andSaysSoOnce()
{
    auto port = std::make_unique<ComPort>();
    QSignalSpy closed(port.get(), &SerialLine::closed);
    port->setPortNumber(3);
    QVERIFY(port->open());
    QVERIFY(port->open()); // afresh: the open line closes first
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.takeFirst().first().value<SerialLine::CloseReason>(), SerialLine::CloseReason::Requested);
    pty.close();
    QTRY_VERIFY_WITH_TIMEOUT(!port->isOpen(), 5000);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.takeFirst().first().value<SerialLine::CloseReason>(), SerialLine::CloseReason::DeviceGone);
    port->write("\x55"); // harmless once closed
    port->close();
    QCoreApplication::processEvents();
    QCOMPARE(closed.count(), 0);

    PseudoTerminal again;
    QString error;
    QVERIFY2(again.open(&error) && again.linkAsPort(3, &error), qPrintable(error));
    QVERIFY(port->open());
    port.reset();
    QCOMPARE(closed.count(), 0);
}

// Bytes that the device holds and nobody took, as the terminal counts them.
static int waitingInTheTerminal(ComPort& port)
{
    int count = 0;
    return ::ioctl(port.findChild<QSerialPort*>()->handle(), TIOCINQ, &count) == 0 ? count : -1;
}

// While it holds, the line delivers nothing however long the event loop runs with bytes
// waiting, and then everything as one piece, in order, after every reopen too; the
// device gone is found by deliverHeld.
void ComPortTest::holding_gathersEveryPiece_untilDeliverHeld_andFindsTheFarEndGone()
{
    ComPort port;
    port.setPortNumber(3);
    port.setHolding(true);
    QSignalSpy data(&port, &SerialLine::dataReceived);
    QSignalSpy closed(&port, &SerialLine::closed);
    for (int round = 0; round < 2; ++round) {
        QVERIFY(port.open());
        QByteArray sent;
        for (int piece = 0; piece < 5; ++piece) {
            const QByteArray bytes(20 + piece, static_cast<char>(0x80 + 16 * round + piece));
            QCOMPARE(pty.write(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size())), int(bytes.size()));
            sent += bytes;
            QTRY_COMPARE_WITH_TIMEOUT(waitingInTheTerminal(port), int(sent.size()), 5000);
        }
        QCOMPARE(data.count(), 0);
        port.deliverHeld();
        QCOMPARE(data.count(), 1);
        QCOMPARE(data.takeFirst().first().toByteArray(), sent);
        port.deliverHeld(); // nothing more came
        QCOMPARE(data.count(), 0);
        port.close();
    }
    closed.clear();

    QVERIFY(port.open());
    pty.close();
    QTRY_VERIFY_WITH_TIMEOUT((port.deliverHeld(), !port.isOpen()), 5000);
    QVERIFY2(port.closedReason().startsWith(QStringLiteral("The device went away")), qPrintable(port.closedReason()));
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.takeFirst().first().value<SerialLine::CloseReason>(), SerialLine::CloseReason::DeviceGone);
    QCOMPARE(data.count(), 0);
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

// One device, whatever leads to it: another program's port, or only its lock on the node
// (as another copy of these programs takes it), keeps the device from this one. The
// busy port is not even opened, so the line settings of the program that holds it stay.
void ComPortTest::deviceHeldByAnother_isBusyWhateverItsName_andItsLineIsLeftAlone_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<ReachedBy>("reachedBy");
    QTest::newRow("held as COM3, tried as COM3") << Holder::ComPortOnCom3 << ReachedBy::SameLink;
    QTest::newRow("held as COM3, tried as COM4 linked to it too") << Holder::ComPortOnCom3 << ReachedBy::AnotherLink;
    QTest::newRow("held as COM3, tried by the node's own name") << Holder::ComPortOnCom3 << ReachedBy::TheNode;
    QTest::newRow("only a lock on the node, tried as COM3") << Holder::LockAlone << ReachedBy::SameLink;
}

void ComPortTest::deviceHeldByAnother_isBusyWhateverItsName_andItsLineIsLeftAlone()
{
    QFETCH(Holder, holder);
    QFETCH(ReachedBy, reachedBy);
    ComPort holdingPort;
    int lock = -1;
    if (holder == Holder::ComPortOnCom3) {
        holdingPort.setPortNumber(3);
        holdingPort.setBaudRate(115200);
        QVERIFY(holdingPort.open());
    } else {
        lock = ::open(QFile::encodeName(pty.hostPath()).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0);
    }
    QVERIFY(QFile::link(pty.hostPath(), portsFolder() + "/COM4"));

    ComPort second;
    second.setBaudRate(9600);
    second.setPortNumber(reachedBy == ReachedBy::AnotherLink ? 4 : 3);
    if (reachedBy == ReachedBy::TheNode)
        second.setDevicePath(pty.hostPath());
    QVERIFY(!second.open());
    QCOMPARE(second.closedReason(), QStringLiteral("Busy: another program holds %1.").arg(pty.hostPath()));
    QVERIFY(second.heldElsewhere());
    if (holder == Holder::ComPortOnCom3)
        QCOMPARE(pty.hostBaudRate(), 115200);

    // Let go, the device is free for the next.
    holdingPort.close();
    if (lock >= 0)
        ::close(lock);
    QVERIFY(second.open());
    QVERIFY(!second.heldElsewhere());
    QCOMPARE(pty.hostBaudRate(), 9600);
}

// Root may open any node, so the tests cannot deny it; the words must still give the remedy.
void ComPortTest::permissionDenied_namesTheRemedy()
{
    // Asks for the text directly, without opening any port.
    QCOMPARE(PortFailureText(PortFailure::NoPermission, "/dev/ttyUSB0"),
             QStringLiteral("Permission denied on /dev/ttyUSB0. On Linux, join the dialout group "
                            "(sudo usermod -aG dialout $USER) and log in again."));
}

// A simulator killed with -9 leaves its link; another user may then get its
// pseudo-terminal's number. What that terminal carries is not the unit's.
void ComPortTest::pseudoTerminalOfAnotherUser_staysClosedAndSaysWhy()
{
    constexpr uid_t OtherUser = 4242; // no one of this machine
    const QByteArray node = QFile::encodeName(pty.hostPath());
    if (::geteuid() != 0 || ::chown(node.constData(), OtherUser, static_cast<gid_t>(-1)) != 0)
        QSKIP("Only root can give a pseudo-terminal to another user: run as root to see it refused.");
    ComPort port;
    port.setPortNumber(3);
    port.setBaudRate(115200);
    QVERIFY(!port.open());
    QVERIFY(!port.isOpen());
    QCOMPARE(port.closedReason(), PortFailureText(PortFailure::NotOwned, pty.hostPath()));
    QVERIFY(port.closedReason().startsWith(pty.hostPath() + QStringLiteral(" belongs to another user")));
    QVERIFY(pty.hostBaudRate() != 115200); // not even opened: its line keeps its settings

    QCOMPARE(::chown(node.constData(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    QVERIFY(port.open()); // the user's own again
}

// A simulator that ends takes its COMn link along, and one killed leaves it to a
// pseudo-terminal that is gone: either way the port stays closed and says that the device
// went away. It never opens the machine's own /dev/ttyS<n-1>, which may be a real port.
void ComPortTest::linkThatWentAway_keepsThePortClosed_neverTheMachinesOwnPort_data()
{
    QTest::addColumn<bool>("linkLeft");
    QTest::newRow("simulator ended, link removed") << false;
    QTest::newRow("simulator killed, link left") << true;
}

void ComPortTest::linkThatWentAway_keepsThePortClosed_neverTheMachinesOwnPort()
{
    QFETCH(bool, linkLeft);
    const QString link = portsFolder() + QStringLiteral("/COM3");
    const QString device = pty.hostPath();
    ComPort port;
    port.setPortNumber(3);
    QVERIFY(port.open());
    pty.close(); // takes the link along
    QTRY_VERIFY_WITH_TIMEOUT(!port.isOpen(), 5000);
    // The link left behind names a pseudo-terminal that no one can have: the number of the
    // one just closed may already be another test program's, running beside this one.
    const QString vanished = QStringLiteral("/dev/pts/999999");
    if (linkLeft)
        QVERIFY(QFile::link(vanished, link));
    // Checked before any open, so that a fault here cannot reach a real port.
    QCOMPARE(ComPort::devicePath(3), link);
    for (int retry = 0; retry < 3; ++retry) { // as the 2 s retries do
        QVERIFY(!port.open());
        QCOMPARE(port.closedReason(), linkLeft ? PortFailureText(PortFailure::Gone, vanished)
                                               : PortFailureText(PortFailure::LinkGone, link));
    }
    QVERIFY(port.closedReason().startsWith(QStringLiteral("The device went away: ")));

    // A link that stood in the ports folder while another port was in use counts as well.
    QVERIFY(QFile::link(device, portsFolder() + QStringLiteral("/COM9")));
    QCOMPARE(ComPort::devicePath(3), link); // the folder is looked at
    QVERIFY(QFile::remove(portsFolder() + QStringLiteral("/COM9")));
    QCOMPARE(ComPort::devicePath(9), portsFolder() + QStringLiteral("/COM9"));

    // A simulator started again on the port: it opens as before.
    PseudoTerminal again;
    QString error;
    QVERIFY2(again.open(&error) && again.linkAsPort(3, &error), qPrintable(error));
    QVERIFY(port.open());
    QCOMPARE(port.closedReason(), QString());
}

int main(int argc, char** argv) { return runTestClasses<ComPortTest>(argc, argv); }

#include "ComPortTest.moc"
