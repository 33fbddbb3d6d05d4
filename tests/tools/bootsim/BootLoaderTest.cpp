/*
 * Checks the simulated boot loader without a serial line: bytes go straight into a BootLoader
 * object, and the tests compare its answers, its flash contents and the time it claims for flash
 * work. A session opens with the sync byte 0x7F; after that, successive feed() calls go on where
 * the last one stopped, so their order within a test matters. Expected answers are ACKs, NACKs and
 * data joined in protocol order. The BootLoader objects are local to the test functions, so
 * neither flash contents nor faults carry over.
 */
#include "BootFrames.h"
#include "BootLoader.h"
#include "TestMain.h"

#include <QObject>

using namespace bootsim;

namespace {

struct Fed {
    QByteArray answer;
    Duration work{0};
};

// Hands the bytes over one at a time and joins whatever each of them triggers. Several frames can
// go in one call; their answers then run together, as in ACK, ACK, ACK, data for a read.
Fed feed(BootLoader& boot, const QByteArray& bytes)
{
    Fed fed;
    for (char c : bytes) {
        const Answer answer = boot.receive(static_cast<uint8_t>(c));
        fed.answer.append(reinterpret_cast<const char*>(answer.bytes.data()), qsizetype(answer.bytes.size()));
        fed.work += answer.work;
    }
    return fed;
}

const QByteArray ack(1, char(Ack));
const QByteArray nack(1, char(Nack));

} // namespace

class BootLoaderTest : public QObject {
    Q_OBJECT
private slots:
    void beforeSync_onlyTheSyncByteIsAnswered();
    void informationCommands_answerAsTheDeviceDescribesItself();
    void malformedInput_isRefusedWithNack_andTheNextCommandWorks_data();
    void malformedInput_isRefusedWithNack_andTheNextCommandWorks();
    void writtenData_readsBack_untilThePageIsErasedAgain();
    void eraseAndWrite_takeTheFlashTimes();
    void silentFault_neverAnswers();
    void nackFault_hitsOnlyTheChosenOccurrence();
    void readProtection_refusesReadMemoryAtItsCommand_writesGoOn();
    void corruptFault_flipsOneWrittenByte_andAcksTheWrite();
    void nackFaultOption_parsesPointAndOccurrence_data();
    void nackFaultOption_parsesPointAndOccurrence();
};

void BootLoaderTest::beforeSync_onlyTheSyncByteIsAnswered()
{
    BootLoader boot;
    QCOMPARE(feed(boot, commandFrame(0x02)).answer, QByteArray());
    QCOMPARE(feed(boot, "\x7F").answer, ack);
    // One NACK for two bytes: the second 0x7F is taken as the complement of the first, which would
    // have to be 0x80.
    QCOMPARE(feed(boot, "\x7F\x7F").answer, nack); // once synced, 0x7F is a bad command
}

void BootLoaderTest::informationCommands_answerAsTheDeviceDescribesItself()
{
    BootLoader boot;
    feed(boot, "\x7F");
    // The byte after the first ACK is the count less one: 07 announces eight bytes, the version 31
    // and seven command codes.
    QCOMPARE(feed(boot, commandFrame(0x00)).answer, QByteArray::fromHex("79" "07" "31" "00010211213144" "79"));
    QCOMPARE(feed(boot, commandFrame(0x01)).answer, QByteArray::fromHex("79" "31" "0000" "79"));
    QCOMPARE(feed(boot, commandFrame(0x02)).answer, QByteArray::fromHex("79" "01" "0415" "79"));
}

void BootLoaderTest::malformedInput_isRefusedWithNack_andTheNextCommandWorks_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray erased(4, char(0xFF));
    QTest::newRow("command without its complement") << QByteArray::fromHex("0200") << nack;
    QTest::newRow("unsupported command (read protect)") << commandFrame(0x82) << nack;
    QTest::newRow("address checksum wrong") << commandFrame(0x11) + QByteArray::fromHex("0800000000") << ack + nack;
    // Four bytes below the start of the flash at 0x08000000. The next row takes the other end, the
    // first address after 1 MiB.
    QTest::newRow("address below the flash") << commandFrame(0x31) + addressFrame(0x07FFFFFC) << ack + nack;
    QTest::newRow("address past the flash") << commandFrame(0x21) + addressFrame(0x08100000) << ack + nack;
    QTest::newRow("read length without complement") << commandFrame(0x11) + addressFrame(0x08000000) + "\x0F\x0F"
                                                    << ack + ack + nack;
    // FF asks for 256 bytes and 00 is its correct complement, but only 128 bytes are left from
    // 0x080FFF80 to the end, so the range alone is at fault.
    QTest::newRow("read running past the flash") << commandFrame(0x11) + addressFrame(0x080FFF80) + QByteArray::fromHex("FF00")
                                                 << ack + ack + nack;
    // 03 announces four data bytes. The XOR over 03 AA BB CC DD is 03, not the 00 sent here.
    QTest::newRow("write checksum wrong") << commandFrame(0x31) + addressFrame(0x08000000) + QByteArray::fromHex("03AABBCCDD00")
                                          << ack + ack + nack;
    // Eight bytes from 0x080FFFFC: the address itself is valid and gets its ACK, but the last four
    // bytes would lie beyond the flash.
    QTest::newRow("write running past the flash") << writeMemoryFrames(0x080FFFFC, erased + erased) << ack + ack + nack;
    QTest::newRow("erase checksum wrong") << commandFrame(0x44) + QByteArray::fromHex("0000000001") << ack + nack;
    // Count 0000 means one page, and 0x0200 is page 512. With 2 KiB pages, 1 MiB ends at page 511.
    QTest::newRow("erase of page 512") << commandFrame(0x44) + withXor(QByteArray::fromHex("00000200")) << ack + nack;
    // The NACK is due right after the count. No checksum follows in the input, so a loader still
    // waiting for one would swallow the next command.
    QTest::newRow("erase with a reserved count") << commandFrame(0x44) + QByteArray::fromHex("FFF0") << ack + nack;
}

void BootLoaderTest::malformedInput_isRefusedWithNack_andTheNextCommandWorks()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, answer);
    BootLoader boot;
    feed(boot, "\x7F");
    QCOMPARE(feed(boot, input).answer.toHex(' '), answer.toHex(' '));
    // Shows that the refusal left the loader waiting for a command, with no bytes of the bad input
    // still pending.
    QCOMPARE(feed(boot, commandFrame(0x02)).answer.toHex(' '), QByteArray("79 01 04 15 79"));
    QVERIFY(std::all_of(boot.flash().begin(), boot.flash().end(), [](uint8_t b) { return b == 0xFF; }));
}

void BootLoaderTest::writtenData_readsBack_untilThePageIsErasedAgain()
{
    BootLoader boot;
    feed(boot, "\x7F");
    const QByteArray data = QByteArray::fromHex("0102030405060708");
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000804, data)).answer, ack + ack + ack);
    // 0B asks for twelve bytes from 0x08000800: four still erased ones, then the eight just
    // written at 0x08000804.
    QCOMPARE(feed(boot, commandFrame(0x11) + addressFrame(0x08000800) + "\x0B\xF4").answer,
             ack + ack + ack + QByteArray(4, char(0xFF)) + data);
    // Programmed flash takes no other data until erased; page 1 holds 0x08000800.
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000804, QByteArray(8, 0))).answer, ack + ack + nack);
    QCOMPARE(feed(boot, commandFrame(0x44) + withXor(QByteArray::fromHex("00000001"))).answer, ack + ack);
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000804, QByteArray(8, 0))).answer, ack + ack + ack);
    // Mass erase: count 0xFFFF and its XOR.
    QCOMPARE(feed(boot, commandFrame(0x44) + QByteArray::fromHex("FFFF00")).answer, ack + ack);
    QCOMPARE(boot.flash()[0x804], 0xFF);
}

void BootLoaderTest::eraseAndWrite_takeTheFlashTimes()
{
    BootLoader boot;
    feed(boot, "\x7F");
    // Count 0002 means three pages, here 0, 1 and 2, hence three page erase times.
    const Fed erase = feed(boot, commandFrame(0x44) + withXor(QByteArray::fromHex("0002000000010002")));
    QCOMPARE(erase.work, 3 * PageEraseTime);
    // 256 bytes are programmed as 32 double words of eight bytes. The exact comparison also means
    // that the command and address frames add no work.
    const Fed write = feed(boot, writeMemoryFrames(0x08000000, QByteArray(256, 0x55)));
    QCOMPARE(write.work, 32 * DoubleWordTime);
}

void BootLoaderTest::silentFault_neverAnswers()
{
    Faults faults;
    faults.silent = true;
    BootLoader boot(faults);
    QCOMPARE(feed(boot, QByteArray("\x7F") + commandFrame(0x02)).answer, QByteArray());
}

void BootLoaderTest::nackFaultOption_parsesPointAndOccurrence_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("occurrence");
    QTest::newRow("point alone") << "erase" << true << int(AckPoint::Erase) << 1;
    QTest::newRow("with occurrence") << "data@3" << true << int(AckPoint::Data) << 3;
    // For rejected text the fault settings must read as no fault point and occurrence 1, not as a
    // half-parsed option.
    QTest::newRow("unknown point") << "page" << false << int(AckPoint::None) << 1;
    QTest::newRow("occurrence 0") << "sync@0" << false << int(AckPoint::None) << 1;
    QTest::newRow("trailing text") << "sync@2x" << false << int(AckPoint::None) << 1;
}

void BootLoaderTest::nackFaultOption_parsesPointAndOccurrence()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, point);
    QFETCH(int, occurrence);
    Faults faults;
    QCOMPARE(parseNackFault(text.toStdString(), faults), valid);
    QCOMPARE(int(faults.nackAt), point);
    QCOMPARE(faults.nackOccurrence, occurrence);
}

void BootLoaderTest::nackFault_hitsOnlyTheChosenOccurrence()
{
    Faults faults;
    QVERIFY(parseNackFault("data@2", faults));
    BootLoader boot(faults);
    feed(boot, "\x7F");
    const QByteArray block(256, 0x11);
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000000, block)).answer, ack + ack + ack);
    // The first block used up occurrence 1, so this data frame is the one refused; its command and
    // address still get their ACKs. The repeat below is occurrence 3 and passes.
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000100, block)).answer, ack + ack + nack);
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000100, block)).answer, ack + ack + ack);
    QCOMPARE(boot.flash()[0x100], 0x11);
}

void BootLoaderTest::readProtection_refusesReadMemoryAtItsCommand_writesGoOn()
{
    Faults faults;
    faults.readProtected = true;
    BootLoader boot(faults);
    feed(boot, "\x7F");
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000000, QByteArray(4, 0x22))).answer, ack + ack + ack);
    // NACK at once, and the next byte is taken as a new command again.
    QCOMPARE(feed(boot, commandFrame(0x11)).answer, nack);
    QCOMPARE(feed(boot, commandFrame(0x02)).answer, QByteArray::fromHex("79" "010415" "79"));
}

void BootLoaderTest::corruptFault_flipsOneWrittenByte_andAcksTheWrite()
{
    Faults faults;
    // Lies in the second block written below, at offset 2, so the first block goes in unharmed.
    faults.corruptAddress = 0x08000102;
    BootLoader boot(faults);
    feed(boot, "\x7F");
    const QByteArray block(256, 0x5A);
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000000, block)).answer, ack + ack + ack);
    QCOMPARE(feed(boot, writeMemoryFrames(0x08000100, block)).answer, ack + ack + ack);
    QCOMPARE(boot.flash()[0x101], 0x5A);
    // The lowest bit is flipped: 0x5A becomes 0x5B. The read below returns the same wrong byte, so
    // a host finds the damage only by verifying.
    QCOMPARE(boot.flash()[0x102], 0x5B);
    QCOMPARE(feed(boot, commandFrame(0x11) + addressFrame(0x08000100) + "\x03\xFC").answer,
             ack + ack + ack + QByteArray::fromHex("5A5A5B5A"));
}

int main(int argc, char** argv) { return runTestClasses<BootLoaderTest>(argc, argv); }

#include "BootLoaderTest.moc"
