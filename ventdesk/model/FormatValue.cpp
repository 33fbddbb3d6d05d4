/*
 * Turns a raw integer into display text. FormatValueInto picks a writer by format code: time, date
 * and choice list have their own codes, and any other code is treated as a number. FormatValue
 * takes format and unit from the table row and writes into the one shared FormatBuffer, so each
 * call overwrites the previous text.
 */
#include "FormatValue.h"

#include "ParamTable.h"

#include <cstdio>

char FormatBuffer[FormatBufferSize] = {};

const int DaysPerMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

// 1461 days, the length of a cycle wherever it starts, since each holds one leap year.
constexpr int DaysPerFourYears = 3 * 365 + 366;

bool isLeap(int64_t year) { return year % 4 == 0; }

void formatTime(char* buffer, int size, int32_t minutes)
{
    // 125 gives "2:05"; the hours do not wrap at 24, so 1500 gives "25:00".
    std::snprintf(buffer, size, "%d:%02d", minutes / 60, minutes % 60);
}

// Day 0 is 1 January 2012; every year divisible by 4 is a leap year.
void formatDate(char* buffer, int size, int32_t days)
{
    int64_t value = days;
    // Years are counted from 2000, and the "20" is put in front when printing. Day 1461 is one
    // whole cycle, so it becomes year 16 with 0 days left: " 1-1-2016".
    int64_t year = 12;
    if (value >= DaysPerFourYears) { // whole four-year cycles at once, each starting with a leap year
        year += 4 * (value / DaysPerFourYears);
        value %= DaysPerFourYears;
    }
    // After the cycles are removed, at most three more years are subtracted here.
    for (int64_t length = isLeap(year) ? 366 : 365; value >= length; length = isLeap(year) ? 366 : 365) {
        value -= length;
        ++year;
    }
    int month = 1;
    // Day 59 leaves 28 after January, which is less than the 29 days of February 2012, so the text
    // is "29-2-2012".
    for (int64_t length = DaysPerMonth[1]; value >= length && month < 12;) {
        value -= length;
        ++month;
        length = DaysPerMonth[month] + (month == 2 && isLeap(year) ? 1 : 0);
    }
    std::snprintf(buffer, size, "%2lld-%d-20%02lld", static_cast<long long>(value + 1), month,
                  static_cast<long long>(year));
}

// The value-th "#"-separated text; "[value]" when the list ends before it.
void formatChoice(char* buffer, int size, const char* list, int32_t value)
{
    const char* p = list;
    // With "No#Yes", 1 gives "Yes" and 2 gives "[2]". A negative value never counts down to 0, so
    // it also runs to the end of the list and gives, say, "[-1]".
    for (int32_t count = value; count != 0;) {
        if (*p == '\0') {
            std::snprintf(buffer, size, "[%d]", value);
            return;
        }
        ++p;
        if (*p == '#') {
            ++p;
            --count;
        }
    }
    int n = 0;
    // Longer text is cut to leave a byte for the terminator, which relies on `size` being at least
    // 1.
    while (p[n] != '\0' && p[n] != '#' && n < size - 1) {
        buffer[n] = p[n];
        ++n;
    }
    buffer[n] = '\0';
}

// Format code: tens digit scales by 10, 100 or 1000, units digit gives the decimals.
// Computed in 64 bits, so no input overflows.
void formatNumber(char* buffer, int size, int32_t format, const char* unit, int32_t raw)
{
    // Format 12 means times 10 with two decimals: raw 5 becomes 50 and shows as "0.50" before the
    // unit.
    const int scaleDigit = format / 10 % 10;
    const int decimals = format % 10;
    int64_t value = raw;
    if (scaleDigit == 1)
        value *= 10;
    else if (scaleDigit == 2)
        value *= 100;
    else if (scaleDigit == 3)
        value *= 1000;
    // The sign is kept apart because -5 / 10 is 0 in integers, and "-0.5" would lose its minus.
    const auto magnitude = static_cast<long long>(value < 0 ? -value : value);
    const char* sign = value < 0 ? "-" : "";
    if (decimals == 1)
        std::snprintf(buffer, size, "%s%lld.%lld %s", sign, magnitude / 10, magnitude % 10, unit);
    else if (decimals == 2)
        std::snprintf(buffer, size, "%s%lld.%02lld %s", sign, magnitude / 100, magnitude % 100, unit);
    else
        std::snprintf(buffer, size, "%lld %s", static_cast<long long>(value), unit);
}

} // namespace

void FormatValueInto(char* buffer, int size, int32_t format, const char* unitOrList, int32_t value)
{
    // Without even one byte there is no room for the terminator, so the buffer is left untouched.
    if (size <= 0)
        return;
    if (format == TimeOfDay)
        formatTime(buffer, size, value);
    else if (format == Date)
        formatDate(buffer, size, value);
    else if (format == ChoiceList)
        formatChoice(buffer, size, unitOrList, value);
    else
        formatNumber(buffer, size, format, unitOrList, value);
}

void FormatValue(int row, int32_t value)
{
    const ParamRow& r = ParamTable[row];
    FormatValueInto(FormatBuffer, FormatBufferSize, r.format, r.unitOrList, value);
}
