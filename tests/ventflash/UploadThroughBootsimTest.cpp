// ventflash's window uploads through bootsim on a real pseudo-terminal.
#include "FlashTesting.h"
#include "TestMain.h"
#include "WindowUpload.h"

#include <QFile>
#include <QTemporaryDir>

using namespace flashtesting;

// The class is declared in a .cpp file, so the moc output included at the end is needed for it to
// link.
class UploadThroughBootsimTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void upload_leavesTheFileInFlash_gapsErased();
    void nackOnTheSecondBlock_endsWithTheTimeOut();

private:
    QString settings() const { return m_dir.filePath(QStringLiteral("default.ini")); }
    QTemporaryDir m_dir;
};

void UploadThroughBootsimTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before a window is made, so that Qt's standard config location falls inside the
    // temporary directory and not in the user's own.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
}

void UploadThroughBootsimTest::upload_leavesTheFileInFlash_gapsErased()
{
    const QString hex = m_dir.filePath(QStringLiteral("gaps.hex"));
    // The second segment ends at 0xC10 + 700 = 3788, past 14 blocks of 256 bytes (3584) and inside
    // the fifteenth (3840): hence the last two write lines below. It also reaches into the second
    // 2048-byte page, hence the erase of 2 pages.
    QVERIFY(writeHex(hex, {{0x08000000, randomBytes(1500, 1)}, {0x08000C10, randomBytes(700, 2)}}));
    const QByteArray decoded = objcopyBinary(hex);

    BootSimulator simulator;
    const QString saved = m_dir.filePath(QStringLiteral("flash.bin"));
    QVERIFY(simulator.start(3, {QStringLiteral("--fast")}, saved));
    const QStringList log = uploadThroughWindow(3, hex, settings());
    QCOMPARE(log.mid(log.size() - 4),
             QStringList({"Write done adres:3584", "Write done adres:3840", "", "PROGRAMMING READY "}));
    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
    QVERIFY(simulator.output().contains(QStringLiteral("Extended Erase of 2 pages")));

    QFile flash(saved);
    QVERIFY(flash.open(QIODevice::ReadOnly));
    // A megabyte of 0xFF with the decoded file laid over its start: comparing all of it also
    // catches a byte written past the file's end.
    QByteArray expected(1024 * 1024, char(0xFF));
    expected.replace(0, decoded.size(), decoded);
    QVERIFY(flash.readAll() == expected);
}

void UploadThroughBootsimTest::nackOnTheSecondBlock_endsWithTheTimeOut()
{
    const QString hex = m_dir.filePath(QStringLiteral("small.hex"));
    // 600 bytes take three blocks, so the second one is neither the first nor the last.
    QVERIFY(writeHex(hex, {{0x08000000, randomBytes(600, 3)}}));
    BootSimulator simulator;
    QVERIFY(simulator.start(5, {QStringLiteral("--fast"), QStringLiteral("--nack"), QStringLiteral("data@2")}));
    const QStringList log = uploadThroughWindow(5, hex, settings());
    QCOMPARE(log.mid(log.size() - 4), QStringList({"Write done adres:256", "Write adres, waiting on ack: 256",
                                                   "Write data, waiting on ack..", "!! Time out, no respons. !!"}));
}

int main(int argc, char** argv) { return runTestClasses<UploadThroughBootsimTest>(argc, argv); }

#include "UploadThroughBootsimTest.moc"
