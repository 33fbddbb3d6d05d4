#pragma once
#include "ValueStore.h"

#include <array>
#include <cstdint>

// Frames of the poll and transfer protocol, the same rules in both directions.
// Requests are 3 bytes (code, 0, checksum); data frames are 403 bytes: code, one
// unexamined byte, 200 signed 16-bit values high byte first, checksum.

constexpr int RequestLength = 3;
constexpr int FrameLength = 403;     // 10 bit times a byte: about 0.42 s at 9600 baud
// A data frame carries ValuesPerBlock values: control ids 0..199, or process ids 256..455.

// The closing byte makes ChecksumStart plus the sum of all bytes a multiple of 256.
constexpr uint8_t ChecksumStart = 0xAD;
// Stands in a ControlsWrite2 frame for every process-block entry not to be written.
constexpr int32_t UnchangedMarker = 0x9F45;

enum FrameCode : uint8_t {
    ProcessRequestCode = 0x0C,
    ProcessReply = 13,
    ControlsRequestCode = 0x16,
    ControlsReply = 23,
    ControlsWriteCode = 0x20,
    WriteEcho = 33,
    ControlsWrite2Code = 0x22,
};

using Request = std::array<uint8_t, RequestLength>;
using Frame = std::array<uint8_t, FrameLength>;
using FrameValues = std::array<int32_t, ValuesPerBlock>;

// The closing byte for the `count` bytes before it.
uint8_t ChecksumFor(const uint8_t* bytes, int count);
// True when the checksum rule holds over all `count` bytes, the last one included.
bool ChecksumHolds(const uint8_t* bytes, int count);

// Value k (0..199) of a data frame of at least FrameLength bytes: -32768..32767.
int32_t FrameValue(const uint8_t* frame, int k);

// True when value k of a data frame is the two bytes of UnchangedMarker.
bool CarriesUnchangedMarker(const uint8_t* frame, int k);

Request BuildRequest(FrameCode code);
// A data frame carrying the low 16 bits of each value.
Frame BuildFrame(FrameCode code, const FrameValues& values);
