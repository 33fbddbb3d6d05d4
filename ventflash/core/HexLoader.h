#pragma once
#include <QString>
#include <cstdint>

class LineLog;

// The flash image that ventflash programs, read from an Intel HEX file.
// Offset 0 of the image is flash address 0x08000000. Only the GUI thread touches it.

constexpr uint32_t FlashBase = 0x08000000;     // the flash address of image offset 0
constexpr int32_t HexImageSize = 0x200000;     // 2 MiB
constexpr int32_t HexImageLimit = 0x1F0000;    // a data record must start below this offset
constexpr int32_t HexReadChunk = 1024;         // bytes read from the file at a time
constexpr int32_t FlashPageSize = 2048;        // erase unit of the microcontroller

// LoadStatus codes: 0 while reading; reading stops at any other value.
constexpr uint32_t LoadReading = 0;
constexpr uint32_t LoadValid = 1;              // end-of-file record read
constexpr uint32_t LoadBeyondFlash = 16;       // a data record at offset HexImageLimit or above
constexpr uint32_t LoadFileEnded = 17;         // the file ended before its end record
constexpr uint32_t LoadBadDigit = 18;          // a character of a record is no hex digit 0-9, A-F
constexpr uint32_t LoadBadRecordType = 19;     // a record type that Intel HEX does not define (above 5)
constexpr uint32_t LoadNotFlashAddress = 20;   // an extended address that leads outside the flash
constexpr uint32_t LoadBadChecksum = 255;      // a record's sum is not 0

extern uint8_t HexImage[HexImageSize];         // 0xFF wherever no data record wrote
extern int32_t ImageEnd;                       // one past the highest stored byte; 0: nothing stored
extern int32_t UpperAddress;                   // from the last extended linear address record:
                                               // 0x0000 and 0x0800 to 0x081F are the flash; any
                                               // other value, and a segment address other than
                                               // 0x0000, makes the file not valid
extern uint32_t LoadStatus;
extern uint32_t RecordSum;                     // sum of the values read in the current record
extern int32_t HexLine;                        // line of the file that holds the current character, from 1
// Why the last load was not valid: "line 10: " and the reason; empty for a valid load.
extern QString LoadFailure;

// The pieces a load is read with, from the character up to the record; they read the
// file that LoadHexFile has open.
bool ReadHexChar();       // next character; false (LoadStatus 17) at the end of the file
int ReadHexByte();        // two digits, first one high; added to RecordSum
int ReadHexWord();        // two ReadHexByte values, first one high
bool SeekRecordStart();   // skips to the next ':'; false at the end of the file
void ParseHexRecord();    // one record, entered with ':' as the current character

// Reads the HEX file at `path` into HexImage, ImageEnd and LoadStatus and reports the
// result in `log`. When the file cannot be opened, the image is left empty, nothing is
// logged, false is returned and `error` holds the system's reason. Anything but a
// regular file (a folder, a FIFO, a device such as /dev/zero) counts as a file that
// cannot be opened: it may block the open or never end.
bool LoadHexFile(const QString& path, LineLog& log, QString* error);

// The flash address of image offset `offset`, as the logs write every address:
// "0x08000100".
QString FlashAddressText(int32_t offset);

// The 2 KiB pages that an image ending at `imageEnd` touches, from page 0: the pages
// the erase covers, and no more, so a page beyond the image keeps what it holds.
int32_t ErasePageCount(int32_t imageEnd);
