/*
 * Loads hex files through LoadHexFile and checks the four things a load leaves behind: the log,
 * LoadStatus, ImageEnd and the bytes in HexImage. The image is a global whose offset 0 stands for
 * address 0x08000000, with 0xFF wherever no record wrote. LoadHexFile returns true for a readable
 * file even if its contents are bad; LoadStatus tells the difference, with 1 for a good file. The
 * inputs are records built here, small fixture files, files compared with objcopy's output, and
 * random bytes.
 */
#include "CoreTests.h"
#include "FlashTesting.h"
#include "HexLoader.h"
#include "RecordedLog.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

namespace {

const QByteArray End = ":00000001FF";
const QByteArray Data4 = QByteArray::fromHex("01020304");

// One record with a correct checksum, without a line end.
QByteArray record(int type, int address, const QByteArray& data)
{
    // Byte count, address with the high byte first, type and data, then the checksum that brings
    // the sum of all bytes to 0 modulo 256. Data4 at address 0 sums to 0x0E, so its checksum is
    // 0xF2 and the record reads :0400000001020304F2.
    QByteArray body;
    body += char(data.size());
    body += char(address >> 8);
    body += char(address);
    body += char(type);
    body += data;
    quint8 sum = 0;
    for (char c : body)
        sum += quint8(c);
    body += char(quint8(0x100 - sum));
    return ':' + body.toHex().toUpper();
}

// An extended linear address record. The value is padded to four digits so that it always makes
// two bytes: 0x0800 would otherwise give the three digits 800.
QByteArray upper(int value) { return record(4, 0, QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0'))); }

QByteArray lines(const QList<QByteArray>& records) { return records.join("\r\n") + "\r\n"; }

QByteArray sixteen(int first)
{
    QByteArray bytes;
    for (int i = 0; i < 16; ++i)
        bytes += char(first + i);
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    writeAll(path, text);
    return path;
}

QByteArray image(int offset, int size) { return QByteArray(reinterpret_cast<const char*>(HexImage) + offset, size); }

bool allErased(int from, int to)
{
    // Covers from up to but not including to, so an image's end can be passed as the start of the
    // erased part.
    return std::all_of(HexImage + from, HexImage + to, [](uint8_t b) { return b == 0xFF; });
}

QStringList notValid(const QString& reason) { return {QStringLiteral("!! File Not valid !!"), reason}; }

const QString NoEnd = QStringLiteral("the file ends before its end record (:00000001FF)");

QStringList valid(int records, const char* end, int pages)
{
    // The count is of records up to and including the end record, not of text lines. Pages are
    // 2048 bytes, with a part of one counted whole.
    return {QStringLiteral("Read %1 lines, Last adress 0x%2.").arg(records).arg(QLatin1String(end)),
            QStringLiteral("Number 2k page's = %1").arg(pages)};
}

} // namespace

void HexLoaderTest::initTestCase() { QVERIFY(m_dir.isValid()); }

void HexLoaderTest::load_decodesAndReports_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<uint>("status");
    QTest::addColumn<int>("imageEnd");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<int>("probeOffset");
    QTest::addColumn<QByteArray>("probe");
    const QByteArray erased(4, char(0xFF));
    const QByteArray data = record(0, 0, Data4);

    QTest::newRow("end record only: no page to erase") << End << 1u << 0 << valid(1, "08000000", 0) << 0 << erased;
    // Text outside records is skipped and not counted: two records are reported from a file of
    // more lines.
    QTest::newRow("blank lines, LF and CR LF, text between records")
        << "\n\r\n" + data + "\nnot a record\r\n\r\n" + End << 1u << 4 << valid(2, "08000004", 1) << 0 << Data4;
    QTest::newRow("no end record") << lines({data}) << 17u << 4 << notValid("line 1: " + NoEnd) << 0 << Data4;
    QTest::newRow("empty file") << QByteArray() << 17u << 0 << notValid("line 1: " + NoEnd) << 0 << erased;
    // The blank first line counts for the line number in the report, unlike in the count of
    // records.
    QTest::newRow("file cut inside a record, on its second line")
        << "\r\n" + data.left(15) << 17u << 4 << notValid("line 2: " + NoEnd) << 0 << QByteArray::fromHex("01020333");
    QTest::newRow("records after the end record") << lines({End, data}) << 1u << 0 << valid(1, "08000000", 0) << 0 << erased;
    QTest::newRow("upper address 0x0800") << lines({upper(0x0800), record(0, 0x10, Data4), End}) << 1u << 0x14
                                          << valid(3, "08000014", 1) << 0x10 << Data4;
    // Upper addresses 0x0000 and 0x0800 lead to the same place in the image, so files linked at
    // either address load alike.
    QTest::newRow("upper address 0x0000") << lines({upper(0x0000), record(0, 0x10, Data4), End}) << 1u << 0x14
                                          << valid(3, "08000014", 1) << 0x10 << Data4;
    // Each step of the upper address is 0x10000 bytes, so offset 0x10 lands at 0x10010. The end
    // 0x10014 is 20 bytes past 32 full pages, which makes 33.
    QTest::newRow("upper address 0x0801") << lines({upper(0x0801), record(0, 0x10, Data4), End}) << 1u << 0x10014
                                          << valid(3, "08010014", 33) << 0x10010 << Data4;
    QTest::newRow("record at 0x081F0000 lies beyond the image")
        << lines({upper(0x081F), data, End}) << 16u << 0
        << notValid("line 2: address 0x081F0000 lies beyond the flash, which ends at 0x081EFFFF") << 0 << erased;
    // The last 16 bytes of the flash: 0x1F0000 bytes make exactly 992 pages.
    QTest::newRow("16 bytes at 0x081EFFF0 end the image at 0x1F0000")
        << lines({upper(0x081E), record(0, 0xFFF0, sixteen(1)), End}) << 1u << 0x1F0000 << valid(3, "081F0000", 992)
        << 0x1EFFFC << sixteen(13).left(4);
    QTest::newRow("end 0x5000 spans ten pages")
        << lines({record(0, 0x4FF0, sixteen(0)), End}) << 1u << 0x5000 << valid(2, "08005000", 10) << 0x4FF0 << sixteen(0).left(4);
    QTest::newRow("end 0x5001 spans eleven pages")
        << lines({record(0, 0x4FF1, sixteen(0)), End}) << 1u << 0x5001 << valid(2, "08005001", 11) << 0x4FF1 << sixteen(0).left(4);
    QTest::newRow("end 0x4F80 spans ten pages")
        << lines({record(0, 0x4F70, sixteen(0)), End}) << 1u << 0x4F80 << valid(2, "08004F80", 10) << 0x4F70 << sixteen(0).left(4);
    QTest::newRow("end 0x07FF spans one page")
        << lines({record(0, 0x07EF, sixteen(0)), End}) << 1u << 0x07FF << valid(2, "080007FF", 1) << 0x07EF << sixteen(0).left(4);
    // The end follows the highest address written, not the last record read. The probe at offset 2
    // sees the first record's last two bytes and then the untouched gap.
    QTest::newRow("records out of order, gap reads 0xFF")
        << lines({record(0, 0x0100, Data4), data, End}) << 1u << 0x0104 << valid(3, "08000104", 1) << 0x0002
        << QByteArray::fromHex("0304FFFF");
    // Records of types 2, 3 and 5 count towards the five records read but put nothing in the
    // image.
    QTest::newRow("segment 0x0000 and start address records are skipped")
        << lines({record(2, 0, QByteArray::fromHex("0000")), record(3, 0, Data4), record(5, 0, Data4), data, End})
        << 1u << 4 << valid(5, "08000004", 1) << 0 << Data4;
    // With a correct checksum this address would be refused as outside the flash. The checksum is
    // judged first, so the report names that. The right one is 0xDA, and changing its last digit
    // to 0 gives 0xD0.
    QByteArray spoiled = upper(0x2000);
    spoiled[spoiled.size() - 1] = spoiled.endsWith('0') ? '1' : '0';
    QTest::newRow("upper address with a wrong checksum: the checksum is named")
        << lines({spoiled, End}) << 255u << 0 << notValid("line 1: checksum is 0xD0, the record needs 0xDA") << 0 << erased;

    // The digit is reported, yet the record is still decoded and stored. A letter counts from 'A'
    // as 10, so 'a' is 0x61 - 0x41 + 10 = 42, and "0a" becomes 0x2A.
    QTest::newRow("lower-case digits are no hex digits")
        << lines({":040000000a0b0c0dce", End}) << 18u << 4 << notValid("line 1: 'a' is not a hex digit (0-9, A-F)") << 0
        << QByteArray::fromHex("2A2B2C2D");
    QTest::newRow("a G in the third line's data")
        << lines({data, data, ":0400100001G20304E5", End}) << 18u << 0x14 << notValid("line 3: 'G' is not a hex digit (0-9, A-F)")
        << 0 << Data4;
    QTest::newRow("a blank inside a record")
        << lines({":04000000 01020304F2", End}) << 18u << 4 << notValid("line 1: the byte 0x20 is not a hex digit (0-9, A-F)")
        << 4 << erased;
    QTest::newRow("record type 0x07")
        << lines({data, record(7, 0, Data4), End}) << 19u << 4 << notValid("line 2: record type 0x07 is not one of 0x00 to 0x05")
        << 0 << Data4;
    // The spoiled end record is reported as a checksum error, not as a missing end.
    QTest::newRow("end record with a wrong checksum")
        << QByteArray(":00000001FE") << 255u << 0 << notValid("line 1: checksum is 0xFE, the record needs 0xFF") << 0 << erased;

    QList<QByteArray> nine;
    for (int i = 0; i < 9; ++i)
        nine << record(0, 16 * i, sixteen(16 * i));
    // Data is stored as it is read, before the checksum at the record's end can be judged. So the
    // image end is 0xA0, and the probe at 0x8E sees two bytes of the ninth record and two of the
    // bad tenth.
    QByteArray tenth = record(0, 0x90, sixteen(0x90));
    const QString needed = QString::fromLatin1(tenth.right(2));
    tenth[tenth.size() - 1] = tenth.endsWith('0') ? '1' : '0';
    const QString reason = QStringLiteral("line 10: checksum is 0x%1, the record needs 0x%2").arg(QString::fromLatin1(tenth.right(2)), needed);
    QTest::newRow("bad checksum in the tenth record, its data already stored")
        << lines(nine + QList<QByteArray>{tenth, End}) << 255u << 0xA0 << notValid(reason) << 0x8E
        << QByteArray::fromHex("8E8F9091");
}

void HexLoaderTest::load_decodesAndReports()
{
    QFETCH(QByteArray, text);
    QFETCH(uint, status);
    QFETCH(int, imageEnd);
    QFETCH(QStringList, report);
    QFETCH(int, probeOffset);
    QFETCH(QByteArray, probe);

    const QString path = writeFile(m_dir, QStringLiteral("case.hex"), text);
    RecordedLog log;
    QString error;
    // True for the invalid rows too: false is for a file that cannot be opened as a regular file.
    QVERIFY(LoadHexFile(path, log, &error));
    QCOMPARE(log.lines, QStringList{QStringLiteral("Read file ") + path} + report);
    QCOMPARE(LoadStatus, status);
    QCOMPARE(ImageEnd, imageEnd);
    QCOMPARE(image(probeOffset, probe.size()).toHex(' '), probe.toHex(' '));
}

// Files whose extended addresses lead outside the flash, and images that end on a page
// boundary or just past it, as small files under fixtures/.
void HexLoaderTest::fixtures_loadAsTheirReportSays_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<uint>("status");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<int>("probeOffset");
    QTest::addColumn<QByteArray>("probe");
    const QByteArray erased(4, char(0xFF));
    // The second number is the first shifted up by 16 bits: 0x0820 stands for 0x08200000.
    const QString notFlash = QStringLiteral("line 2: extended linear address 0x%1 (0x%2) lies outside the flash, "
                                            "which only 0x0000 and 0x0800 to 0x081F reach");
    QTest::newRow("RAM at 0x20000000") << "ram-0x2000.hex" << 20u << notValid(notFlash.arg("2000", "20000000")) << 0 << Data4;
    // Only the address's low byte counted: this data landed at 0x08000100.
    QTest::newRow("0x09000000") << "upper-0x0900.hex" << 20u << notValid(notFlash.arg("0900", "09000000")) << 0x100 << erased;
    QTest::newRow("0x0820, just past the flash") << "upper-0x0820.hex" << 20u << notValid(notFlash.arg("0820", "08200000"))
                                                 << 0 << Data4;
    QTest::newRow("0x07FF, just below it") << "upper-0x07FF.hex" << 20u << notValid(notFlash.arg("07FF", "07FF0000")) << 0 << Data4;
    // Accepted because no data follows. A data record at 0x081F0000 is refused, as a row of
    // load_decodesAndReports shows.
    QTest::newRow("0x081F itself is the flash's") << "upper-0x081F-alone.hex" << 1u << valid(2, "08000000", 0) << 0 << erased;
    QTest::newRow("segment 0x1000")
        << "segment-0x1000.hex" << 20u
        << notValid("line 2: extended segment address 0x1000 is not 0x0000: segment addresses do not reach the flash") << 0 << Data4;
    QTest::newRow("segment 0x0000 changes nothing") << "segment-0x0000.hex" << 1u << valid(3, "08000004", 1) << 0 << Data4;
    QTest::newRow("end on a page boundary: one page") << "end-on-a-page-boundary.hex" << 1u << valid(3, "08000800", 1) << 0x07FC
                                                      << QByteArray::fromHex("0C0D0E0F");
    QTest::newRow("one byte past it: two pages") << "end-one-past-a-page.hex" << 1u << valid(3, "08000801", 2) << 0x07FD
                                                 << QByteArray::fromHex("0C0D0E0F");
}

void HexLoaderTest::fixtures_loadAsTheirReportSays()
{
    QFETCH(QString, fixture);
    QFETCH(uint, status);
    QFETCH(QStringList, report);
    QFETCH(int, probeOffset);
    QFETCH(QByteArray, probe);
    const QString path = QStringLiteral(VENTROVA_TEST_SOURCE_DIR "/core/fixtures/") + fixture;
    RecordedLog log;
    QString error;
    // The end of the image is not compared by itself here; for valid files the address in the
    // report carries it.
    QVERIFY2(LoadHexFile(path, log, &error), qPrintable(error));
    QCOMPARE(log.lines, QStringList{QStringLiteral("Read file ") + path} + report);
    QCOMPARE(LoadStatus, status);
    QCOMPARE(image(probeOffset, probe.size()).toHex(' '), probe.toHex(' '));
}

void HexLoaderTest::unopenableFile_leavesTheImageEmptyAndTheLogUntouched_data()
{
    QTest::addColumn<QString>("name"); // in the test folder unless absolute
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "missing.hex" << "No such file or directory";
    QTest::newRow("folder") << "folder.hex" << "Not a regular file";
    QTest::newRow("FIFO: the open would wait for a writer") << "fifo.hex" << "Not a regular file";
    QTest::newRow("endless device") << "/dev/zero" << "Not a regular file";
    // The check must look at what the link leads to: reading the device behind it would never come
    // to an end.
    QTest::newRow("link to an endless device") << "zero.hex" << "Not a regular file";
}

void HexLoaderTest::unopenableFile_leavesTheImageEmptyAndTheLogUntouched()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QDir dir(m_dir.path());
    // The folder is shared by the rows, so these are made only if absent. Nothing may ever create
    // missing.hex, or its row would lose its meaning.
    if (name == QStringLiteral("folder.hex") && !dir.exists(name))
        QVERIFY(dir.mkdir(name));
    if (name == QStringLiteral("fifo.hex") && !dir.exists(name))
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath(name)).constData(), 0600), 0);
    if (name == QStringLiteral("zero.hex") && !dir.exists(name))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(name)));

    RecordedLog log;
    QString error;
    // A good load first, so that the image holds something: otherwise the empty image checked
    // below would not show that the failed load cleared it.
    QVERIFY(LoadHexFile(writeFile(m_dir, QStringLiteral("good.hex"), lines({record(0, 0, Data4), End})), log, &error));
    QCOMPARE(ImageEnd, 4);

    // The good load has written its lines here; the failed one must add none.
    log.lines.clear();
    // filePath returns an absolute name such as /dev/zero unchanged, so that row does not look in
    // the test folder.
    QVERIFY(!LoadHexFile(dir.filePath(name), log, &error));
    QCOMPARE(error, reason);
    QVERIFY(log.lines.isEmpty());
    QCOMPARE(ImageEnd, 0);
    QVERIFY(allErased(0, HexImageSize));
}

void HexLoaderTest::validFiles_decodeAsObjcopyDecodesThem_data()
{
    QTest::addColumn<QList<uint>>("addresses");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("one block over many read chunks") << QList<uint>{0x08000000} << QList<int>{5000};
    // The second block starts 128 bytes below a 64 KiB boundary and is 400 long, so its records
    // need a new upper address halfway.
    QTest::newRow("gaps and a 64 KiB boundary") << QList<uint>{0x08000000, 0x0800FF80, 0x08023455}
                                                << QList<int>{300, 400, 1000};
    // From offset 0x2FF00 to 0x41070, across 0x30000 and 0x40000.
    QTest::newRow("high block across two 64 KiB boundaries") << QList<uint>{0x0802FF00} << QList<int>{70000};
    QTest::newRow("blocks in falling order") << QList<uint>{0x08004000, 0x08000101} << QList<int>{256, 77};
}

void HexLoaderTest::validFiles_decodeAsObjcopyDecodesThem()
{
    QFETCH(QList<uint>, addresses);
    QFETCH(QList<int>, sizes);
    QList<flashtesting::Chunk> chunks;
    for (int i = 0; i < addresses.size(); ++i)
        chunks.append({addresses[i], flashtesting::randomBytes(sizes[i], addresses[i])});
    const QString path = m_dir.filePath(QStringLiteral("objcopy.hex"));
    QVERIFY(flashtesting::writeHex(path, chunks));
    const QByteArray reference = flashtesting::objcopyBinary(path);
    QVERIFY(!reference.isEmpty());

    RecordedLog log;
    QString error;
    QVERIFY(LoadHexFile(path, log, &error));
    QCOMPARE(LoadStatus, 1u);
    // The reference starts at the lowest address of the file, not at 0x08000000, so it is compared
    // from that offset on. Its gaps must hold 0xFF to match the image.
    const int first = int(*std::min_element(addresses.begin(), addresses.end()) - 0x08000000);
    QCOMPARE(ImageEnd, first + int(reference.size()));
    QVERIFY(image(first, int(reference.size())) == reference);
    QVERIFY(allErased(0, first));
    // Together with the check before it, this covers the whole image: nothing may be written
    // outside the range objcopy gives.
    QVERIFY(allErased(ImageEnd, HexImageSize));
}

// A byte count of two 0x7F characters is 1224: the record runs past the limit but
// stays inside the image.
void HexLoaderTest::malformedDigits_nearTheLimit_stayInsideTheImage()
{
    // The literal is split after the second 7F because a hex escape would otherwise take the F
    // digits that follow as its own. The record starts at offset 0x1EFFFF, the last byte of the
    // flash, so its start is still accepted.
    const QByteArray text = lines({upper(0x081E), ":\x7F\x7F" "FFFF00" + QByteArray(2 * 1224, '0') + "00", End});
    RecordedLog log;
    QString error;
    QVERIFY(LoadHexFile(writeFile(m_dir, QStringLiteral("wide.hex"), text), log, &error));
    QCOMPARE(LoadStatus, LoadBadDigit);
    // 0x1EFFFF + 1224 = 0x1F04C7. The next two checks pin the edge: the last data byte is 0, the
    // byte after it untouched.
    QCOMPARE(ImageEnd, 0x1F04C7);
    QCOMPARE(HexImage[0x1F04C6], 0);
    QCOMPARE(HexImage[0x1F04C7], 0xFF);
}

// Run under the address sanitizer: any byte stream must stay inside the image and the buffer.
void HexLoaderTest::randomBytes_neverReachOutsideTheImage()
{
    // A fixed seed gives the same 200 texts in every run, so a failure can be repeated.
    QRandomGenerator random(2024);
    const QByteArray alphabet = ":0123456789ABCDEFabcdef\r\n\x7F\x80\xFF";
    for (int run = 0; run < 200; ++run) {
        // Starts with a valid upper address record, so that runs begin from differing places, most
        // of them outside the flash.
        QByteArray text = upper(int(random.bounded(0x10000)));
        const int size = int(random.bounded(3000));
        // One byte in four is wholly random, the rest come from characters a hex file uses and a
        // few that are near misses. Bytes drawn evenly would seldom form the start of a record.
        for (int i = 0; i < size; ++i)
            text += random.bounded(4) == 0 ? char(random.bounded(256)) : alphabet[random.bounded(alphabet.size())];
        RecordedLog log;
        QString error;
        QVERIFY(LoadHexFile(writeFile(m_dir, QStringLiteral("random.hex"), text), log, &error));
        // The upper bound is the end reached by the wide record in the test above.
        QVERIFY2(ImageEnd >= 0 && ImageEnd <= 0x1F04C7, qPrintable(QString::number(ImageEnd, 16)));
        // Whatever the bytes, the load must end with one of the known results: 1 for a good file,
        // the others for the errors the rows above provoke.
        QVERIFY(QList<uint>({1, 16, 17, 18, 19, 20, 255}).contains(LoadStatus));
    }
}
