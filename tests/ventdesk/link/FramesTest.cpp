/*
 * Checks the wire format of the device link and the filling of its receive buffer. Requests and
 * frames are built from known values and compared with literal bytes, read back, and summed
 * independently of the checksum code. The receive test instead drives bytes through a fake line's
 * signal into the global buffer, so it resets that shared state before use and again at the end.
 */
#include "LinkTests.h"

#include "RxBuffer.h"

#include <QTest>
#include <climits>

void FramesTest::requests_carryTheirFixedChecksums_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("expected");
    // The explicit length keeps the zero byte: without it QByteArray would stop at the first NUL
    // and hold one byte.
    QTest::newRow("ProcessRequest") << int(ProcessRequestCode) << QByteArray("\x0C\x00\x47", 3);
    QTest::newRow("ControlsRequest") << int(ControlsRequestCode) << QByteArray("\x16\x00\x3D", 3);
}

void FramesTest::requests_carryTheirFixedChecksums()
{
    QFETCH(int, code);
    QFETCH(QByteArray, expected);
    QCOMPARE(toBytes(BuildRequest(static_cast<FrameCode>(code))), expected);
}

void FramesTest::values_travelAsLow16BitsHighByteFirst_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("readBack");
    QTest::newRow("zero") << 0 << QByteArray("\x00\x00", 2) << 0;
    QTest::newRow("positive") << 0x1234 << QByteArray("\x12\x34") << 0x1234;
    QTest::newRow("minus one") << -1 << QByteArray("\xFF\xFF") << -1;
    QTest::newRow("int16 max") << 32767 << QByteArray("\x7F\xFF") << 32767;
    QTest::newRow("int16 min") << -32768 << QByteArray("\x80\x00", 2) << -32768;
    QTest::newRow("tenths below zero") << -200 << QByteArray("\xFF\x38") << -200;
    // 100000 is 0x186A0; the low 16 bits, 0x86A0, are 34464 unsigned and read back as 34464 -
    // 65536 = -31072.
    QTest::newRow("P-zone 100000 keeps its low bits") << 100000 << QByteArray("\x86\xA0") << -31072;
    QTest::newRow("32768 wraps") << 32768 << QByteArray("\x80\x00", 2) << -32768;
    QTest::newRow("int32 min") << INT_MIN << QByteArray("\x00\x00", 2) << 0;
    QTest::newRow("int32 max") << INT_MAX << QByteArray("\xFF\xFF") << -1;
    QTest::newRow("unchanged marker") << int(UnchangedMarker) << QByteArray("\x9F\x45") << -24763;
}

// Every value slot of a frame: the value at slot 0, the last slot and one between.
void FramesTest::values_travelAsLow16BitsHighByteFirst()
{
    QFETCH(int, value);
    QFETCH(QByteArray, wire);
    QFETCH(int, readBack);
    for (int k : {0, 77, ValuesPerBlock - 1}) {
        FrameValues values{};
        values[k] = value;
        const Frame frame = BuildFrame(ControlsWriteCode, values);
        // Values start at byte 2, two bytes each, so slot 77 occupies bytes 156 and 157.
        QCOMPARE(toBytes(frame).mid(2 + 2 * k, 2), wire);
        QCOMPARE(FrameValue(frame.data(), k), readBack);
    }
}

void FramesTest::checksum_holdsForBuiltFramesAndFailsOnAnyChangedByte()
{
    FrameValues values{};
    for (int k = 0; k < ValuesPerBlock; ++k)
        values[k] = k * 331 - 20000;
    for (FrameCode code : {ProcessReply, ControlsReply, WriteEcho, ControlsWriteCode, ControlsWrite2Code}) {
        Frame frame = BuildFrame(code, values);
        QCOMPARE(frame[0], uint8_t(code));
        QVERIFY(ChecksumHolds(frame.data(), FrameLength));
        // Summed here by hand, so that an error shared by BuildFrame and ChecksumHolds would still
        // show.
        unsigned sum = ChecksumStart;
        for (uint8_t b : frame)
            sum += b;
        QCOMPARE(sum % 256, 0u);
        for (int i : {0, 1, 200, FrameLength - 1}) {
            Frame changed = frame;
            // Flipping one bit moves the byte by 16 up or down, so the sum modulo 256 cannot stay
            // the same.
            changed[i] ^= 0x10;
            QVERIFY2(!ChecksumHolds(changed.data(), FrameLength), qPrintable(QString("byte %1").arg(i)));
        }
        QVERIFY(!ChecksumHolds(frame.data(), FrameLength - 1));
    }
    QVERIFY(!ChecksumHolds(nullptr, 0));
}

void FramesTest::receive_appendsEachPieceWhole_inOrder_upToTheLimit_data()
{
    QTest::addColumn<int>("pieceSize");
    QTest::newRow("one byte a piece") << 1;
    QTest::newRow("pieces of 7") << 7;
    QTest::newRow("pieces across the limit") << 333;
    QTest::newRow("all in one piece") << 1000;
}

// However the bytes come, the buffer ends the same: the first 799 in order, and the
// entry after them holding the last byte once the count has reached its limit.
void FramesTest::receive_appendsEachPieceWhole_inOrder_upToTheLimit()
{
    QFETCH(int, pieceSize);
    FakeSerialLine line;
    line.setPortNumber(1);
    line.open();
    connect(&line, &SerialLine::dataReceived, &line, [](const QByteArray& bytes) { ReceiveBytes(bytes); });
    ResetDeviceLink();
    QByteArray bytes(1000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);

    line.injectInPieces(bytes.left(5), pieceSize);
    QCOMPARE(RxQuiet, 1);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(RxBuffer), RxCount), bytes.left(5));
    // Cleared by hand so that the next check proves the second batch sets it again.
    RxQuiet = 0;
    line.injectInPieces(bytes.mid(5), pieceSize);
    QCOMPARE(RxQuiet, 1);
    QCOMPARE(RxCount, RxCountLimit);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(RxBuffer), RxCount), bytes.left(RxCountLimit));
    // 999 % 251 is 246, the last byte sent; had the entry kept byte 799 it would hold 46.
    QCOMPARE(RxBuffer[RxCountLimit], uint8_t(999 % 251));
    ResetDeviceLink();
}
