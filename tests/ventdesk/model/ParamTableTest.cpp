/*
 * Walks ParamTable from its first row to the end marker, a row with menu -1, and checks the rules
 * its rows keep: how pages are laid out, which rows can be edited and in what steps, how many
 * texts the choice lists hold and which bytes the texts use. Rows with item 0 are page headers. A
 * row is editable when its minValue lies below its maxValue; otherwise both are 0, and so is the
 * step.
 */
#include "ModelTests.h"

#include "FormatValue.h"
#include "ParamIds.h"
#include "ParamTable.h"

#include <QPair>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

bool isPageMenu(int menu)
{
    static const QSet<int> pages = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 50, 60, 70, 80, 90, 99};
    return pages.contains(menu);
}

int endRow()
{
    // The index of the end marker is also the number of rows before it, headers included.
    int i = 0;
    while (ParamTable[i].menu != -1)
        ++i;
    return i;
}

int entries(const char* list)
{
    // Entries are separated by '#', so there is one more entry than there are signs: "a#b" has 2.
    // A trailing '#' adds an empty last entry, "a#b#" has 3, which is why two counts below are
    // written as + 1.
    int n = 1;
    for (const char* p = list; *p; ++p)
        n += *p == '#';
    return n;
}

} // namespace

void ParamTableTest::table_isPagesEachOpenedByItsHeaderRow()
{
    QSet<int> menusSeen;
    QSet<QPair<int, int>> places;
    // No row has menu -2, so the first row of the table counts as the start of a new page and must
    // be a header.
    int menu = -2;
    for (int i = 0; i < endRow(); ++i) {
        const ParamRow& row = ParamTable[i];
        const QByteArray what = QByteArray(row.name) + " (row " + QByteArray::number(i) + ")";
        QVERIFY2(isPageMenu(row.menu) || row.menu == 30, what);
        if (row.menu != menu) { // a new page starts with its header, and no page comes twice
            QVERIFY2(row.item == 0 && !menusSeen.contains(row.menu), what);
            menusSeen.insert(row.menu);
            menu = row.menu;
        } else {
            QVERIFY2(row.item >= 1 && row.item <= 99, what);
        }
        QVERIFY2(!places.contains({row.menu, row.item}), what);
        places.insert({row.menu, row.item});
    }
    // The constant counts the end marker as well.
    QCOMPARE(ParamTableRows, endRow() + 1);
}

void ParamTableTest::editableChoiceRows_haveATextForEveryValue()
{
    for (int i = 0; i < endRow(); ++i) {
        const ParamRow& row = ParamTable[i];
        if (row.item == 0 || row.format != ChoiceList || row.minValue >= row.maxValue)
            continue;
        // The loop ends only because step is above 0 on editable rows, which
        // rows_areEditableExactlyWithAStepOf1_10_100 checks.
        for (int32_t value = row.minValue; value <= row.maxValue; value += row.step) {
            FormatValue(i, value);
            // FormatValue leaves its text in the shared FormatBuffer, so it has to be looked at
            // before the next call.
            QVERIFY2(FormatBuffer[0] != '\0', QByteArray(row.name) + " = " + QByteArray::number(value));
        }
    }
}

void ParamTableTest::rows_areEditableExactlyWithAStepOf1_10_100()
{
    for (int i = 0; i < endRow(); ++i) {
        const ParamRow& row = ParamTable[i];
        if (row.item == 0)
            continue;
        const QByteArray what = QByteArray(row.name) + " (row " + QByteArray::number(i) + ")";
        if (row.minValue < row.maxValue)
            QVERIFY2(row.step == 1 || row.step == 10 || row.step == 100, what);
        else
            QVERIFY2(row.minValue == 0 && row.maxValue == 0 && row.step == 0, what);
        // Ids 0 and 165 to 255 belong to no row.
        QVERIFY2((row.id >= 1 && row.id <= 164) || (row.id >= 256 && row.id <= 452), what);
    }
}

void ParamTableTest::choiceLists_haveTheirEntryCounts_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("count");
    QTest::newRow("FlowModeList") << QByteArray("Flow control mode") << 5;
    QTest::newRow("DigitalInputList, trailing #") << QByteArray("Input 1") << 27 + 1;
    QTest::newRow("OpenClosedList") << QByteArray("Actual input 1") << 2;
    QTest::newRow("RelayList") << QByteArray("Relay 1") << 14;
    QTest::newRow("OffOnList") << QByteArray("Relay 1 control (Off/On)") << 2;
    QTest::newRow("AnalogOutputList") << QByteArray("Analog output 1") << 10;
    QTest::newRow("ComportList") << QByteArray("Comport 1") << 6;
    QTest::newRow("AnalogInputList, trailing #") << QByteArray("Analog Input 1 (io board)") << 10 + 1;
    QTest::newRow("SupplyControlList") << QByteArray("Controlmode supply temp.") << 2;
    QTest::newRow("BypassList") << QByteArray("Bypass position") << 5;
    QTest::newRow("NoYesList") << QByteArray("Heat Exchanger") << 2;
    QTest::newRow("FailureList") << QByteArray("Last1 failure") << 51;
    QTest::newRow("OverruleList") << QByteArray("Force digin 1") << 3;
    QTest::newRow("SensorFunctionList") << QByteArray("Function T6") << 5;
    QTest::newRow("NumberedNoYesList") << QByteArray("Switch SAG 0-3CV") << 2;
    QTest::newRow("VentSpeedList") << QByteArray("Selectclock 1-Ventspeed") << 6;
    QTest::newRow("DayList") << QByteArray("Selectclock 1-Day") << 11;
    QTest::newRow("ModbusLineList") << QByteArray("Baudrate,parity") << 4;
    QTest::newRow("SdStatusList") << QByteArray("Status") << 14;
    QTest::newRow("SdActionList") << QByteArray("Save parameters on SD card") << 5;
}

void ParamTableTest::choiceLists_haveTheirEntryCounts()
{
    QFETCH(QByteArray, name);
    QFETCH(int, count);
    for (int i = 0; i < endRow(); ++i) {
        // The first row with exactly this caption decides. Leaving the loop without a match means
        // the caption has changed in the table.
        if (name == ParamTable[i].name) {
            QCOMPARE(ParamTable[i].format, -1);
            QCOMPARE(entries(ParamTable[i].unitOrList), count);
            return;
        }
    }
    QFAIL("no such row: " + name);
}

void ParamTableTest::filterPressures_appearTwice()
{
    QList<QByteArray> names364, names365;
    for (int i = 0; i < endRow(); ++i) {
        if (ParamTable[i].id == ParamId::ExhaustFilterPressure)
            names364 << ParamTable[i].name;
        if (ParamTable[i].id == ParamId::SupplyFilterPressure)
            names365 << ParamTable[i].name;
    }
    // The two captions of an id differ only in the case of one letter. The lists follow the table,
    // so their order is checked too: the first is the row RowValueText formats through.
    QCOMPARE(names364, (QList<QByteArray>{"Press Exhaust filter", "Press exhaust filter"}));
    QCOMPARE(names365, (QList<QByteArray>{"Press Supply filter", "Press supply filter"}));
}

void ParamTableTest::processSettings_areTheOnlyEditableProcessRows()
{
    using namespace ParamId;
    QSet<int> settings = {ResetActualFailure, ResetFailureList, RealTime, RealDate, SaveParametersToSd,
                          RestoreParametersFromSd, ForceVentilation, ForceSpeedVentilation};
    for (int id : InputForces)
        settings << id;
    QSet<int> editableProcess;
    for (int i = 0; i < endRow(); ++i) {
        const ParamRow& row = ParamTable[i];
        if (row.item == 0)
            continue;
        const bool editable = row.minValue < row.maxValue;
        if (row.id >= 256 && editable)
            editableProcess << row.id;
        // Below 256 the rule is the other way round: each row can be edited, except those of the
        // failure history.
        if (row.id < 256)
            QCOMPARE(editable, std::ranges::find(FailureHistory, row.id) == std::end(FailureHistory));
    }
    // Comparing whole sets catches both a setting that became read-only and a process value that
    // became editable.
    QCOMPARE(editableProcess, settings);
}

void ParamTableTest::texts_useCodePage1252()
{
    for (int i = 0; i < endRow(); ++i) {
        // In code page 1252 the degree sign is the single byte B0, so the unit is two bytes long.
        // The expected literal is split because C is a hex digit and "\xB0C" would be read as one
        // escape.
        if (ParamTable[i].format >= 0 && std::strstr(ParamTable[i].unitOrList, "C") != nullptr
            && std::strlen(ParamTable[i].unitOrList) == 2)
            QCOMPARE(QByteArray(ParamTable[i].unitOrList), QByteArray("\xB0" "C"));
    }
    // The two captions are the outdoor and the supply temperature, each with a double space.
    int doubled = 0;
    for (int i = 0; i < endRow(); ++i)
        doubled += QByteArray(ParamTable[i].name).startsWith("TC(hi)  ");
    QCOMPARE(doubled, 2);
}
