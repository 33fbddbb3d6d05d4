#pragma once
#include <cstdint>

constexpr int FormatBufferSize = 200;

// The display text of the last FormatValue call, code page 1252, zero-terminated.
// Copy it out before the next call.
extern char FormatBuffer[FormatBufferSize];

// Days of months 1..12 of a common year; index 0 is unused.
extern const int DaysPerMonth[13];

// Writes the text of raw `value` as parameter table row `row` shows it into
// FormatBuffer. Never fails and never writes beyond the buffer; `row` must be a
// valid index of ParamTable.
void FormatValue(int row, int32_t value);

// The same for any format code and unit or choice list, into `buffer` of `size` bytes.
void FormatValueInto(char* buffer, int size, int32_t format, const char* unitOrList, int32_t value);
