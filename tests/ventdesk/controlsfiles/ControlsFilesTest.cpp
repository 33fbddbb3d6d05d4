/*
 * Checks the saved settings' encoding, the spreadsheet text and the limits by calling their
 * functions directly on arrays and byte strings. The codec tests set EncodeControls against
 * DecodeControls: what one writes the other must give back, and refused input must leave the
 * caller's array as it was. The spreadsheet test works through the global ParamValues instead,
 * which it zeroes before filling and again at its end. The limits tests build a block of controls,
 * pass it to ValuesOutsideLimits and check the breaches themselves or the question that
 * LimitsQuestion words from them.
 */
#include "ControlsFile.h"
#include "ControlsLimits.h"
#include "PageRows.h"
#include "PlantedFiles.h"
#include "ParamIds.h"
#include "ParamTable.h"
#include "SpreadsheetExport.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "ValueStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <iterator>

// The file formats alone, without a window.
class ControlsCodecTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_restoresEveryValueBitForBit()
    {
        int32_t values[ValuesPerBlock];
        // The odd multiplier, cut to 16 bits, scatters the values over both signs and makes them
        // differ, so one stored at the wrong index shows: index 1 gives 15470 and index 2 gives
        // -9563.
        for (int i = 0; i < ValuesPerBlock; ++i)
            values[i] = static_cast<int16_t>(0x9E37u * static_cast<uint32_t>(i + 1)); // negatives too
        // The two ends of the 16-bit range replace the first and the last value, so the block's
        // edges and the range's edges are tried together.
        values[0] = INT16_MIN;
        values[199] = INT16_MAX;
        int32_t back[ValuesPerBlock] = {};
        QVERIFY(DecodeControls(EncodeControls(values), back));
        QVERIFY(std::equal(std::begin(values), std::end(values), std::begin(back)));
    }

    void allZero_isZeroBytesAndTheCheckBase()
    {
        const int32_t zero[ValuesPerBlock] = {};
        const QByteArray bytes = EncodeControls(zero);
        // 200 values of 4 bytes each make 800, and the check word adds 4.
        QCOMPARE(bytes.size(), 804);
        QCOMPARE(bytes.left(800), QByteArray(800, '\0'));
        // The check word is the base plus the sum of the values; zeros add nothing, so the base
        // itself must stand here.
        QCOMPARE(qFromLittleEndian<uint32_t>(bytes.constData() + 800), ControlsCheckBase);
    }

    void littleEndianLayout()
    {
        int32_t values[ValuesPerBlock] = {};
        values[1] = -2;
        const QByteArray bytes = EncodeControls(values);
        // Value 1 starts at byte 1 * 4 = 4, and -2 is 0xFFFFFFFE, stored with its lowest byte
        // first.
        QCOMPARE(bytes.mid(4, 4), QByteArray("\xFE\xFF\xFF\xFF", 4));
    }

    // A FIFO in place of the file would hold the open until a writer comes; a device
    // would give zeros without end.
    void load_ofAFifoOrADevice_cannotRead_data()
    {
        QTest::addColumn<Planted>("kind");
        QTest::newRow("FIFO") << Planted::Fifo;
        QTest::newRow("link to /dev/zero") << Planted::ZeroDevice;
    }

    void load_ofAFifoOrADevice_cannotRead()
    {
#ifndef Q_OS_UNIX
        QSKIP("FIFOs and /dev/zero are POSIX's.");
#else
        QFETCH(Planted, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("planted.ctl"));
        plant(kind, path);
        int32_t values[ValuesPerBlock] = {7};
        // Has to be in place before the load, since an open that waits for a writer would not
        // return by itself. The result alone would not tell a prompt refusal from one that came
        // after such a wait; fired() does.
        FifoWatchdog watchdog(path);
        QCOMPARE(LoadControlsFile(path, values), FileLoad::CannotRead);
        QVERIFY2(!watchdog.fired(), "the open waited for a writer");
        // The 7 put in before the load must survive it: a failed load leaves the caller's values
        // alone.
        QCOMPARE(values[0], 7);
#endif
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("accepted");
        int32_t values[ValuesPerBlock];
        for (int i = 0; i < ValuesPerBlock; ++i)
            values[i] = i * 3 - 100;
        const QByteArray good = EncodeControls(values);
        QByteArray changed = good;
        // Byte 68 is the lowest byte of value 17, which turns from 17 * 3 - 100 = -49 into -48.
        // The sum moves by one while the check word stays, so the file is refused.
        changed[4 * 17] = static_cast<char>(changed[4 * 17] + 1);
        QByteArray swapped = good;
        // Swaps the whole 4-byte words of values 3 and 150, -91 and 350. A sum does not depend on
        // order, so the check word still fits and the file is accepted.
        for (int b = 0; b < 4; ++b)
            std::swap(swapped[4 * 3 + b], swapped[4 * 150 + b]);
        QTest::newRow("as saved") << good << true;
        QTest::newRow("one value changed") << changed << false;
        QTest::newRow("two values swapped: the sum holds") << swapped << true;
        QTest::newRow("longer: the rest is ignored") << good + QByteArray(100, 'x') << true;
        QTest::newRow("one byte short") << good.left(803) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("check word broken") << good.left(800) + QByteArray(4, '\0') << false;
        values[9] = -32768;
        values[10] = 32767;
        QTest::newRow("the 16-bit extremes") << EncodeControls(values) << true;
        // These last rows are encoded with the bad value in place, not damaged afterwards, so what
        // is tried is the range. Values are stored in 32 bits but a frame carries 16: 32768 would
        // arrive as -32768, and -32769 as 32767.
        values[10] = 32768;
        QTest::newRow("a value a frame cannot carry") << EncodeControls(values) << false;
        values[10] = 70000;
        QTest::newRow("70000, which would arrive as 4464") << EncodeControls(values) << false;
        values[10] = -32769;
        QTest::newRow("below -32768") << EncodeControls(values) << false;
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, accepted);
        int32_t values[ValuesPerBlock];
        // None of the values i * 3 - 100 is 7, so even a single value written before a refusal
        // would show in the check below.
        std::fill(std::begin(values), std::end(values), 7);
        QCOMPARE(DecodeControls(bytes, values), accepted);
        if (!accepted)
            QVERIFY(std::all_of(std::begin(values), std::end(values), [](int32_t v) { return v == 7; }));
    }

    void spreadsheet_holdsEveryPageRow_asTheFixtureShows()
    {
        // SpreadsheetText() takes its values from this global array; starting from zeros gives the
        // rows not set below a known content.
        std::fill(std::begin(ParamValues), std::end(ParamValues), 0);
        ParamValues[ParamId::TempNtc1] = -5;
        ParamValues[ParamId::SupplyFilterPressure] = 42;
        ParamValues[ParamId::ExhaustFilterPressure] = -17;
        ParamValues[ParamId::SupplyAirSetpoints[0]] = 5000;
        ParamValues[ParamId::FlowControlMode] = 7;       // beyond its choice list
        ParamValues[ParamId::HeatLowOutdoor] = -123;
        ParamValues[ParamId::CoolHighOutdoor] = 300;
        ParamValues[ParamId::ResetActualFailure] = 1;
        // Dates count days from 1 January 2012: the years 2012 to 2015 take 1461 days, and 29
        // February is 59 days into 2016, which makes 1520.
        ParamValues[ParamId::RealDate] = 1520;   // 29 February 2016
        ParamValues[ParamId::SelectClockTimes[0]] = 75;
        ParamValues[143] = 1;      // a choice with commas
        ParamValues[ParamId::IoBoardVersion] = 302;
        const QByteArray sheet = SpreadsheetText();

        // Splitting at LF leaves the CR on each line and, after the final line end, one empty
        // piece, which is taken off before the lines are counted.
        QList<QByteArray> lines = sheet.split('\n');
        QCOMPARE(lines.takeLast(), QByteArray()); // the last line ends with CR LF too
        // One line per page row, so there is no heading line.
        QCOMPARE(lines.size(), int(PageRows().size()));
        QByteArray chosen;
        for (const QByteArray& line : lines) {
            // Six quote marks are three quoted fields, with no stray quote inside a text.
            QVERIFY2(line.endsWith('\r') && line.startsWith("\"M") && line.count('"') == 6, line);
            for (const char* code : {"\"M01-01\"", "\"M01-16\"", "\"M01-17\"", "\"M02-01\"", "\"M02-10\"",
                                     "\"M10-02\"", "\"M10-15\"", "\"M20-98\"", "\"M60-01\"", "\"M60-02\"",
                                     "\"M60-11\"", "\"M70-10\"", "\"M70-11\"", "\"M80-02\"", "\"M99-04\""})
                if (line.startsWith(code))
                    chosen += line + '\n';
        }
        // The rows were gathered in the sheet's order, not in that of the code list, and got their
        // LF back. The comparison therefore covers their order and their CR LF ends as well as
        // their texts.
        QCOMPARE(chosen, readAll(QStringLiteral(VENTROVA_TEST_SOURCE_DIR "/controlsfiles/fixtures/export-chosen-rows.csv")));
        QVERIFY(lines.first().startsWith("\"M01-01\""));
        QVERIFY(lines.last().startsWith("\"M99-04\""));
        QCOMPARE(SpreadsheetText(), sheet); // twice the same
        std::fill(std::begin(ParamValues), std::end(ParamValues), 0);
    }
};

// The limits a loaded file is held to.
class ControlsLimitsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row changes one control in a block that otherwise breaks no limit. The pairs at 999 and
    // 1000, and at 20000 and 20001, pin both limits as allowed values. The last two rows show that
    // a read-only value or an id without a page row is never a breach, whatever it holds.
    void breaches_areValuesOutsideTheirEditableRowsRange_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("breach");
        QTest::newRow("Supply Air P-zone 999, below its 1000") << 12 << 999 << true;
        QTest::newRow("Supply Air P-zone 1000, its minimum") << 12 << 1000 << false;
        QTest::newRow("Supply air 1 20000, its maximum") << 1 << 20000 << false;
        QTest::newRow("Supply air 1 20001") << 1 << 20001 << true;
        QTest::newRow("Summernight ventilation speed 0, of 1 to 4") << 89 << 0 << true;
        QTest::newRow("TH(low) outdoortemp -201, of -200 to 200") << 67 << -201 << true;
        QTest::newRow("a failure record, read-only") << 83 << 7 << false;
        QTest::newRow("id 170, on no page") << 170 << -77 << false;
    }

    void breaches_areValuesOutsideTheirEditableRowsRange()
    {
        QFETCH(int, id);
        QFETCH(int, value);
        QFETCH(bool, breach);
        int32_t controls[ValuesPerBlock];
        // Zeros would not do as a starting point, because 0 itself lies outside the limits of 35
        // settings. From the minimums, the one changed control is the only possible breach.
        lowestSettings(controls);
        controls[id] = value;
        const std::vector<LimitBreach> breaches = ValuesOutsideLimits(controls);
        QCOMPARE(breaches.size(), size_t(breach ? 1 : 0));
        if (breach) {
            // A breach names its row in ParamTable, not the parameter's id, so the id is looked up
            // there.
            QCOMPARE(ParamTable[breaches[0].tableRow].id, id);
            QCOMPARE(breaches[0].value, value);
        }
    }

    void question_namesTheCountAndTheFirstFive_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("question");
        // An id of -1 leaves every control at 0. Of the 35 breaches five are spelled out, in menu
        // order, and the other 30 are only counted.
        QTest::newRow("a file of zeros") << -1
            << "35 settings in this file lie outside their limits:\n"
               "M02.09 Summernight ventilation speed: 0, limits 1 to 4\n"
               "M03.02 Maximum speed wheel: 0 %, limits 50 % to 100 %\n"
               "M03.03 Maximum inactivety period: 0 hrs, limits 1 hrs to 999 hrs\n"
               "M04.01 Supply Air P-zone: 0 m3/h, limits 1000 m3/h to 100000 m3/h\n"
               "M04.02 Supply Air I-time: 0 sec, limits 1 sec to 240 sec\n"
               "and 30 more\n\nLoad the file all the same?";
        // This row is held in tenths: -201 reads -20.1 and its minimum of -200 reads -20.0. A
        // single breach takes the singular wording and has no "and ... more" line.
        QTest::newRow("one value, a tenth beyond") << 67
            << "1 setting in this file lies outside its limits:\n"
               "M10.02 TH(low) outdoortemp: -20.1 \u00B0C, limits -20.0 \u00B0C to 20.0 \u00B0C\n"
               "\nLoad the file all the same?";
    }

    void question_namesTheCountAndTheFirstFive()
    {
        QFETCH(int, id);
        QFETCH(QString, question);
        int32_t controls[ValuesPerBlock] = {};
        if (id >= 0) {
            lowestSettings(controls);
            controls[id] = -201;
        }
        QCOMPARE(LimitsQuestion(ValuesOutsideLimits(controls), LoadAllTheSame), question);
    }

private:
    // Every control at its row's minimum, the rest 0.
    static void lowestSettings(int32_t* controls)
    {
        std::fill(controls, controls + ValuesPerBlock, 0);
        // A row with menu -1 ends the table. The table also has ids from ValuesPerBlock up, which
        // are not controls; without the test on the id they would be written past the end of the
        // array.
        for (int i = 0; ParamTable[i].menu != -1; ++i)
            if (ParamTable[i].id < ValuesPerBlock)
                controls[ParamTable[i].id] = ParamTable[i].minValue;
    }
};

#include "ControlsFilesTest.moc"

// Only the classes listed here are run; a new test class has to be added, or it compiles without
// ever being tried.
int main(int argc, char** argv) { return runTestClasses<ControlsCodecTest, ControlsLimitsTest>(argc, argv); }
