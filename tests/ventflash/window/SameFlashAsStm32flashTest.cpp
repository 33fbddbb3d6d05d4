// ventflash and stm32flash program the same HEX file through bootsim: the flash must
// end up the same, byte for byte, over the whole device.
#include "FlashTesting.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "WindowUpload.h"

#include <QTemporaryDir>

using namespace flashtesting;

class SameFlashAsStm32flashTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ventflash_leavesTheFlashAsStm32flashDoes();

private:
    QByteArray flashWrittenBy(bool ventflash, const QString& hex);
    QTemporaryDir m_dir;
};

void SameFlashAsStm32flashTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    pointFreePortsAtNothing();
}

QByteArray SameFlashAsStm32flashTest::flashWrittenBy(bool ventflash, const QString& hex)
{
    BootSimulator simulator;
    const QString saved = m_dir.filePath(ventflash ? QStringLiteral("ventflash.bin") : QStringLiteral("stm32flash.bin"));
    if (!simulator.start(6, {QStringLiteral("--fast")}, saved))
        return {};
    if (ventflash) {
        const QStringList log = uploadThroughWindow(6, hex, m_dir.filePath(QStringLiteral("default.ini"))).log;
        if (log.last() != QStringLiteral("PROGRAMMING READY "))
            return {};
    } else if (runStm32flash(6, {QStringLiteral("-w"), hex}) != 0) {
        return {};
    }
    if (!simulator.stop())
        return {};
    return readAll(saved);
}

void SameFlashAsStm32flashTest::ventflash_leavesTheFlashAsStm32flashDoes()
{
    // stm32flash 0.7 packs the data of a HEX file with gaps together, so the file is one block.
    const QString hex = m_dir.filePath(QStringLiteral("firmware.hex"));
    QVERIFY(writeHex(hex, {{0x08000000, randomBytes(5 * 1024 + 100, 11)}}));
    const QByteArray reference = flashWrittenBy(false, hex);
    QCOMPARE(reference.size(), 1024 * 1024);
    const QByteArray uploaded = flashWrittenBy(true, hex);
    QCOMPARE(uploaded.size(), reference.size());
    QVERIFY(uploaded == reference);
    QVERIFY(reference.left(5 * 1024 + 100) == objcopyBinary(hex));
}

int main(int argc, char** argv) { return runTestClasses<SameFlashAsStm32flashTest>(argc, argv); }

#include "SameFlashAsStm32flashTest.moc"
