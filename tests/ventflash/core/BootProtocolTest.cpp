/*
 * Plays the boot loader's side of an upload on a fake serial line and checks the frames the host
 * sends, the log it keeps and the way the upload ends. Exchange drives the host: step moves a
 * clock by 10 ms, an injected reply brings a step of its own, and answer pairs each transmission
 * with one reply. The exchange's state, the image and VerifyAfterWrite are globals, so init sets
 * them before each test and data row. StartUpload is given the clock but no line, so a test must
 * step once before the sync byte shows.
 */
#include "BootFrames.h"
#include "BootProtocol.h"
#include "CoreTests.h"
#include "FakeSerialLine.h"
#include "HexLoader.h"
#include "RecordedLog.h"

#include <QTest>
#include <cstring>

namespace {

// The received log writes these bytes in decimal: the ACK shows as "kar = 121", the NACK below as
// "kar = 31".
const QByteArray Ack(1, char(0x79));
const QByteArray Nack(1, char(0x1F));
const QString TimeOut = QStringLiteral("!! Time out, no respons. !!");

// The exchange as the window runs it, on a clock of its own: a step at every 10 ms
// tick, and one after every piece of received bytes, which takes no time.
struct Exchange {
    Exchange()
    {
        line.setPortNumber(1);
        line.open();
        // The bytes are stored first and served second, so the step finds the reply already there
        // and the host's next frame is on the line when inject returns.
        QObject::connect(&line, &SerialLine::dataReceived, [this](const QByteArray& bytes) {
            ReceiveBootBytes(bytes, received);
            serve();
        });
    }

    // A tick of the window's timer.
    void step()
    {
        nowMs += 10;
        serve();
    }
    // A step at the present clock time. Received bytes come through here without moving nowMs, so
    // only ticks use up a time-out.
    void serve()
    {
        StepBootExchange(line, action, nowMs);
        ++steps;
    }

    bool idle() const { return !UploadRunning(); }

    // Steps until the host has sent something, then answers it with `reply`; `count` times.
    void answer(int count, const QByteArray& reply = Ack)
    {
        // A round that finds nothing written makes a tick instead, so a quiet host is pushed on
        // until it sends or the 100000 steps are used up. QVERIFY2 returns from this function
        // only, not from the test, which is why runToEnd watches the step count as well.
        for (int answered = 0; answered < count;) {
            const QByteArray sent = line.takeWritten();
            if (sent.isEmpty()) {
                QVERIFY2(steps < 100000, "the host stopped sending");
                step();
                continue;
            }
            wire += sent;
            ++answered;
            line.inject(reply);
        }
    }

    // Answers everything with ACK until the upload is over.
    void runToEnd()
    {
        while (!idle() && steps < 100000)
            answer(1);
        wire += line.takeWritten();
    }

    FakeSerialLine line;
    RecordedLog action;
    RecordedLog received;
    // What answer and runToEnd took from the line, in order. Bytes a test takes with takeWritten
    // itself are absent unless the test adds them.
    QByteArray wire;
    int steps = 0;
    int64_t nowMs = 1000;
};

void setImage(int32_t end)
{
    // Erased flash first, then the pattern 0x03, 0x0A, 0x11 and so on, which repeats every 256
    // bytes. The 0xFF past the end matters: the last block is sent whole.
    std::memset(HexImage, 0xFF, sizeof HexImage);
    for (int32_t i = 0; i < end; ++i)
        HexImage[i] = uint8_t(i * 7 + 3);
    ImageEnd = end;
}

QByteArray expectedBlock(uint32_t offset)
{
    // Always 256 bytes, also where the image ends sooner: with end 0x0101 the second block is one
    // image byte and 255 times 0xFF.
    return writeMemoryFrames(0x08000000 + offset, QByteArray(reinterpret_cast<const char*>(HexImage) + offset, 256));
}

} // namespace

void BootProtocolTest::init()
{
    ResetBootExchange();
    VerifyAfterWrite = false; // the read-back has tests of its own
    // Three blocks on one page of 2048 bytes, for the tests that set no image of their own.
    setImage(0x0300);
}

void BootProtocolTest::upload_sendsExactBytes_andLogsEachBlock_data()
{
    QTest::addColumn<int>("imageEnd");
    // The list is the number of pages less one, then each page number, two bytes apiece with the
    // high byte first, then the XOR of it all. End 0x0801 needs pages 0 and 1: 0001, 0000, 0001
    // and the XOR 00.
    QTest::addColumn<QByteArray>("pageList");
    QTest::addColumn<int>("blocks");
    QTest::newRow("end 0x0300: one page, three blocks") << 0x0300 << QByteArray::fromHex("0000000000") << 3;
    QTest::newRow("end 0x0100: one block") << 0x0100 << QByteArray::fromHex("0000000000") << 1;
    QTest::newRow("end 0x0101: two blocks, the second one 0xFF past its first byte") << 0x0101 << QByteArray::fromHex("0000000000") << 2;
    QTest::newRow("end 0x0800: one page, eight blocks") << 0x0800 << QByteArray::fromHex("0000000000") << 8;
    QTest::newRow("end 0x0801: pages 0 and 1, nine blocks") << 0x0801 << QByteArray::fromHex("00010000000100") << 9;
    QTest::newRow("end 0x1001: three pages") << 0x1001 << QByteArray::fromHex("0002000000010002" "01") << 17;
}

void BootProtocolTest::upload_sendsExactBytes_andLogsEachBlock()
{
    QFETCH(int, imageEnd);
    QFETCH(QByteArray, pageList);
    QFETCH(int, blocks);
    setImage(imageEnd);
    const uint32_t done = DoneCount;
    Exchange exchange;
    StartUpload(exchange.nowMs);
    exchange.runToEnd();

    // The sync byte 7F, then the erase command 44 with its complement BB.
    QByteArray expected = QByteArray::fromHex("7F44BB") + pageList;
    // Only lines for finished steps are expected: a waiting line is gone from the log once its
    // step has been acknowledged.
    QStringList log{QStringLiteral("Baud command OK!"), QStringLiteral("Erase done ack.")};
    for (int block = 0; block < blocks; ++block) {
        expected += expectedBlock(256 * block);
        // The log gives the offset just past the block, in decimal: 256 after the first block, 768
        // after the third.
        log << QStringLiteral("Write done adres:%1").arg(256 * (block + 1));
    }
    log << QString() << QStringLiteral("PROGRAMMING READY ");
    QCOMPARE(exchange.wire.toHex(' '), expected.toHex(' '));
    // Each transmission goes to the line in one write: the sync byte, the erase command,
    // the page list, then each block's command, address and data.
    QCOMPARE(exchange.line.writeCalls, 3 + 3 * blocks);
    QCOMPARE(exchange.action.lines, log);
    QCOMPARE(DoneCount, done + 1);
    QCOMPARE(LastUploadEnd, UploadEnd::Completed);
    QCOMPARE(exchange.received.lines.first(), QStringLiteral("kar = 121"));
}

void BootProtocolTest::imageOver256Pages_usesBothBytesOfPageNumbers()
{
    setImage(300 * 2048 + 1); // 301 pages: N = 300 goes out as 01 2C
    Exchange exchange;
    StartUpload(exchange.nowMs);
    // The second ACK makes the host write the page list, which answer leaves on the line; the next
    // statement adds it to the wire. The list then starts after the three bytes 7F 44 BB.
    exchange.answer(2);
    exchange.wire += exchange.line.takeWritten();
    const QByteArray list = exchange.wire.mid(3);
    // Two bytes for the count, 602 for the page numbers and one for the XOR: 605.
    QCOMPARE(list.size(), 2 + 2 * 301 + 1);
    QCOMPARE(list.left(6).toHex(' '), QByteArray("01 2c 00 00 00 01"));
    QCOMPARE(list.mid(2 + 2 * 300, 2).toHex(' '), QByteArray("01 2c"));
    // Working out the XOR again over all but the last byte must give back the same list.
    QCOMPARE(withXor(list.chopped(1)), list);
}

void BootProtocolTest::waitingLines_showOnlyWhileTheAckIsOutstanding()
{
    Exchange exchange;
    StartUpload(exchange.nowMs);
    exchange.step();
    QCOMPARE(exchange.action.lines.last(), QStringLiteral("Sending baud command..."));
    exchange.answer(2); // sync, erase command
    QCOMPARE(exchange.action.lines.last(), QStringLiteral("Erase commando, waiting on ack.."));
    exchange.answer(3); // erase, write command, address
    // The first line, for the baud command, is skipped. The address line stays while the data is
    // awaited; both give way to "Write done adres" when the data is acknowledged.
    QCOMPARE(exchange.action.lines.mid(1),
             QStringList({QStringLiteral("Erase done ack."), QStringLiteral("Write adres, waiting on ack: 0x08000000"),
                          QStringLiteral("Write data, waiting on ack..")}));
}

void BootProtocolTest::nack_endsTheUploadAtOnce_sayingWhatWasRefused_data()
{
    QTest::addColumn<int>("imageEnd");
    // The number of ACKs picks the step that is refused: 0 the sync byte, 1 the erase command, 2
    // the page list, then command, address and data for each block. So 6 reaches the second
    // block's command.
    QTest::addColumn<int>("acksFirst");
    QTest::addColumn<QString>("waitingLine"); // the line before the refusal
    QTest::addColumn<QString>("refused");
    const QString erasing = QStringLiteral("Erase commando, waiting on ack..");
    QTest::newRow("sync byte") << 0x300 << 0 << "Sending baud command..." << "the sync byte";
    QTest::newRow("erase command") << 0x300 << 1 << "Baud command OK!" << "the Extended Erase command";
    QTest::newRow("page list of 1 page") << 0x300 << 2 << erasing << "the erase of page 0";
    QTest::newRow("page list of 3 pages") << 0x1001 << 2 << erasing << "the erase of pages 0 to 2";
    // A write command has no waiting line of its own, so the refusal follows the last finished
    // step.
    QTest::newRow("first write command") << 0x300 << 3 << "Erase done ack." << "the Write Memory command for 0x08000000";
    QTest::newRow("first address") << 0x300 << 4 << "Write adres, waiting on ack: 0x08000000" << "the address 0x08000000";
    QTest::newRow("first data block") << 0x300 << 5 << "Write data, waiting on ack.." << "the data for 0x08000000";
    QTest::newRow("second write command") << 0x300 << 6 << "Write done adres:256" << "the Write Memory command for 0x08000100";
}

// The boot loader said no: the upload ends at that step, never later as a time-out.
void BootProtocolTest::nack_endsTheUploadAtOnce_sayingWhatWasRefused()
{
    QFETCH(int, imageEnd);
    QFETCH(int, acksFirst);
    QFETCH(QString, waitingLine);
    QFETCH(QString, refused);
    setImage(imageEnd);
    Exchange exchange;
    StartUpload(exchange.nowMs);
    exchange.answer(acksFirst);
    exchange.answer(1, Nack);
    // Checked with no tick after the NACK: the refusal must take effect within the received event
    // itself.
    QVERIFY(exchange.idle());
    QCOMPARE(LastUploadEnd, UploadEnd::Refused);
    const QString refusal = QStringLiteral("!! Refused by the boot loader (NACK) at %1 !!").arg(refused);
    QCOMPARE(exchange.action.lines.mid(exchange.action.lines.size() - 2), QStringList({waitingLine, refusal}));
    QCOMPARE(exchange.received.lines.last(), QStringLiteral("kar = 31"));
    // These ticks make 50 seconds on the clock, far past the 410 ms at which a silent device times
    // out, so a wait left running would show here.
    for (int i = 0; i < 5000; ++i)
        exchange.step();
    QCOMPARE(exchange.line.takeWritten(), QByteArray());
    QCOMPARE(exchange.action.lines.last(), refusal);
    QVERIFY(!exchange.action.lines.contains(TimeOut));
    QCOMPARE(LastUploadEnd, UploadEnd::Refused);
}

void BootProtocolTest::timeOut_isATime_howeverTheBytesArrive_data()
{
    QTest::addColumn<int>("noiseBytes"); // bytes that are neither ACK nor NACK, during the wait for the sync ACK
    QTest::addColumn<int>("pieceSize");
    // Every piece brings a step. In the 300-piece row the noise alone makes 300 steps, so a budget
    // of 40 steps would be gone after 40 ms; counted on the clock, it lasts as long as in the
    // silent row.
    QTest::newRow("nothing arrives") << 0 << 1;
    QTest::newRow("one stray byte") << 1 << 1;
    QTest::newRow("noise in 300 pieces of one byte") << 300 << 1;
    QTest::newRow("noise in 30 pieces of ten bytes") << 300 << 10;
    QTest::newRow("noise in one piece") << 300 << 300;
}

// Pieces of bytes take nothing from the budget: the sync ACK is waited for 400 ms
// whether the line hands its bytes over whole or one at a time.
void BootProtocolTest::timeOut_isATime_howeverTheBytesArrive()
{
    QFETCH(int, noiseBytes);
    QFETCH(int, pieceSize);
    Exchange exchange;
    const int64_t start = exchange.nowMs;
    StartUpload(start);
    QByteArray noise(noiseBytes, char(0x00));
    for (int ms = 1; ms <= 400; ++ms) {
        // The clock is set by hand so that pieces can arrive between ticks; the ticks themselves
        // still fall on every tenth millisecond.
        exchange.nowMs = start + ms;
        if (!noise.isEmpty()) { // a piece every millisecond until the noise is over
            exchange.line.inject(noise.left(pieceSize));
            noise.remove(0, pieceSize);
        }
        if (ms % 10 == 0)
            exchange.serve();
    }
    QVERIFY(!exchange.action.lines.contains(TimeOut));
    QVERIFY(!exchange.idle());
    // This tick brings the clock to 410 ms after the start, the first at which the time-out is
    // due.
    exchange.step();
    QCOMPARE(exchange.action.lines.last(), TimeOut);
    QCOMPARE(exchange.line.takeWritten(), QByteArray("\x7F"));
}

void BootProtocolTest::silentDevice_timesOutAtStep41_havingSentOnlyTheSyncByte()
{
    Exchange exchange;
    StartUpload(exchange.nowMs);
    for (int i = 0; i < 40; ++i)
        exchange.step();
    QVERIFY(!exchange.action.lines.contains(TimeOut));
    exchange.step();
    QCOMPARE(exchange.action.lines, QStringList({QStringLiteral("Sending baud command..."), TimeOut}));
    QCOMPARE(exchange.line.takeWritten(), QByteArray("\x7F"));
    for (int i = 0; i < 100; ++i) // idle steps renew the budget: no second time-out
        exchange.step();
    QCOMPARE(exchange.action.lines.count(TimeOut), 1);
}

void BootProtocolTest::twoBytesInOneEvent_hideTheAck()
{
    Exchange exchange;
    StartUpload(exchange.nowMs);
    exchange.step();
    // The sync wait does not accept an ACK with another byte behind it in the same event. Both
    // bytes are logged, but SyncState stays 2 until an ACK arrives alone.
    exchange.line.inject(QByteArray::fromHex("7900"));
    QCOMPARE(SyncState, 2);
    QCOMPARE(exchange.received.lines, QStringList({QStringLiteral("kar = 121"), QStringLiteral("kar = 0")}));
    exchange.line.inject(Ack);
    QCOMPARE(SyncState, 0);
}

void BootProtocolTest::emptyImage_startsNothing()
{
    setImage(0);
    Exchange exchange;
    StartUpload(exchange.nowMs);
    exchange.step();
    QVERIFY(exchange.idle());
    QCOMPARE(exchange.line.takeWritten(), QByteArray());
}

void BootProtocolTest::stopThenStart_sendsTheSyncByteFirst()
{
    Exchange exchange;
    StartUpload(exchange.nowMs);
    exchange.answer(4); // in the middle of the first block: its address has gone out
    // Drops the address already written, so that the check after the stop sees only what was sent
    // later.
    exchange.line.takeWritten();
    StopUpload();
    QCOMPARE(LastUploadEnd, UploadEnd::Stopped);
    // 500 ms of ticks, more than the 410 ms a time-out takes: a stopped upload must neither send
    // nor time out.
    for (int i = 0; i < 50; ++i)
        exchange.step();
    QCOMPARE(exchange.line.takeWritten(), QByteArray());
    QVERIFY(!exchange.action.lines.contains(TimeOut));

    StartUpload(exchange.nowMs);
    exchange.step();
    QCOMPARE(exchange.line.takeWritten(), QByteArray("\x7F"));
}

void BootProtocolTest::closedPort_sendsNothing_andTimesOut()
{
    Exchange exchange;
    exchange.line.close();
    StartUpload(exchange.nowMs);
    // The closed line changes nothing in the timing: the time-out comes at tick 41, as with a
    // silent device.
    for (int i = 0; i < 41; ++i)
        exchange.step();
    QCOMPARE(exchange.line.takeWritten(), QByteArray());
    QCOMPARE(exchange.action.lines.last(), TimeOut);
}

void BootProtocolTest::ack_sendsWhatFollowsAtOnce_withoutWaitingForATick()
{
    Exchange exchange;
    StartUpload(exchange.nowMs);
    exchange.step();
    QCOMPARE(exchange.line.takeWritten(), QByteArray("\x7F"));
    const int steps = exchange.steps;
    exchange.line.inject(Ack); // sync
    QCOMPARE(exchange.line.takeWritten(), QByteArray("\x44\xBB"));
    exchange.line.inject(Ack); // erase command
    QCOMPARE(exchange.line.takeWritten(), QByteArray::fromHex("0000000000"));
    exchange.line.inject(Ack); // erase done
    QCOMPARE(exchange.line.takeWritten(), QByteArray("\x31\xCE"));
    exchange.line.inject(Ack); // write command
    exchange.line.inject(Ack); // address
    // Removes the address and the data block together, so the last check sees the next command
    // alone.
    exchange.line.takeWritten();
    exchange.line.inject(Ack); // data: the next block's command follows
    QCOMPARE(exchange.line.takeWritten(), QByteArray("\x31\xCE"));
    QCOMPARE(exchange.steps, steps + 6); // one step for each ACK, no tick between
}

void BootProtocolTest::verify_readsTheWrittenRangeBack_data()
{
    QTest::addColumn<int>("corruptOffset"); // -1: the flash holds the image
    // A read's answer is 257 bytes, the ACK and 256 of data. Three pieces make 86, 86 and 85
    // bytes; seven make six of 37 and one of 35.
    QTest::addColumn<int>("pieces");        // each read's ACK and data arrive in this many events
    QTest::addColumn<QStringList>("logEnd");
    QTest::addColumn<int>("reads");
    const QStringList ready{"Verify done adres:0x08000300", "", "PROGRAMMING READY "};
    QTest::newRow("every byte matches") << -1 << 1 << ready << 3;
    QTest::newRow("data in pieces of any size") << -1 << 7 << ready << 3;
    // Offset 0x202 lies in the third block, so 0x08000200 is the last address verified. The image
    // holds 0x11 there and the flipped bit makes it 0x10 in the flash.
    QTest::newRow("a byte of the third block differs")
        << 0x202 << 3 << QStringList{"Verify done adres:0x08000200", "!! Verify failed at 0x08000202: flash holds 0x%1, the file 0x%2 !!"} << 3;
    QTest::newRow("the last byte differs")
        << 0x2FF << 1 << QStringList{"Verify done adres:0x08000200", "!! Verify failed at 0x080002FF: flash holds 0x%1, the file 0x%2 !!"} << 3;
}

void BootProtocolTest::verify_readsTheWrittenRangeBack()
{
    QFETCH(int, corruptOffset);
    QFETCH(int, pieces);
    QFETCH(QStringList, logEnd);
    QFETCH(int, reads);
    VerifyAfterWrite = true;
    // Taken from the image init has just set. It runs to 0x400, past the image's end at 0x300, so
    // each of the three 256-byte reads finds its data.
    QByteArray flash(reinterpret_cast<const char*>(HexImage), 0x400);
    if (corruptOffset >= 0) {
        flash[corruptOffset] = char(flash[corruptOffset] ^ 0x01);
        auto hex = [](int value) { return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')); };
        logEnd.last() = logEnd.last().arg(hex(quint8(flash[corruptOffset])), hex(HexImage[corruptOffset]));
    }
    const uint32_t done = DoneCount;
    Exchange exchange;
    StartUpload(exchange.nowMs);
    // ACK to everything; the length of a read is answered by ACK and the data it asks for.
    QByteArray reads_sent;
    // Zero means that no read address is pending. No flash address is zero, as they start at
    // 0x08000000.
    quint32 readAddress = 0;
    QByteArray last;
    for (int i = 0; i < 100000 && !exchange.idle(); ++i) {
        const QByteArray sent = exchange.line.takeWritten();
        if (sent.isEmpty()) {
            exchange.step();
            continue;
        }
        // Five bytes right after the Read Memory command 11 EE are its address, high byte first,
        // with a checksum that is not looked at here.
        if (last == QByteArray("\x11\xEE") && sent.size() == 5)
            readAddress = quint32(quint8(sent[0])) << 24 | quint32(quint8(sent[1])) << 16 | quint32(quint8(sent[2])) << 8 | quint8(sent[3]);
        last = sent;
        // FF 00 is a length of 256, sent as 255 and its complement. It counts as one only after a
        // read address; other frames just get an ACK.
        if (sent != QByteArray::fromHex("FF00") || readAddress == 0) {
            exchange.line.inject(Ack);
            continue;
        }
        reads_sent += sent;
        const QByteArray answer = Ack + flash.mid(int(readAddress - 0x08000000), 256);
        // Rounded up, so that the answer never takes more than the wanted number of pieces.
        const int size = (int(answer.size()) + pieces - 1) / pieces;
        for (int from = 0; from < answer.size(); from += size)
            exchange.line.inject(answer.mid(from, size));
        readAddress = 0;
    }
    QVERIFY(exchange.idle());
    // Two length bytes for each read. The failing rows also need all three reads, since their bad
    // byte is in the third block.
    QCOMPARE(reads_sent.size(), 2 * reads);
    const QStringList& log = exchange.action.lines;
    QCOMPARE(log.mid(log.size() - logEnd.size()), logEnd);
    // A failed verify leaves the count of finished uploads as it was, though every write was
    // acknowledged.
    QCOMPARE(DoneCount, done + (corruptOffset < 0 ? 1 : 0));
    QCOMPARE(LastUploadEnd, corruptOffset < 0 ? UploadEnd::Completed : UploadEnd::VerifyFailed);
    // The data of a read is logged as a byte count, not as one "kar" line per byte, even when it
    // came in several pieces.
    QCOMPARE(exchange.received.lines.mid(exchange.received.lines.size() - 2),
             QStringList({QStringLiteral("kar = 121"), QStringLiteral("256 bytes read")}));
}

void BootProtocolTest::verify_nackToReadMemory_isRefusedAsReadProtection_data()
{
    QTest::addColumn<int>("acksFirst"); // of the Read Memory exchange
    QTest::newRow("its command") << 0;
    QTest::newRow("its address") << 1;
    QTest::newRow("its length") << 2;
}

void BootProtocolTest::verify_nackToReadMemory_isRefusedAsReadProtection()
{
    QFETCH(int, acksFirst);
    VerifyAfterWrite = true;
    setImage(0x80);
    Exchange exchange;
    StartUpload(exchange.nowMs);
    exchange.answer(6); // sync, erase command and erase, one block of three
    // With no ACKs first, this returns at once and the NACK answers the read command. All three
    // rows expect the same text, which names the command whichever part was refused.
    exchange.answer(acksFirst);
    exchange.answer(1, Nack);
    QVERIFY(exchange.idle());
    QCOMPARE(LastUploadEnd, UploadEnd::Refused);
    QCOMPARE(exchange.action.lines.last(),
             QStringLiteral("!! Refused by the boot loader (NACK) at the Read Memory command for 0x08000000, read protection? !!"));
    QVERIFY(!exchange.action.lines.contains(QStringLiteral("PROGRAMMING READY ")));
}
