// stm32flash, a widely used flasher, writes, verifies and reads back through bootsim:
// that is how we know the simulator speaks the boot loader protocol faithfully.
#include "FlashTesting.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace flashtesting;

class Stm32flashPeerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void stm32flash_writesVerifiesAndReadsBackAHexFile();
    void stm32flashRead_matchesTheSavedFlash_readProtectionRefusesIt_data();
    void stm32flashRead_matchesTheSavedFlash_readProtectionRefusesIt();

private:
    QTemporaryDir m_dir;
};

void Stm32flashPeerTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    pointFreePortsAtNothing();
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

void Stm32flashPeerTest::stm32flashRead_matchesTheSavedFlash_readProtectionRefusesIt_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("bytes"); // read from 0x08000000
    QTest::addColumn<bool>("readable");
    QTest::newRow("128 KiB, not paced") << QStringList{"--fast"} << 19200 << 128 * 1024 << true;
    QTest::newRow("4 KiB paced at the host's 115200 baud") << QStringList() << 115200 << 4096 << true;
    QTest::newRow("read protection: refused")
        << QStringList{"--fast", "--read-protected"} << 19200 << 4096 << false;
}

// stm32flash's Read Memory of the flash, compared with the image that bootsim saves of
// the same flash: a written range, the erased flash around it and a corrupted byte.
void Stm32flashPeerTest::stm32flashRead_matchesTheSavedFlash_readProtectionRefusesIt()
{
    QFETCH(QStringList, options);
    QFETCH(int, baud);
    QFETCH(int, bytes);
    QFETCH(bool, readable);
    const QString hex = m_dir.filePath(QStringLiteral("read.hex"));
    QVERIFY(writeHex(hex, {{0x08000300, randomBytes(2000, 9)}}));
    BootSimulator simulator;
    const QString saved = m_dir.filePath(QStringLiteral("read-saved.bin"));
    QVERIFY(simulator.start(6, options + QStringList{"--corrupt", "0x08000400"}, saved));
    QString output;
    QCOMPARE(runStm32flash(6, {QStringLiteral("-w"), hex}, &output, baud), 0);

    const QString readBack = m_dir.filePath(QStringLiteral("read-back.bin"));
    QFile::remove(readBack);
    const QString range = QStringLiteral("0x08000000:%1").arg(bytes);
    const int exitCode = runStm32flash(6, {QStringLiteral("-r"), readBack, QStringLiteral("-S"), range}, &output, baud);
    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
    if (!readable) {
        QVERIFY2(exitCode != 0, qPrintable(output));
        QVERIFY(simulator.output().contains(QStringLiteral("NACK: Read Memory under read protection")));
        return;
    }
    QVERIFY2(exitCode == 0, qPrintable(output.right(400)));
    const QByteArray flash = readAll(saved);
    QCOMPARE(flash.size(), 1024 * 1024);
    QCOMPARE(quint8(flash[0x400]), quint8(objcopyBinary(hex)[0x100] ^ 0x01));
    QVERIFY(readAll(readBack) == flash.left(bytes));
    if (baud != 19200)
        QVERIFY2(simulator.output().contains(QStringLiteral("line at %1 baud").arg(baud)), qPrintable(simulator.output()));
}

int main(int argc, char** argv) { return runTestClasses<Stm32flashPeerTest>(argc, argv); }

#include "Stm32flashPeerTest.moc"
