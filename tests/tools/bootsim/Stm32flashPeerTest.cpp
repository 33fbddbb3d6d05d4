// stm32flash, a widely used flasher, writes, verifies and reads back through bootsim:
// that is how we know the simulator speaks the boot loader protocol faithfully.
#include "FlashTesting.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QTemporaryDir>

using namespace flashtesting;

class Stm32flashPeerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stm32flash_writesVerifiesAndReadsBackAHexFile();

private:
    QTemporaryDir m_dir;
};

void Stm32flashPeerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
}

void Stm32flashPeerTest::stm32flash_writesVerifiesAndReadsBackAHexFile()
{
    // 3 KiB across the 64 KiB boundary at 0x08010000, so the file carries two upper addresses.
    constexpr quint32 start = 0x0800FA00;
    const QByteArray data = randomBytes(3072, 7);
    const QString hex = m_dir.filePath(QStringLiteral("peer.hex"));
    QVERIFY(writeHex(hex, {{start, data}}));

    BootSimulator simulator;
    const QString saved = m_dir.filePath(QStringLiteral("flash.bin"));
    QVERIFY(simulator.start(4, {QStringLiteral("--fast")}, saved));
    QString output;
    QCOMPARE(runStm32flash(4, {QStringLiteral("-w"), hex, QStringLiteral("-v")}, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("Device ID    : 0x0415")), qPrintable(output));

    // A second session finds the boot loader already synchronised, as a device that was not reset.
    const QString readBack = m_dir.filePath(QStringLiteral("back.bin"));
    const QString range = QStringLiteral("0x%1:%2").arg(start, 0, 16).arg(data.size());
    QCOMPARE(runStm32flash(4, {QStringLiteral("-r"), readBack, QStringLiteral("-S"), range}, &output), 0);
    QCOMPARE(readAll(readBack), data);

    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
    QByteArray expected(1024 * 1024, char(0xFF));
    expected.replace(int(start - 0x08000000), data.size(), data);
    QVERIFY(readAll(saved) == expected);
}

int main(int argc, char** argv) { return runTestClasses<Stm32flashPeerTest>(argc, argv); }

#include "Stm32flashPeerTest.moc"
