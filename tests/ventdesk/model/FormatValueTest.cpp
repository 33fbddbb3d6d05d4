/*
 * Checks how a number becomes the text shown to the user, for times, dates, choices from a list
 * and scaled numbers with a unit. A code selects the kind: -1 is a list, -2 a time, -3 a date, and
 * codes from 0 up hold scale and decimals. The tests call the formatter directly, at the limits of
 * 32-bit values, and by way of rows of the parameter table. Many results pass through the one
 * shared FormatBuffer, so they are copied or compared before the next call.
 */
#include "ModelTests.h"

#include "FormatValue.h"
#include "ParamTable.h"

#include <QTest>
#include <climits>
#include <cstring>

namespace {

// Returns a copy, so that the result stays valid when the next call overwrites the shared buffer.
QByteArray format(int32_t code, const char* unitOrList, int32_t value)
{
    FormatValueInto(FormatBuffer, FormatBufferSize, code, unitOrList, value);
    return QByteArray(FormatBuffer);
}

// Searches up to the end row, whose menu is -1, and returns the first row with exactly this name,
// case included. Without a match the result is -1.
int rowOf(const char* name)
{
    for (int i = 0; ParamTable[i].menu != -1; ++i)
        if (std::strcmp(ParamTable[i].name, name) == 0)
            return i;
    return -1;
}

// The list ends in '#', so behind the ten named choices 0 to 9 stands an empty one at index 10.
// Only index 11 is out of range.
constexpr const char* AnalogInputs = "0.No function#1.No function#2.No function#3.Proportional ventilation"
                                     "#4.Supply air press. 0..500Pa#5.Exhaust air press. 0..500Pa"
                                     "#6.Supply air press. 0..300Pa#7.Exhaust air press. 0..300Pa"
                                     "#8.Supply air 0..10V#9.Exhaust air 0..10V#";

} // namespace

void FormatValueTest::formatsAsTheControllerShows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("expected");

    // The degree sign is the single byte 0xB0. The literal is split because C is a hexadecimal
    // digit and would otherwise be read as part of the escape.
    const QByteArray degrees("\xB0" "C");
    QTest::newRow("time 0") << -2 << QByteArray() << 0 << QByteArray("0:00");
    QTest::newRow("time 75") << -2 << QByteArray() << 75 << QByteArray("1:15");
    QTest::newRow("time 1439") << -2 << QByteArray() << 1439 << QByteArray("23:59");
    // C++ rounds division towards zero: -65 / 60 is -1 and -65 % 60 is -5, so both parts carry a
    // minus.
    QTest::newRow("time negative keeps both signs") << -2 << QByteArray() << -65 << QByteArray("-1:-5");
    QTest::newRow("time ignores unit") << -2 << QByteArray("min") << 61 << QByteArray("1:01");

    QTest::newRow("date day 0") << -3 << QByteArray() << 0 << QByteArray(" 1-1-2012");
    // Day 0 is 1 January 2012. January takes 31 days, so day 59 is the 29th of February: 59 - 31 =
    // 28, counted from 0.
    QTest::newRow("date 29 February 2012") << -3 << QByteArray() << 59 << QByteArray("29-2-2012");
    QTest::newRow("date 1 March 2012") << -3 << QByteArray() << 60 << QByteArray(" 1-3-2012");
    QTest::newRow("date 31 December 2012") << -3 << QByteArray() << 365 << QByteArray("31-12-2012");
    QTest::newRow("date 1 January 2013") << -3 << QByteArray() << 366 << QByteArray(" 1-1-2013");
    QTest::newRow("date 28 February 2013") << -3 << QByteArray() << 424 << QByteArray("28-2-2013");
    QTest::newRow("date 1 March 2013") << -3 << QByteArray() << 425 << QByteArray(" 1-3-2013");
    // The years 2012 to 2015 have 366 + 3 * 365 = 1461 days, so 1 January 2016 is day 1461, and 59
    // days later comes 29 February.
    QTest::newRow("date 29 February 2016") << -3 << QByteArray() << 1520 << QByteArray("29-2-2016");
    QTest::newRow("date 18262") << -3 << QByteArray() << 18262 << QByteArray("31-12-2061");
    QTest::newRow("date 18263, highest editable") << -3 << QByteArray() << 18263 << QByteArray(" 1-1-2062");
    // Negative days are not carried back into 2011: the day shown is simply the value plus one, so
    // -1 gives 0 and -40 gives -39.
    QTest::newRow("date -1 stays in January 2012") << -3 << QByteArray() << -1 << QByteArray(" 0-1-2012");
    QTest::newRow("date -40") << -3 << QByteArray() << -40 << QByteArray("-39-1-2012");

    QTest::newRow("list first") << -1 << QByteArray("Off#On") << 0 << QByteArray("Off");
    QTest::newRow("list last") << -1 << QByteArray("Off#On") << 1 << QByteArray("On");
    // A value without an entry in the list is shown as the bare number in brackets.
    QTest::newRow("list one past the end") << -1 << QByteArray("Off#On") << 2 << QByteArray("[2]");
    QTest::newRow("list negative") << -1 << QByteArray("Off#On") << -1 << QByteArray("[-1]");
    QTest::newRow("list entry with comma") << -1 << QByteArray("0. 19k2,E,1#1. 19k2,N,2") << 1
                                           << QByteArray("1. 19k2,N,2");
    QTest::newRow("list trailing # gives empty entry") << -1 << QByteArray(AnalogInputs) << 10 << QByteArray();
    QTest::newRow("list trailing # then out of range") << -1 << QByteArray(AnalogInputs) << 11
                                                       << QByteArray("[11]");
    QTest::newRow("list entry 9 before trailing #") << -1 << QByteArray(AnalogInputs) << 9
                                                    << QByteArray("9.Exhaust air 0..10V");
    // An empty list counts as one empty entry, so 0 gives an empty text and 1 is already out of
    // range.
    QTest::newRow("empty list, value 0") << -1 << QByteArray() << 0 << QByteArray();
    QTest::newRow("empty list, value 1") << -1 << QByteArray() << 1 << QByteArray("[1]");

    QTest::newRow("whole units") << 0 << QByteArray("m3/h") << 5000 << QByteArray("5000 m3/h");
    QTest::newRow("whole units, empty unit keeps the blank") << 0 << QByteArray() << 2 << QByteArray("2 ");
    QTest::newRow("whole units negative") << 0 << QByteArray("Pa") << -12 << QByteArray("-12 Pa");
    QTest::newRow("tenths") << 1 << degrees << 200 << QByteArray("20.0 \xB0" "C");
    QTest::newRow("tenths zero") << 1 << degrees << 0 << QByteArray("0.0 \xB0" "C");
    QTest::newRow("tenths -5 keeps the sign") << 1 << degrees << -5 << QByteArray("-0.5 \xB0" "C");
    QTest::newRow("tenths -123") << 1 << degrees << -123 << QByteArray("-12.3 \xB0" "C");
    QTest::newRow("hundredths, empty unit") << 2 << QByteArray() << 302 << QByteArray("3.02 ");
    QTest::newRow("hundredths -7") << 2 << QByteArray("%") << -7 << QByteArray("-0.07 %");
    QTest::newRow("hundredths -100") << 2 << QByteArray("%") << -100 << QByteArray("-1.00 %");
    // The last digit of the code gives the decimals and the digit before it a power of ten to
    // multiply by. Code 11 turns 5 into 50 and shows 5.0, and code 32 turns 7 into 7000 and shows
    // 70.00.
    QTest::newRow("scale 10, one decimal") << 11 << QByteArray() << 5 << QByteArray("5.0 ");
    QTest::newRow("scale 1000, two decimals") << 32 << QByteArray("V") << 7 << QByteArray("70.00 V");
    QTest::newRow("scale 100, whole units") << 20 << QByteArray("x") << -3 << QByteArray("-300 x");
    // A tens digit of 4 leaves the value alone, and a last digit of 3 adds no decimals, so 9 stays
    // 9.
    QTest::newRow("scale digit 4 does not scale") << 43 << QByteArray("u") << 9 << QByteArray("9 u");
    QTest::newRow("negative code -11: no scale, no decimals") << -11 << QByteArray("u") << 9 << QByteArray("9 u");
}

void FormatValueTest::formatsAsTheControllerShows()
{
    QFETCH(int, code);
    QFETCH(QByteArray, unit);
    QFETCH(int, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(format(code, unit.constData(), value), expected);
}

void FormatValueTest::extremeValues_stayInsideTheBuffer_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("expected");
    // -2147483648 is -35791394 whole hours of 60 minutes and 8 minutes more, both parts negative.
    QTest::newRow("time INT32_MIN") << -2 << INT32_MIN << QByteArray("-35791394:-8");
    QTest::newRow("date INT32_MIN") << -3 << INT32_MIN << QByteArray("-2147483647-1-2012");
    // The empty expectation means that the text is not compared. For this row only the guard byte
    // and the length are checked.
    QTest::newRow("date INT32_MAX") << -3 << INT32_MAX << QByteArray();
    QTest::newRow("list INT32_MIN") << -1 << INT32_MIN << QByteArray("[-2147483648]");
    QTest::newRow("tenths INT32_MIN") << 1 << INT32_MIN << QByteArray("-214748364.8 ");
    QTest::newRow("hundredths INT32_MIN") << 2 << INT32_MIN << QByteArray("-21474836.48 ");
    // The scaled number no longer fits in 32 bits, so this row fails if the multiplication is done
    // in that width.
    QTest::newRow("scaled by 1000 INT32_MIN") << 30 << INT32_MIN << QByteArray("-2147483648000 ");
    QTest::newRow("scaled by 1000 INT32_MAX") << 30 << INT32_MAX << QByteArray("2147483647000 ");
}

void FormatValueTest::extremeValues_stayInsideTheBuffer()
{
    QFETCH(int, code);
    QFETCH(int, value);
    QFETCH(QByteArray, expected);
    // A guard byte past the buffer must survive every call.
    char buffer[FormatBufferSize + 1];
    // The whole array is filled with a known byte, so a write to the one place behind the stated
    // size shows up as a changed value.
    std::memset(buffer, 0x5A, sizeof buffer);
    FormatValueInto(buffer, FormatBufferSize, code, "", value);
    QCOMPARE(buffer[FormatBufferSize], '\x5A');
    // The length must be below the size and not equal to it, as the closing zero needs a place of
    // its own inside the buffer.
    QVERIFY(std::strlen(buffer) < FormatBufferSize);
    if (!expected.isEmpty())
        QCOMPARE(QByteArray(buffer), expected);
}

void FormatValueTest::tableRows_formatThroughTheirUnitAndList_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("whole number and unit") << QByteArray("Supply air 1") << 5000 << QByteArray("5000 m3/h");
    QTest::newRow("negative tenths, degree sign") << QByteArray("Temp NTC1 (ODA)") << -5 << QByteArray("-0.5 \xB0" "C");
    QTest::newRow("hundredths, empty unit") << QByteArray("Version number software") << 302 << QByteArray("3.02 ");
    QTest::newRow("choice with a comma") << QByteArray("Bypass position") << 1 << QByteArray("1.Exhaust, modulated");
    QTest::newRow("date") << QByteArray("Real date") << 18263 << QByteArray(" 1-1-2062");
    QTest::newRow("time of day") << QByteArray("Selectclock 1-Time") << 1410 << QByteArray("23:30");
    QTest::newRow("last choice") << QByteArray("Input 1") << 26 << QByteArray("26.Enable time clock");
    // One past the last choice gives an empty text here and not "[27]", the same result as for a
    // list that ends in '#'.
    QTest::newRow("past the last choice") << QByteArray("Input 1") << 27 << QByteArray("");
}

void FormatValueTest::tableRows_formatThroughTheirUnitAndList()
{
    QFETCH(QByteArray, name);
    QFETCH(int, value);
    QFETCH(QByteArray, expected);
    // Only the row number is passed: code and unit or list come from the table, so this also fails
    // when a row's entries are wrong.
    FormatValue(rowOf(name.constData()), value);
    QCOMPARE(QByteArray(FormatBuffer), expected);
}
