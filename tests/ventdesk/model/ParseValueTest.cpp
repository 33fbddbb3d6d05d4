/*
 * Checks ParseValueText, which turns a typed text into a raw number, against FormatValueInto,
 * which shows a raw number as text, and checks the words TypedValueRefusal gives for a value that
 * is not accepted. Raw numbers are whole: tenths are stored as 215 for 21.5, times as minutes of
 * the day and dates as days from 1-1-2012. Parsing reports one of three kinds: an exact raw
 * number, a text between two raw numbers, or no value. Limits and steps come in only afterwards,
 * in the refusal.
 */
#include "ModelTests.h"

#include "Cp1252.h"
#include "FormatValue.h"
#include "ParamTable.h"
#include "ParseValue.h"

#include <QTest>
#include <cstring>

// Lets QFETCH and addColumn carry the enum as a column type. It has to stand outside the unnamed
// namespace and before its first use.
Q_DECLARE_METATYPE(TypedValue::Kind)

namespace {

// The formatter writes code page 1252 bytes, so the result is converted before it is compared or
// parsed as a QString; the degree sign is the byte B0.
QString format(int32_t code, const char* unitOrList, int32_t value)
{
    char buffer[FormatBufferSize];
    FormatValueInto(buffer, FormatBufferSize, code, unitOrList, value);
    return Cp1252::toUnicode(buffer);
}

const ParamRow& rowNamed(const char* name)
{
    // The table ends with a row whose menu is -1. The first row with the name is taken.
    for (int i = 0; ParamTable[i].menu != -1; ++i)
        if (std::strcmp(ParamTable[i].name, name) == 0)
            return ParamTable[i];
    // Ends the program, so a misspelt name cannot go on with some other row.
    qFatal("no row %s", name);
}

// The values a row can hold: its limits, its default and values spread between.
QList<int32_t> valuesOf(const ParamRow& row)
{
    QList<int32_t> values{row.minValue, row.maxValue, row.defaultValue};
    // Taken in 64 bits because the distance between two 32-bit limits, and its product with k, can
    // exceed 32 bits.
    const int64_t span = int64_t{row.maxValue} - row.minValue;
    // Gives 96 values inside the limits. For 0 to 20000 the first is 20000 / 97 = 206 and the last
    // 19793; these need not fall on the row's step, which parsing does not look at. A narrow range
    // gives the same value several times, which does no harm.
    for (int k = 1; k < 97; ++k)
        values << static_cast<int32_t>(row.minValue + span * k / 97);
    return values;
}

} // namespace

void ParseValueTest::everyTableRow_readsBackWhatItShows()
{
    int rows = 0;
    for (int i = 0; ParamTable[i].menu != -1; ++i) {
        const ParamRow& row = ParamTable[i];
        // Rows with item 0 and rows that cannot be edited are left out, as nobody types a value
        // into them.
        if (row.item == 0 || !IsEditable(row))
            continue;
        ++rows;
        for (int32_t value : valuesOf(row)) {
            const QString text = format(row.format, row.unitOrList, value);
            if (row.format == ChoiceList && text.isEmpty())
                continue; // the empty entry after a list's last "#"
            const TypedValue typed = ParseValueText(row.format, row.unitOrList, text);
            QVERIFY2(typed.kind == TypedValue::Raw && typed.raw == value,
                     qPrintable(QStringLiteral("%1: \"%2\" read as %3 (kind %4), not %5")
                                    .arg(QLatin1String(row.name), text).arg(typed.raw).arg(typed.kind).arg(value)));
        }
    }
    // Without this the test would also pass if the loop had skipped nearly all rows.
    QVERIFY(rows > 100);
}

void ParseValueTest::everyFormatCode_readsBackWhatItShows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("value");
    QTest::newRow("whole, unit") << 0 << QByteArray("m3/h") << 5000;
    QTest::newRow("whole, negative, no unit") << 0 << QByteArray() << -42;
    // The literal is split because C is also a hex digit and would otherwise be taken into the \x
    // escape.
    QTest::newRow("tenths, degrees") << 1 << QByteArray("\xB0" "C") << 215;
    // Shown as -0.5: the whole part is 0, so the minus sign must not be lost with it.
    QTest::newRow("tenths, negative below one") << 1 << QByteArray("\xB0" "C") << -5;
    QTest::newRow("hundredths, empty unit") << 2 << QByteArray() << 302;
    QTest::newRow("hundredths, negative") << 2 << QByteArray("%") << -7;
    QTest::newRow("scale 10, one decimal") << 11 << QByteArray() << 5;
    QTest::newRow("scale 100, two decimals") << 32 << QByteArray("Pa") << 7;
    QTest::newRow("scale 1000, whole") << 30 << QByteArray() << -3;
    QTest::newRow("other negative code is whole") << -11 << QByteArray("s") << 12;
    // The last minute of the day: 23 * 60 + 59 = 1439.
    QTest::newRow("time of day") << int(TimeOfDay) << QByteArray() << 1439;
    QTest::newRow("midnight") << int(TimeOfDay) << QByteArray() << 0;
    QTest::newRow("date, first day") << int(Date) << QByteArray() << 0;
    // From 1-1-2012, four years with one leap day make 1461 days; 31 for January and 28 more reach
    // 29-2-2016, day 1520.
    QTest::newRow("date, 29 February") << int(Date) << QByteArray() << 1520;
    // Fifty years of 365 days and 13 leap days make 18263, which is 1-1-2062.
    QTest::newRow("date, last allowed") << int(Date) << QByteArray() << 18263;
    QTest::newRow("choice") << int(ChoiceList) << QByteArray("Off#On") << 1;
    // The entries count from 0, so "Off#On" has texts for 0 and 1 only. Values without an entry
    // must still come back unchanged.
    QTest::newRow("choice beyond the list") << int(ChoiceList) << QByteArray("Off#On") << 2;
    QTest::newRow("choice below 0") << int(ChoiceList) << QByteArray("Off#On") << -1;
}

void ParseValueTest::everyFormatCode_readsBackWhatItShows()
{
    QFETCH(int, code);
    QFETCH(QByteArray, unit);
    QFETCH(int, value);
    const QString text = format(code, unit.constData(), value);
    const TypedValue typed = ParseValueText(code, unit.constData(), text);
    QCOMPARE(typed.kind, TypedValue::Raw);
    QCOMPARE(typed.raw, value);
}

void ParseValueTest::typedTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TypedValue::Kind>("kind");
    // Wider than a stored value, because a ten-digit number is read before its limits are checked.
    QTest::addColumn<qint64>("raw");
    const QByteArray degrees("\xB0" "C");
    const auto raw = TypedValue::Raw;
    const auto between = TypedValue::BetweenRaws;
    const auto none = TypedValue::NotAValue;
    QTest::newRow("number alone") << 0 << QByteArray("m3/h") << "6200" << raw << qint64(6200);
    QTest::newRow("unit in another case, blanks") << 0 << QByteArray("m3/h") << " 6200 M3/H " << raw << qint64(6200);
    QTest::newRow("tenths with point") << 1 << degrees << "21.5" << raw << qint64(215);
    QTest::newRow("tenths with comma and unit") << 1 << degrees << QStringLiteral("21,5 \u00B0C") << raw << qint64(215);
    QTest::newRow("tenths without decimals") << 1 << degrees << "21" << raw << qint64(210);
    QTest::newRow("tenths, leading point") << 1 << degrees << ".5" << raw << qint64(5);
    // 21.55 is 215.5 raw units; the lower neighbour, 215, is reported.
    QTest::newRow("tenths, finer than a raw unit") << 1 << degrees << "21.55" << between << qint64(215);
    // -0.55 is -5.5 raw units, and the lower neighbour is -6. Rounding toward zero would give -5
    // and name the wrong pair of steps.
    QTest::newRow("negative, finer than a raw unit") << 1 << degrees << "-0.55" << between << qint64(-6);
    QTest::newRow("scale 10, between two raw") << 11 << QByteArray() << "5.5" << between << qint64(5);
    QTest::newRow("plus sign") << 0 << QByteArray() << "+7" << raw << qint64(7);
    QTest::newRow("letters") << 0 << QByteArray("m3/h") << "abc" << none << qint64(0);
    QTest::newRow("empty") << 0 << QByteArray("m3/h") << "" << none << qint64(0);
    QTest::newRow("sign alone") << 0 << QByteArray() << "-" << none << qint64(0);
    QTest::newRow("exponent") << 0 << QByteArray() << "1e3" << none << qint64(0);
    QTest::newRow("another unit") << 0 << QByteArray("m3/h") << "6200 Pa" << none << qint64(0);
    QTest::newRow("more digits than any value") << 0 << QByteArray() << "12345678901" << none << qint64(0);
    QTest::newRow("ten digits still read") << 0 << QByteArray() << "9999999999" << raw << qint64(9999999999);
    QTest::newRow("time") << int(TimeOfDay) << QByteArray() << "7:30" << raw << qint64(450);
    // 24 * 60 = 1440 is one past the last minute, yet the kind is still Raw.
    QTest::newRow("time past midnight reads, the limits refuse it") << int(TimeOfDay) << QByteArray() << "24:00" << raw << qint64(1440);
    QTest::newRow("time, 60 minutes") << int(TimeOfDay) << QByteArray() << "7:60" << none << qint64(0);
    QTest::newRow("time without minutes") << int(TimeOfDay) << QByteArray() << "7" << none << qint64(0);
    // January's 31 days and the 29 of February 2012 put 1 March on day 60.
    QTest::newRow("date as shown") << int(Date) << QByteArray() << " 1-3-2012" << raw << qint64(60);
    QTest::newRow("date with dots") << int(Date) << QByteArray() << "01.03.2012" << raw << qint64(60);
    QTest::newRow("date before 2012") << int(Date) << QByteArray() << "31-12-2011" << raw << qint64(-1);
    QTest::newRow("29 February of a common year") << int(Date) << QByteArray() << "29-2-2013" << none << qint64(0);
    QTest::newRow("day 32") << int(Date) << QByteArray() << "32-1-2012" << none << qint64(0);
    QTest::newRow("month 13") << int(Date) << QByteArray() << "1-13-2012" << none << qint64(0);
    QTest::newRow("choice in another case") << int(ChoiceList) << QByteArray("Off#On") << "on" << raw << qint64(1);
    QTest::newRow("choice by its number in brackets") << int(ChoiceList) << QByteArray("Off#On") << "[5]" << raw << qint64(5);
    QTest::newRow("no such choice") << int(ChoiceList) << QByteArray("Off#On") << "Maybe" << none << qint64(0);
}

void ParseValueTest::typedTexts()
{
    QFETCH(int, code);
    QFETCH(QByteArray, unit);
    QFETCH(QString, text);
    QFETCH(TypedValue::Kind, kind);
    QFETCH(qint64, raw);
    const TypedValue typed = ParseValueText(code, unit.constData(), text);
    QCOMPARE(typed.kind, kind);
    // The raw number means nothing when no value was read, so the 0 in those rows is not compared.
    if (kind != TypedValue::NotAValue)
        QCOMPARE(typed.raw, raw);
}

void ParseValueTest::refusals_sayWhyInThePanelsWords_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    // An empty refusal means that the value is accepted.
    QTest::newRow("on the step") << QByteArray("Supply air 1") << "6200" << QString();
    QTest::newRow("at the upper limit") << QByteArray("Supply air 1") << "20000" << QString();
    QTest::newRow("above") << QByteArray("Supply air 1") << "25000" << "25000 m3/h is above the limit of 20000 m3/h";
    QTest::newRow("below") << QByteArray("Supply air 1") << "-10" << "-10 m3/h is below the limit of 0 m3/h";
    QTest::newRow("between steps") << QByteArray("Supply air 1") << "6205" << "the step is 10 m3/h: 6205 is between 6200 and 6210";
    // With a lower limit of 0 and a step of 100, the values allowed around 50 are 0 and 100.
    QTest::newRow("steps count from the lower limit") << QByteArray("Fire supply air") << "50" << "the step is 100 %: 50 is between 0 and 100";
    QTest::newRow("finer than tenths") << QByteArray("TH(low) outdoortemp") << "12.55"
                                       << QStringLiteral("the step is 0.1 \u00B0C: 12.55 is between 12.5 and 12.6");
    // 20.05 lies between raw 200 and 201, and the reported 200 equals the limit. The refusal must
    // therefore look at the kind as well as the number, and name the limit before the step.
    QTest::newRow("finer than tenths, above") << QByteArray("TH(low) outdoortemp") << "20.05"
                                              << QStringLiteral("20.05 \u00B0C is above the limit of 20.0 \u00B0C");
    QTest::newRow("negative tenths") << QByteArray("TH(low) outdoortemp") << "-19.9" << QString();
    // The row's own upper limit is 100000, but the refusal names 32767, the largest signed 16-bit
    // number, because that is the lower of the two.
    QTest::newRow("a frame's 16 bits") << QByteArray("Supply Air P-zone") << "40000" << "40000 m3/h is above the limit of 32767 m3/h";
    QTest::newRow("time past the day") << QByteArray("Selectclock 1-Time") << "24:00" << "24:00 is above the limit of 23:59";
    QTest::newRow("date past the last") << QByteArray("Real date") << "2-1-2062" << "2-1-2062 is above the limit of 1-1-2062";
    QTest::newRow("date before the first") << QByteArray("Real date") << "31-12-2011" << "31-12-2011 is below the limit of 1-1-2012";
    // The typed text is repeated as its bracketed number, as no entry exists for 5, while the
    // limit is named by the text of its own entry.
    QTest::newRow("choice beyond the row") << QByteArray("Flow control mode") << "[5]" << "[5] is above the limit of 4.0..10V (negative)";
    QTest::newRow("not a number") << QByteArray("Supply air 1") << "six" << QStringLiteral("\u201Csix\u201D is not a number");
    QTest::newRow("not a time") << QByteArray("Selectclock 1-Time") << "noon" << QStringLiteral("\u201Cnoon\u201D is not a time: type it as 7:30");
    // February 2024 has 29 days, so the 30th is refused as no date at all, not as one outside the
    // limits.
    QTest::newRow("not a date") << QByteArray("Real date") << "30-2-2024" << QStringLiteral("\u201C30-2-2024\u201D is not a date: type it as 15-6-2024");
    QTest::newRow("not a choice") << QByteArray("Flow control mode") << "fast" << QStringLiteral("\u201Cfast\u201D is not one of the choices");
}

void ParseValueTest::refusals_sayWhyInThePanelsWords()
{
    QFETCH(QByteArray, row);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    const ParamRow& tableRow = rowNamed(row.constData());
    // Parsing and refusal use the same table row, since the format and list decide how the text is
    // read and the limits and step decide whether it is accepted.
    QCOMPARE(TypedValueRefusal(tableRow, ParseValueText(tableRow.format, tableRow.unitOrList, text)), refusal);
}
