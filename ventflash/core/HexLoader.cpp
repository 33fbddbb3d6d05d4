#include "HexLoader.h"
#include "FileAccess.h"
#include "LineLog.h"

#include <QFile>
#include <cstring>

uint8_t HexImage[HexImageSize];
int32_t ImageEnd = 0;
int32_t UpperAddress = 0;
uint32_t LoadStatus = LoadReading;
uint32_t RecordSum = 0;
int32_t HexLine = 1;
QString LoadFailure;

namespace {

// Digits are not validated, so a digit pair is worth -2992 (two bytes 0x80) to
// 1224 (two bytes 0x7F): a data record starting just below HexImageLimit with such a
// byte count still ends inside the image, and so does the block that covers ImageEnd.
constexpr int32_t MaxPairValue = (0x7F - 0x37) * 16 + (0x7F - 0x37);
static_assert(HexImageLimit + MaxPairValue + 256 <= HexImageSize);

QFile* hexFile = nullptr;       // open only during LoadHexFile
char readBuffer[HexReadChunk];
int32_t readFill = 0;
int32_t readPos = 0;
int8_t currentChar = 0;         // taken as a signed 8-bit code, as the digits decode it

// '0'..'9' and 'A'..'F' give 0..15; anything else gives a value outside that range.
int digitValue(int8_t code) { return code <= 0x39 ? code - 0x30 : code - 0x37; }

bool isDigit(int8_t code) { return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'F'); }

QString hexDigits(uint32_t value, int digits)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}
QString hex2(int value) { return hexDigits(uint32_t(value) & 0xFF, 2); }
QString hex4(int value) { return hexDigits(uint32_t(value) & 0xFFFF, 4); }
QString hex8(uint32_t value) { return hexDigits(value, 8); }

// The first reason a load fails is the one reported; reading stops once LoadStatus is set.
void fail(uint32_t status, const QString& reason)
{
    if (LoadFailure.isEmpty())
        LoadFailure = QStringLiteral("line %1: %2").arg(HexLine).arg(reason);
    if (LoadStatus == LoadReading || LoadStatus == LoadValid)
        LoadStatus = status;
}

// A character as the engineer would look for it in the file.
QString shown(int8_t code)
{
    const auto byte = static_cast<uint8_t>(code);
    if (byte >= 0x21 && byte < 0x7F)
        return QStringLiteral("'%1'").arg(QLatin1Char(char(byte)));
    return QStringLiteral("the byte %1").arg(hex2(byte));
}

int checkedDigit()
{
    if (LoadStatus == LoadFileEnded)
        return digitValue(currentChar);
    if (!isDigit(currentChar))
        fail(LoadBadDigit, shown(currentChar) + QStringLiteral(" is not a hex digit (0-9, A-F)"));
    return digitValue(currentChar);
}

} // namespace

bool ReadHexChar()
{
    if (readPos >= readFill) {
        const qint64 got = hexFile ? hexFile->read(readBuffer, HexReadChunk) : 0;
        if (got <= 0) {
            fail(LoadFileEnded, QStringLiteral("the file ends before its end record (:00000001FF)"));
            LoadStatus = LoadFileEnded;
            return false;
        }
        readFill = static_cast<int32_t>(got);
        readPos = 0;
    }
    if (currentChar == '\n')
        ++HexLine;
    currentChar = static_cast<int8_t>(readBuffer[readPos++]);
    return true;
}

int ReadHexByte()
{
    ReadHexChar();
    const int high = checkedDigit();
    ReadHexChar();
    const int value = high * 16 + checkedDigit();
    RecordSum += static_cast<uint32_t>(value);
    return value;
}

int ReadHexWord()
{
    const int high = ReadHexByte();
    return high * 256 + ReadHexByte();
}

bool SeekRecordStart()
{
    if (currentChar == '\n')
        ++HexLine;
    currentChar = 0;
    while (currentChar != ':') {
        if (!ReadHexChar())
            return false;
    }
    return true;
}

namespace {

// False when the record lies beyond the flash; its data and checksum are then not read.
bool parseDataRecord(int count, int address)
{
    const int32_t offset = address + UpperAddress;
    if (offset >= HexImageLimit) {
        fail(LoadBeyondFlash, QStringLiteral("address %1 lies beyond the flash, which ends at %2")
                                  .arg(FlashAddressText(offset), FlashAddressText(HexImageLimit - 1)));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const int value = ReadHexByte();
        if (offset >= 0) // only malformed digits give a negative offset
            HexImage[offset + i] = static_cast<uint8_t>(value & 0xFF);
    }
    if (offset >= 0 && offset + count > ImageEnd)
        ImageEnd = offset + count;
    return true;
}

// Extended linear addresses that lead into the flash. 0x0000 puts data at the flash
// base as 0x0800 does, since the image takes only the value's low byte.
constexpr int FlashUpperFirst = 0x0800;
constexpr int FlashUpperLast = 0x081F;

bool isFlashUpper(int value) { return value == 0 || (value >= FlashUpperFirst && value <= FlashUpperLast); }

// The value of a record's data bytes, first one high, e.g. a segment address.
int readDataValue(int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8 | (ReadHexByte() & 0xFF)) & 0xFFFF;
    return value;
}

} // namespace

void ParseHexRecord()
{
    RecordSum = 0;
    const int count = ReadHexByte();
    const int address = ReadHexWord();
    const int type = ReadHexByte();
    QString addressFault; // reported only for a record whose sum is right: else its digits are wrong
    switch (type) {
    case 0:
        if (!parseDataRecord(count, address))
            return;
        break;
    case 1:
        if (LoadStatus == LoadReading)
            LoadStatus = LoadValid;
        break;
    case 4: {
        const int upper = ReadHexWord();
        UpperAddress = (upper & 0xFF) * 0x10000;
        if (!isFlashUpper(upper))
            addressFault = QStringLiteral("extended linear address %1 (%2) lies outside the flash, "
                                          "which only 0x0000 and 0x0800 to 0x081F reach")
                               .arg(hex4(upper), hex8(uint32_t(upper) << 16));
        break;
    }
    case 2: {
        // Data behind a segment base other than 0 is meant for other memory than the flash.
        const int segment = readDataValue(count);
        if (segment != 0)
            addressFault = QStringLiteral("extended segment address %1 is not 0x0000: segment "
                                          "addresses do not reach the flash")
                               .arg(hex4(segment));
        break;
    }
    case 3: // start addresses are not used
    case 5:
        for (int i = 0; i < count; ++i)
            ReadHexByte();
        break;
    default:
        if (LoadStatus == LoadReading)
            fail(LoadBadRecordType, QStringLiteral("record type %1 is not one of 0x00 to 0x05").arg(hex2(type)));
        for (int i = 0; i < count; ++i)
            ReadHexByte();
        break;
    }
    const int checksum = ReadHexByte();
    if ((RecordSum & 0xFF) != 0) {
        const int needed = (checksum - static_cast<int>(RecordSum)) & 0xFF; // what makes the sum 0
        fail(LoadBadChecksum, QStringLiteral("checksum is %1, the record needs %2").arg(hex2(checksum), hex2(needed)));
    } else if (!addressFault.isEmpty()) {
        fail(LoadNotFlashAddress, addressFault);
    }
}

QString FlashAddressText(int32_t offset)
{
    return hex8(FlashBase + static_cast<uint32_t>(offset));
}

int32_t ErasePageCount(int32_t imageEnd) { return (imageEnd + FlashPageSize - 1) / FlashPageSize; }

bool LoadHexFile(const QString& path, LineLog& log, QString* error)
{
    LoadStatus = LoadReading;
    ImageEnd = 0;
    UpperAddress = 0;
    readFill = 0;
    readPos = 0;
    HexLine = 1;
    currentChar = 0;
    LoadFailure.clear();
    std::memset(HexImage, 0xFF, sizeof HexImage);

    QFile file;
    if (!OpenRegularFile(file, path, nullptr, error))
        return false;
    hexFile = &file;
    log.append(QStringLiteral("Read file ") + path);
    qint64 records = 0; // the pass that meets the end of the file counts too
    while (LoadStatus == LoadReading) {
        if (SeekRecordStart())
            ParseHexRecord();
        ++records;
    }
    hexFile = nullptr;

    if (LoadStatus == LoadValid) {
        log.append(QStringLiteral("Read %1 lines, Last adress %2.").arg(records).arg(FlashAddressText(ImageEnd)));
        log.append(QStringLiteral("Number 2k page's = %1").arg(ErasePageCount(ImageEnd)));
    } else {
        log.append(QStringLiteral("!! File Not valid !!"));
        log.append(LoadFailure);
    }
    return true;
}
