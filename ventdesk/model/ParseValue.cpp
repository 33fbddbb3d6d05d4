/*
 * Turns text typed for a parameter into a raw value, and words the reason when that value may not
 * be set. ParseValueText trims the text and hands it to the parser for the format code; the result
 * stays NotAValue until the text has passed that parser's checks. TypedValueRefusal then holds the
 * result against the row's limits and step, so a successful parse does not yet mean that the value
 * is in range. Nothing is remembered between calls except the compiled patterns.
 */
#include "ParseValue.h"

#include "Cp1252.h"
#include "FormatValue.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <climits>

namespace {

// Enough for every value a frame or a controls file carries, and no overflow below.
constexpr int MostWholeDigits = 10;
// Together with MostWholeDigits this keeps the typed digits below 10^16; two decimals of the
// format raise that to below 10^18, which int64_t still holds.
constexpr int MostDecimals = 6;
constexpr int LowestYear = 1000;

int64_t powerOfTen(int exponent)
{
    int64_t value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

// Rounds towards minus infinity, where plain division drops the remainder towards zero.
// BetweenRaws relies on it: -550 / 100 gives -6, so the typed value lies above `raw` and below
// `raw` + 1.
int64_t floorDivide(int64_t numerator, int64_t denominator)
{
    const int64_t quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

// The same digits of the format code as FormatValueInto reads.
int64_t scaleOf(int32_t format)
{
    // The tens digit picks the scale and the last digit the decimals: format 21 means a scale of
    // 100 and one decimal.
    switch (format / 10 % 10) {
    case 1: return 10;
    case 2: return 100;
    case 3: return 1000;
    default: return 1;
    }
}

int decimalsOf(int32_t format)
{
    const int digit = format % 10;
    return digit == 1 || digit == 2 ? digit : 0;
}

QString withoutUnit(const QString& text, const char* unit)
{
    // Trimmed on both sides of the comparison, so "6200m3/h" and "6200 m3/h" both leave "6200".
    // Text without the unit passes unchanged.
    const QString unitText = Cp1252::toUnicode(unit).trimmed();
    if (!unitText.isEmpty() && text.endsWith(unitText, Qt::CaseInsensitive))
        return text.chopped(unitText.size()).trimmed();
    return text;
}

TypedValue parseNumber(int32_t format, const char* unit, const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    TypedValue typed;
    // Set before the match, because the refusal quotes this text even when it is not a number.
    typed.number = withoutUnit(text, unit);
    const QRegularExpressionMatch match = number.match(typed.number);
    if (!match.hasMatch())
        return typed;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    // The pattern also matches empty text, a lone sign or a lone point, which are turned away
    // here; ".5" and "5." pass.
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > MostWholeDigits || fraction.size() > MostDecimals)
        return typed;
    // The typed value is digits / 10^decimals; the raw value times the scale reads as it with
    // the format's decimals.
    int64_t digits = (whole.isEmpty() ? 0 : whole.toLongLong()) * powerOfTen(int(fraction.size())) +
                     (fraction.isEmpty() ? 0 : fraction.toLongLong());
    if (match.captured(1) == QLatin1String("-"))
        digits = -digits;
    // "21.55" with format 1: digits 2155, numerator 21550, denominator 100, so raw is 215 with a
    // remainder, hence BetweenRaws. "21.5" gives 2150 / 10 = 215 exactly.
    const int64_t numerator = digits * powerOfTen(decimalsOf(format));
    const int64_t denominator = powerOfTen(int(fraction.size())) * scaleOf(format);
    typed.raw = floorDivide(numerator, denominator);
    typed.kind = numerator % denominator == 0 ? TypedValue::Raw : TypedValue::BetweenRaws;
    return typed;
}

TypedValue parseTime(const QString& text)
{
    static const QRegularExpression time(QStringLiteral("^(\\d{1,4}):(\\d{2})$"));
    TypedValue typed;
    typed.number = text;
    const QRegularExpressionMatch match = time.match(text);
    if (!match.hasMatch() || match.captured(2).toInt() > 59)
        return typed;
    // "7:30" gives 450. Hours have no upper bound here; the row's limits decide about them later.
    typed.raw = match.captured(1).toLongLong() * 60 + match.captured(2).toInt();
    typed.kind = TypedValue::Raw;
    return typed;
}

bool isLeap(int year) { return year % 4 == 0; }

int monthLength(int month, int year) { return DaysPerMonth[month] + (month == 2 && isLeap(year) ? 1 : 0); }

// Days since 1 January 2012, by the controller's rule that every fourth year is a leap year.
TypedValue parseDate(const QString& text)
{
    static const QRegularExpression date(QStringLiteral("^(\\d{1,2})[-./](\\d{1,2})[-./](\\d{4})$"));
    TypedValue typed;
    typed.number = text;
    const QRegularExpressionMatch match = date.match(text);
    if (!match.hasMatch())
        return typed;
    const int day = match.captured(1).toInt();
    const int month = match.captured(2).toInt();
    const int year = match.captured(3).toInt();
    // The month must be tested before monthLength, which uses it as an index into DaysPerMonth.
    if (year < LowestYear || month < 1 || month > 12 || day < 1 || day > monthLength(month, year))
        return typed;
    int64_t days = day - 1;
    for (int m = 1; m < month; ++m)
        days += monthLength(m, year);
    // At most one of the two year loops runs. 1-3-2012 gives 31 + 29 = 60; 31-12-2011 gives 364 -
    // 365 = -1.
    for (int y = 2012; y < year; ++y)
        days += isLeap(y) ? 366 : 365;
    for (int y = year; y < 2012; ++y)
        days -= isLeap(y) ? 366 : 365;
    typed.raw = days;
    typed.kind = TypedValue::Raw;
    return typed;
}

TypedValue parseChoice(const char* list, const QString& text)
{
    TypedValue typed;
    typed.number = text;
    const QStringList choices = Cp1252::toUnicode(list).split(QLatin1Char('#'));
    // The raw value is the zero-based position, so "on" in "Off#On" gives 1. Of equal texts the
    // first wins.
    for (qsizetype k = 0; k < choices.size(); ++k)
        if (choices[k].trimmed().compare(text, Qt::CaseInsensitive) == 0) {
            typed.raw = k;
            typed.kind = TypedValue::Raw;
            return typed;
        }
    // Tried only after the texts, and not held against the length of the list: "[7]" gives 7 even
    // when there are three choices.
    static const QRegularExpression bracketed(QStringLiteral("^\\[(-?\\d{1,10})\\]$"));
    const QRegularExpressionMatch match = bracketed.match(text);
    if (match.hasMatch()) {
        typed.raw = match.captured(1).toLongLong();
        typed.kind = TypedValue::Raw;
    }
    return typed;
}

QString formatted(const ParamRow& row, const char* unit, int64_t value)
{
    char buffer[FormatBufferSize];
    // A choice list is passed whatever `unit` says, since its texts come from there. The value is
    // clamped because a typed one can exceed 32 bits and would change in the cast.
    FormatValueInto(buffer, FormatBufferSize, row.format, row.format == ChoiceList ? row.unitOrList : unit,
                    static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
    return Cp1252::toUnicode(buffer).trimmed();
}

QString stepText(const ParamRow& row)
{
    // A step of time or date is a duration; formatted as a value, 1 day would read as a date in
    // January 2012.
    switch (row.format) {
    case TimeOfDay: return QStringLiteral("%1 min").arg(row.step);
    case Date: return QStringLiteral("%1 %2").arg(row.step).arg(QLatin1String(row.step == 1 ? "day" : "days"));
    default: return formatted(row, row.unitOrList, row.step);
    }
}

QString notAValueText(int32_t format, const QString& text)
{
    const QString quoted = QStringLiteral("\u201C%1\u201D").arg(text);
    switch (format) {
    case TimeOfDay: return QStringLiteral("%1 is not a time: type it as 7:30").arg(quoted);
    case Date: return QStringLiteral("%1 is not a date: type it as 15-6-2024").arg(quoted);
    case ChoiceList: return QStringLiteral("%1 is not one of the choices").arg(quoted);
    default: return QStringLiteral("%1 is not a number").arg(quoted);
    }
}

} // namespace

StepRange StepRangeOf(const ParamRow& row)
{
    if (row.id >= ValuesPerBlock)
        return {row.minValue, row.maxValue};
    // The frame carries 16 bits; more would arrive wrapped.
    return {std::max<int32_t>(row.minValue, INT16_MIN), std::min<int32_t>(row.maxValue, INT16_MAX)};
}

TypedValue ParseValueText(int32_t format, const char* unitOrList, const QString& text)
{
    const QString trimmed = text.trimmed();
    switch (format) {
    case TimeOfDay: return parseTime(trimmed);
    case Date: return parseDate(trimmed);
    case ChoiceList: return parseChoice(unitOrList, trimmed);
    default: return parseNumber(format, unitOrList, trimmed);
    }
}

QString TypedValueRefusal(const ParamRow& row, const TypedValue& typed)
{
    if (typed.kind == TypedValue::NotAValue)
        return notAValueText(row.format, typed.number);
    const StepRange range = StepRangeOf(row);
    const bool between = typed.kind == TypedValue::BetweenRaws;
    // A value between two raw ones lies above `raw` and below `raw` + 1.
    // A date before the first day has no text of its own: the typed one stands for it.
    const QString valueText = between ? QStringLiteral("%1 %2").arg(typed.number, Cp1252::toUnicode(row.unitOrList)).trimmed()
                              : row.format == Date ? typed.number
                                                   : formatted(row, row.unitOrList, typed.raw);
    // At the highest raw value itself, anything in between is already above the limit: with a
    // highest of 215 in tenths, "21.55" is refused here.
    if (typed.raw >= range.highest && (between || typed.raw > range.highest))
        return QStringLiteral("%1 is above the limit of %2").arg(valueText, formatted(row, row.unitOrList, range.highest));
    if (typed.raw < range.lowest)
        return QStringLiteral("%1 is below the limit of %2").arg(valueText, formatted(row, row.unitOrList, range.lowest));
    // At least 1, so that the remainder below never divides by zero. The offset cannot be
    // negative, as values below the range have returned.
    const int64_t step = std::max<int32_t>(row.step, 1);
    const int64_t offset = typed.raw - range.lowest;
    if (!between && offset % step == 0)
        return {};
    // With lowest 0 and step 10, 6205 gives 620 * 10 = 6200, so the text names 6200 and 6210.
    const int64_t lower = range.lowest + offset / step * step;
    return QStringLiteral("the step is %1: %2 is between %3 and %4")
        .arg(stepText(row), typed.number, formatted(row, "", lower), formatted(row, "", lower + step));
}
