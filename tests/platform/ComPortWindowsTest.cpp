// ComPort's Win32 backend where no serial device answers: a port that stays closed says
// why, and never delivers or sends a byte. (A live port is proven end to end under Wine,
// ventdesk against ventsim.) Built for Windows only.
#include "ComPort.h"
#include "TestMain.h"

#include <QSignalSpy>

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
        port.putChar(0x55); // harmless while closed
        QTest::qWait(20);   // several ticks of the timer that reads, were it running
        QCOMPARE(data.count(), 0);
        QVERIFY(!port.isOpen());
    }
};

int main(int argc, char** argv) { return runTestClasses<ComPortWindowsTest>(argc, argv); }

#include "ComPortWindowsTest.moc"
