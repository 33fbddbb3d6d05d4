// ventflash's window uploads through bootsim on a real pseudo-terminal.
#include "FlashTesting.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "WindowUpload.h"

#include "ComPort.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <unistd.h>

using namespace flashtesting;

// Runs whole uploads from ventflash's window to a simulated boot loader and judges them by what
// the window shows, what the simulator reports and what the flash holds afterwards. Each upload
// test has a port number of its own, and a test that reads the simulator's report or saved flash
// stops the simulator first. The hex files and flash images share one temporary folder, so a new
// test needs file names that no other test writes.
class UploadThroughBootsimTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void upload_leavesTheFileInFlash_gapsErased_progressEndsFull();
    void largeImage_erasesWithinItsBudget_data();
    void largeImage_erasesWithinItsBudget();
    void image64k_leavesThePageAfterItAsItWas();
    void nackOnTheSecondBlock_endsTheUploadAsRefused();
    void readBack_findsTheCorruptByte_orRefusal_data();
    void readBack_findsTheCorruptByte_orRefusal();
    void at115200_bootsimPacesTheLineAtTheChosenRate();
    void pseudoTerminalOfAnotherUser_showsClosedWithWhy();

private:
    // Each window gets this one path inside the temporary folder, so the tests do not depend on a
    // settings file the user already has.
    QString settings() const { return m_dir.filePath(QStringLiteral("default.ini")); }
    QTemporaryDir m_dir;
};

void UploadThroughBootsimTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to be set before the first window exists: Qt looks up the user's configuration folder
    // through this variable, and here it leads into the temporary folder.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    pointFreePortsAtNothing();
}

void UploadThroughBootsimTest::upload_leavesTheFileInFlash_gapsErased_progressEndsFull()
{
    const QString hex = m_dir.filePath(QStringLiteral("gaps.hex"));
    // The first range ends at offset 0x5DC and the second runs from 0xC10 to 0xECC, so 1588 bytes
    // between them belong to no record. The image is 0xECC = 3788 bytes long: fifteen blocks of
    // 256 bytes and two pages of 2 KiB.
    QVERIFY(writeHex(hex, {{0x08000000, randomBytes(1500, 1)}, {0x08000C10, randomBytes(700, 2)}}));
    const QByteArray decoded = objcopyBinary(hex);

    BootSimulator simulator;
    const QString saved = m_dir.filePath(QStringLiteral("flash.bin"));
    QVERIFY(simulator.start(3, {QStringLiteral("--fast")}, saved));
    const WindowUpload upload = uploadThroughWindow(3, hex, settings());
    const QStringList& log = upload.log;
    // Fifteen blocks make 15 * 256 = 3840 = 0xF00 bytes, so both counters end on the block
    // boundary past the data and not at 0xECC.
    QCOMPARE(log.mid(log.size() - 4),
             QStringList({"Write done adres:3840", "Verify done adres:0x08000F00", "", "PROGRAMMING READY "}));
    QCOMPARE(upload.progressValue, upload.progressMaximum);
    // 3788 bytes are 3.7 KiB. The last digit of the seconds is left open, so a run of up to nine
    // seconds passes.
    QVERIFY2(upload.progressText.startsWith(QStringLiteral("Done: 3.7 KiB in 0:0"))
                 && upload.progressText.endsWith(QStringLiteral(", verified")),
             qPrintable(upload.progressText));
    const QString caption = QStringLiteral("Ventrova XL Uploader v2.00");
    QCOMPARE(upload.title, caption);
    // The titles seen on the way must include one with a percentage, and the caption alone must be
    // back at the end.
    QVERIFY2(upload.titles.size() >= 2 && upload.titles.first().endsWith(QStringLiteral("% – ") + caption),
             qPrintable(upload.titles.join(QLatin1Char('|'))));
    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
    QVERIFY(simulator.output().contains(QStringLiteral("Extended Erase of 2 pages")));
    // 0x08000E00 is the fifteenth and last block, so the read-back got as far as the writing did.
    QVERIFY(simulator.output().contains(QStringLiteral("Read Memory 256 bytes at 0x08000E00")));

    // Compares the full 1 MiB and not just the image, so a byte written beyond the last page shows
    // up as well.
    QByteArray expected(1024 * 1024, char(0xFF));
    expected.replace(0, decoded.size(), decoded);
    QVERIFY(readAll(saved) == expected);
}

void UploadThroughBootsimTest::largeImage_erasesWithinItsBudget_data()
{
    // The simulated device erases a page in 22 ms, so a fixed 2 s would cover only 90
    // pages. The line is not paced, to keep the test short; the flash keeps its pace
    // (with --speed, a part of it).
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("pages");
    // 256 KiB are 128 pages of 2 KiB, and 128 * 22 ms = 2.8 s. The next row has four times the
    // pages at four times the pace: 512 * 22 ms / 4 gives the same 2.8 s.
    QTest::newRow("256 KiB: 128 pages in 2.8 s") << 256 * 1024 << "1" << "Extended Erase of 128 pages";
    // The device holds 1 MiB: an image that fills it to the last byte erases every page
    // and nothing beyond.
    QTest::newRow("1 MiB, the whole flash: 512 pages in 2.8 s at 4 times the pace") << 1024 * 1024 << "4"
                                                                                    << "Extended Erase of 512 pages";
}

void UploadThroughBootsimTest::largeImage_erasesWithinItsBudget()
{
    QFETCH(int, size);
    QFETCH(QString, speed);
    QFETCH(QString, pages);
    const QString hex = m_dir.filePath(QStringLiteral("large.hex"));
    QVERIFY(writeHex(hex, {{0x08000000, randomBytes(size, 4)}}));
    BootSimulator simulator;
    const QString saved = m_dir.filePath(QStringLiteral("large.bin"));
    QVERIFY(simulator.start(7, {QStringLiteral("--fast-line"), QStringLiteral("--speed"), speed}, saved));
    const WindowUpload upload = uploadThroughWindow(7, hex, settings(), WindowShown::No);
    QCOMPARE(upload.log.last(), QStringLiteral("PROGRAMMING READY "));
    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
    // The page count is checked in the simulator's own report, because an erase of too many pages
    // would leave the image itself intact.
    QVERIFY2(simulator.output().contains(pages), qPrintable(simulator.output().left(300)));
    QVERIFY(readAll(saved).left(size) == objcopyBinary(hex));
}

// A firmware may keep its data in the page after its code: an upload of the code alone
// must neither erase that page nor write into it.
void UploadThroughBootsimTest::image64k_leavesThePageAfterItAsItWas()
{
    // 64 KiB fill exactly 32 pages, so the page to be spared starts right at 0x08010000. An image
    // ending on a page boundary is where rounding up could take one page too many.
    constexpr int Size = 64 * 1024;
    const QString before = m_dir.filePath(QStringLiteral("programmed.bin"));
    const QByteArray programmed = randomBytes(Size + 2048, 11);
    writeAll(before, programmed);
    const QString hex = m_dir.filePath(QStringLiteral("64k.hex"));
    // Another seed than the programmed content has, so old bytes left in the first 64 KiB cannot
    // pass for the new code.
    const QByteArray code = randomBytes(Size, 12);
    QVERIFY(writeHex(hex, {{0x08000000, code}}));

    BootSimulator simulator;
    const QString saved = m_dir.filePath(QStringLiteral("64k.bin"));
    QVERIFY(simulator.start(9, {QStringLiteral("--fast"), QStringLiteral("--flash"), before}, saved));
    const WindowUpload upload = uploadThroughWindow(9, hex, settings(), WindowShown::No);
    QCOMPARE(upload.log.last(), QStringLiteral("PROGRAMMING READY "));
    QVERIFY(upload.log.contains(QStringLiteral("Number 2k page's = 32")));
    // 65536 is 256 blocks of 256 bytes; one block more would have logged 65792.
    QCOMPARE(upload.log.filter(QStringLiteral("Write done adres:")).last(), QStringLiteral("Write done adres:65536"));
    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
    const QString output = simulator.output();
    QVERIFY2(output.contains(QStringLiteral("Extended Erase of 32 pages")), qPrintable(output.left(300)));
    // Neither a write nor a read may name the first address after the image.
    QVERIFY(!output.contains(QStringLiteral("at 0x08010000")));
    const QByteArray flash = readAll(saved);
    QVERIFY(flash.left(Size) == code);
    // The page after the code still holds the last 2048 bytes of what was programmed before the
    // upload.
    QVERIFY(flash.mid(Size, 2048) == programmed.mid(Size));
}

void UploadThroughBootsimTest::nackOnTheSecondBlock_endsTheUploadAsRefused()
{
    const QString hex = m_dir.filePath(QStringLiteral("small.hex"));
    QVERIFY(writeHex(hex, {{0x08000000, randomBytes(600, 3)}}));
    BootSimulator simulator;
    // 600 bytes go out as three blocks. The first is accepted and the data of the second is
    // refused, which is why the address in the log is 0x08000100.
    QVERIFY(simulator.start(5, {QStringLiteral("--fast"), QStringLiteral("--nack"), QStringLiteral("data@2")}));
    const WindowUpload upload = uploadThroughWindow(5, hex, settings());
    const QStringList& log = upload.log;
    // One block of 256 bytes is 0.25 KiB, shown as 0.3; the 600 bytes of the file are shown as
    // 0.6.
    QCOMPARE(upload.progressText, QStringLiteral("Failed at 0.3 of 0.6 KiB\nThe controller now holds an incomplete "
                                                 "program and needs a complete upload before it runs."));
    QCOMPARE(upload.title, QStringLiteral("Ventrova XL Uploader v2.00"));
    QCOMPARE(log.mid(log.size() - 4),
             QStringList({"Write done adres:256", "Write adres, waiting on ack: 0x08000100", "Write data, waiting on ack..",
                          "!! Refused by the boot loader (NACK) at the data for 0x08000100 !!"}));
}

void UploadThroughBootsimTest::readBack_findsTheCorruptByte_orRefusal_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("progressText");
    // Offset 0x123 lies in the second block, 0x100 to 0x1FF. The first block has been compared by
    // then, hence 0.3 KiB. The two placeholders are filled in by the test, which knows the random
    // data.
    QTest::newRow("one byte corrupt in the flash")
        << QStringList{"--corrupt", "0x08000123"} << "!! Verify failed at 0x08000123: flash holds 0x%1, the file 0x%2 !!"
        << "Verify failed at 0.3 of 0.6 KiB\nThe controller holds a faulty program and needs a complete upload before it runs.";
    // The refusal comes at the first read, so nothing has been compared and the label says 0.0.
    // The program may well be good, so the text differs from that of a faulty one.
    QTest::newRow("read protection refuses Read Memory")
        << QStringList{"--read-protected"}
        << "!! Refused by the boot loader (NACK) at the Read Memory command for 0x08000000, read protection? !!"
        << "Failed verifying at 0.0 of 0.6 KiB\nThe program is written but was not verified.";
}

// The flash is written and every block ACKed; only reading it back tells.
void UploadThroughBootsimTest::readBack_findsTheCorruptByte_orRefusal()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, lastLine);
    QFETCH(QString, progressText);
    const QString hex = m_dir.filePath(QStringLiteral("verify.hex"));
    const QByteArray data = randomBytes(600, 8);
    QVERIFY(writeHex(hex, {{0x08000000, data}}));
    // The row for read protection has no placeholders and is compared as it stands.
    if (lastLine.contains(QLatin1Char('%'))) {
        auto byte = [](int value) { return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')); };
        // The corrupt byte differs from the file's in its lowest bit: 0xA6 in the file would be
        // 0xA7 in the flash. The cast to quint8 keeps bytes from 0x80 up from turning negative
        // where char is signed.
        lastLine = lastLine.arg(byte(quint8(data[0x123]) ^ 0x01), byte(quint8(data[0x123])));
    }
    BootSimulator simulator;
    QVERIFY(simulator.start(8, QStringList{"--fast"} + faults));
    const WindowUpload upload = uploadThroughWindow(8, hex, settings());
    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
    QCOMPARE(upload.log.last(), lastLine);
    // 600 bytes round up to three blocks, 768 bytes, so the writing was complete before the verify
    // failed.
    QVERIFY(upload.log.contains(QStringLiteral("Write done adres:768")));
    QVERIFY(!upload.log.contains(QStringLiteral("PROGRAMMING READY ")));
    QCOMPARE(upload.progressText, progressText);
}

// Paced as a real line: the simulator follows the rate the window set on the port.
void UploadThroughBootsimTest::at115200_bootsimPacesTheLineAtTheChosenRate()
{
    const QString hex = m_dir.filePath(QStringLiteral("fast.hex"));
    QVERIFY(writeHex(hex, {{0x08000000, randomBytes(2000, 10)}}));
    BootSimulator simulator;
    const QString saved = m_dir.filePath(QStringLiteral("fast.bin"));
    // No --fast here: the pace of the line is what this test is about.
    QVERIFY(simulator.start(10, {}, saved));
    UploadChoices choices;
    choices.baud = 115200;
    const WindowUpload upload = uploadThroughWindow(10, hex, settings(), WindowShown::No, 30000, choices);
    QCOMPARE(upload.log.last(), QStringLiteral("PROGRAMMING READY "));
    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
    // The simulator names the rate it found on the line, which shows that the choice reached the
    // port and not just the window.
    QVERIFY2(simulator.output().contains(QStringLiteral("line at 115200 baud")), qPrintable(simulator.output().left(300)));
    QVERIFY(readAll(saved).left(2000) == objcopyBinary(hex));
}

// ventflash goes by ComPort's rule too: another user's pseudo-terminal where the boot
// loader's was stays "Closed", and the label says why.
void UploadThroughBootsimTest::pseudoTerminalOfAnotherUser_showsClosedWithWhy()
{
    BootSimulator simulator;
    QVERIFY(simulator.start(4, {QStringLiteral("--fast")}));
    // The resolved name is that of the pseudo-terminal itself, and the tooltip further down has to
    // name the same device.
    const QString device = QFileInfo(ComPort::devicePath(4)).canonicalFilePath();
    // Ownership is changed only when running as root, as the first condition ends the test
    // otherwise. A group of -1 tells chown to leave the group alone.
    if (::geteuid() != 0 || ::chown(QFile::encodeName(device).constData(), 4242, static_cast<gid_t>(-1)) != 0)
        QSKIP("Only root can give a pseudo-terminal to another user: run as root to see it refused.");
    TForm1 window;
    window.setSettingsPath(settings());
    window.show();
    window.findChild<QSpinBox*>(QStringLiteral("UpDownComNr"))->setValue(4);
    window.Timer1Timer(); // opens the port now rather than at the next tick
    auto* state = window.findChild<QLabel*>(QStringLiteral("LabelComState"));
    QCOMPARE(state->text(), QStringLiteral("Closed"));
    QCOMPARE(state->toolTip(), PortFailureText(PortFailure::NotOwned, device));
    QCOMPARE(state->accessibleDescription(), state->toolTip());

    // Back to the user running the test, after which the same device must be accepted.
    QCOMPARE(::chown(QFile::encodeName(device).constData(), ::geteuid(), static_cast<gid_t>(-1)), 0);
    // Going to 3 and back makes 4 a new choice: a spin box reports no change when it is set to the
    // value it already has.
    window.findChild<QSpinBox*>(QStringLiteral("UpDownComNr"))->setValue(3);
    window.Timer1Timer();
    window.findChild<QSpinBox*>(QStringLiteral("UpDownComNr"))->setValue(4);
    window.Timer1Timer();
    QCOMPARE(state->text(), QStringLiteral("Open"));
    QVERIFY2(simulator.stop(), qPrintable(simulator.output()));
}

int main(int argc, char** argv) { return runTestClasses<UploadThroughBootsimTest>(argc, argv); }

#include "UploadThroughBootsimTest.moc"
