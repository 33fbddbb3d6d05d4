// ComPort's Win32 backend. Where no serial device answers: a port that stays closed says
// why, and never delivers or sends a byte. On a port whose far end is open but never reads
// (VENTROVA_TEST_STALLED_PORT names it, "COM5"; scripts/windows-check.sh maps one to a
// pseudo-terminal under Wine, and the tests skip without it): an idle open port costs no
// CPU, and a write that the far end never takes closes the port as gone. (Bytes both ways
// are proven end to end under Wine, ventdesk against ventsim.) Built for Windows only.
#include "ComPort.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

#include <windows.h>

namespace {

QString stalledPort() { return qEnvironmentVariable("VENTROVA_TEST_STALLED_PORT"); }

// This process's CPU time so far, user and kernel, in milliseconds.
qint64 cpuMilliseconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ms = [](const FILETIME& time) {
        return qint64((quint64(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10000);
    };
    return ms(kernel) + ms(user);
}

} // namespace

class ComPortWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void portNumber_namesCOMn()
    {
        QCOMPARE(ComPort::devicePath(3), QStringLiteral("COM3"));
        QCOMPARE(ComPort::devicePath(0), QString());
    }

    void unopenablePort_staysClosedAndSaysWhy_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("device"); // opened in place of the number's when given
        QTest::addColumn<QString>("reason");
        QTest::newRow("no such port") << 219 << "" << "No such device: nothing is plugged in at COM219.";
        QTest::newRow("port 0") << 0 << "" << "No port number is chosen.";
        // A device that opens but is no serial port: the handle must not stay open.
        QTest::newRow("not a serial port") << 1 << "NUL" << "NUL refused the line settings.";
    }
    void unopenablePort_staysClosedAndSaysWhy()
    {
        QFETCH(int, number);
        QFETCH(QString, device);
        QFETCH(QString, reason);
        ComPort port;
        QSignalSpy data(&port, &SerialLine::dataReceived);
        port.setPortNumber(number);
        port.setDevicePath(device);
        QVERIFY(!port.open());
        QVERIFY(!port.isOpen());
        QCOMPARE(port.closedReason(), reason);
        port.write("\x55"); // harmless while closed
        QTest::qWait(20);   // several ticks of the timer that reads, were it running
        QCOMPARE(data.count(), 0);
        QVERIFY(!port.isOpen());
    }
};

// A port whose far end is open but never reads, opened afresh for each test.
class ComPortStalledTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (stalledPort().isEmpty())
            QSKIP("VENTROVA_TEST_STALLED_PORT names no port");
        port = std::make_unique<ComPort>();
        port->setDevicePath(stalledPort());
        port->setBaudRate(115200);
        QVERIFY2(port->open(), qPrintable(port->closedReason()));
    }
    void cleanup() { port.reset(); }

    // A notifier on a set event that nobody resets fires without end: a whole core.
    void idleOpenPort_waitsWithoutSpinning()
    {
        const qint64 before = cpuMilliseconds();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(3000); // spans more than one of the idle read's time-outs
        const qint64 used = cpuMilliseconds() - before;
        QVERIFY2(used * 10 < wall.elapsed(), qPrintable(QStringLiteral("%1 ms of CPU in %2 ms").arg(used).arg(wall.elapsed())));
        QVERIFY(port->isOpen());
    }

    void writeThatIsNeverTaken_closesThePortAsGone()
    {
        // Far more than a pseudo-terminal holds once nobody reads it.
        QByteArray bytes(256 * 1024, Qt::Uninitialized);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i);
        port->write(bytes);
        QElapsedTimer wall;
        wall.start();
        QTRY_VERIFY_WITH_TIMEOUT(!port->isOpen(), 60000);
        QCOMPARE(port->closedReason(), PortFailureText(PortFailure::Gone, stalledPort()));
        qInfo("the stalled write closed the port after %lld ms", wall.elapsed());
        port->write("\x55"); // harmless once closed
        QVERIFY(!port->isOpen());
    }

private:
    std::unique_ptr<ComPort> port;
};

int main(int argc, char** argv) { return runTestClasses<ComPortWindowsTest, ComPortStalledTest>(argc, argv); }

#include "ComPortWindowsTest.moc"
