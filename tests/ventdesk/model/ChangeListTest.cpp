/*
 * Checks the lines that tell the user what a send will write, how a long list is cut short, and
 * what reverting a change restores. The tests work on global arrays indexed by parameter id:
 * DeviceValues is what the controller holds, ParamValues the working values, and ChangedFlags
 * marks the clock for writing. Those are reset before each test and each data row, so a test sets
 * only the ids it needs and leaves the others equal on both sides.
 */
#include "ChangeList.h"
#include "ModelTests.h"
#include "ParamIds.h"
#include "ValueStore.h"

#include <QTest>

void ChangeListTest::init()
{
    ResetValueStore();
    ControlBlockKnown = 1; // read with "Get"
}

void ChangeListTest::sendChanges_listWhatTheWritesWillChange_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("known");
    QTest::addColumn<QStringList>("lines");
    // The columns read: id 1, device value 5000, working value 5010, flag 0, control block known.
    QTest::newRow("a control stepped") << 1 << 5000 << 5010 << 0 << 1
                                       << QStringList{"M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h"};
    QTest::newRow("a control, the block unknown: not written") << 1 << 5000 << 5010 << 0 << 0 << QStringList{};
    QTest::newRow("a choice, without a unit") << 92 << 0 << 2 << 0 << 1
        << QStringList{"M02.10 Flow control mode: 0.Constant Flow (internal) \u2192 2.Constant Pressure (negative)"};
    // The clock goes by its flag, not by ControlBlockKnown: it is listed here with the block
    // unknown, and left out in the next row with the block known but the flag 0. The values are
    // minutes of the day, so 600 shows as 10:00 and 660 as 11:00.
    QTest::newRow("the clock, flagged") << 366 << 600 << 660 << 1 << 0
                                        << QStringList{"M60.01 Real time: 10:00 \u2192 11:00"};
    QTest::newRow("the clock, its flag given up by Get") << 366 << 600 << 660 << 0 << 1 << QStringList{};
    // Without a page row there is no caption or unit to use, so the line gives the id and the raw
    // numbers.
    QTest::newRow("a control no page shows") << 170 << 0 << -77 << 0 << 1 << QStringList{"Id 170: 0 \u2192 -77"};
    QTest::newRow("nothing differs") << 1 << 5000 << 5000 << 0 << 1 << QStringList{};
}

void ChangeListTest::sendChanges_listWhatTheWritesWillChange()
{
    QFETCH(int, id);
    QFETCH(int, device);
    QFETCH(int, value);
    QFETCH(int, flag);
    QFETCH(int, known);
    QFETCH(QStringList, lines);
    // Replaces the 1 that init sets before each data row.
    ControlBlockKnown = known;
    DeviceValues[id] = device;
    ParamValues[id] = value;
    ChangedFlags[id] = flag;
    QCOMPARE(SendChanges(), lines);
}

void ChangeListTest::sendChanges_followThePages_thenUnshownControls()
{
    // The values are set in another order than the lines are expected in, so the result shows that
    // the order comes from the pages and not from the writes or the ids.
    ParamValues[170] = 1; // no page
    ParamValues[ParamId::RealTime] = 1; // M60
    ChangedFlags[ParamId::RealTime] = 1;
    ParamValues[12] = 1000; // M04
    ParamValues[ParamId::SupplyAirSetpoints[0]] = 10; // M02
    const QStringList lines = SendChanges();
    // A failed QCOMPARE leaves the test, so the indexing below cannot run past the end of a
    // shorter list.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith("M02.01 "));
    QVERIFY(lines[1].startsWith("M04.01 "));
    QVERIFY(lines[2].startsWith("M60.01 "));
    QVERIFY(lines[3].startsWith("Id 170: "));
}

void ChangeListTest::abridged_showsTheFirstThenHowManyMore_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("last");
    QTest::newRow("none") << 0 << 0 << QString();
    QTest::newRow("20, all shown") << 20 << 20 << "line 20";
    // One line over the limit of 20 gives 20 lines and the closing one, 21 in all. With 118 lines
    // the size is again 21, and 118 - 20 = 98 are counted as more.
    QTest::newRow("21") << 21 << 21 << "and 1 more";
    QTest::newRow("118, a file of zeros") << 118 << 21 << "and 98 more";
}

void ChangeListTest::abridged_showsTheFirstThenHowManyMore()
{
    QFETCH(int, count);
    QFETCH(int, shown);
    QFETCH(QString, last);
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QStringList abridged = AbridgedLines(lines, 20);
    QCOMPARE(abridged.size(), shown);
    // An empty list has no first or last line to ask for.
    if (shown > 0) {
        QCOMPARE(abridged.first(), QStringLiteral("line 1"));
        QCOMPARE(abridged.last(), last);
    }
}

void ChangeListTest::sendQuestion_saysWhatChangedSinceTheReadFirst_andMarksValuesOutsideTheirLimits_data()
{
    QTest::addColumn<int>("readThen");  // "Supply air 2" (id 2) when the changes were made; -1: nothing read
    QTest::addColumn<int>("supplyAir1"); // the working value of id 1; the controller holds 5000
    QTest::addColumn<int>("pZone");      // the working value of "Supply Air P-zone" (id 12, limits 1000 to 100000)
    QTest::addColumn<QStringList>("lines");
    const QString ask = QStringLiteral("Sending data from PC to Ventrova XL, sure to do this?");
    // A readThen of 6000 is what the controller still holds for id 2, so the question comes
    // without the part about changed settings.
    QTest::newRow("nothing changed since the read") << 6000 << 5010 << 1000
        << QStringList{ask, "", "M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h"};
    QTest::newRow("one value changed since the read") << 5500 << 5010 << 1000
        << QStringList{"The controller's settings changed since they were read: 1 value",
                       "M02.02 Supply air 2: 5500 m3/h \u2192 6000 m3/h", "", ask, "",
                       "M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h"};
    QTest::newRow("nothing read before: nothing to compare with") << -1 << 5010 << 1000
        << QStringList{ask, "", "M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h"};
    // A value of 999 is one below the lower limit of 1000. The line is marked but still listed.
    QTest::newRow("outside the limits, marked") << 6000 << 5000 << 999
        << QStringList{ask, "", "M04.01 Supply Air P-zone: 1000 m3/h \u2192 999 m3/h (outside the limits 1000 m3/h to 100000 m3/h)"};
    QTest::newRow("changed since the read, nothing to write") << 5500 << 5000 << 1000
        << QStringList{"The controller's settings changed since they were read: 1 value",
                       "M02.02 Supply air 2: 5500 m3/h \u2192 6000 m3/h", "", ask, "",
                       "No setting differs from Ventrova XL."};
}

void ChangeListTest::sendQuestion_saysWhatChangedSinceTheReadFirst_andMarksValuesOutsideTheirLimits()
{
    QFETCH(int, readThen);
    QFETCH(int, supplyAir1);
    QFETCH(int, pZone);
    QFETCH(QStringList, lines);
    // What the controller holds now, read for this Send.
    DeviceValues[1] = 5000;
    // Both sides of id 2 are equal, so it can appear only as changed since the read, never among
    // the values to send.
    DeviceValues[2] = ParamValues[2] = 6000;
    DeviceValues[12] = 1000;
    ParamValues[1] = supplyAir1;
    ParamValues[12] = pZone;
    // Copied after the device values are set, so the earlier read differs from the present one at
    // index 2 at most.
    std::vector<int32_t> madeAgainst(DeviceValues, DeviceValues + ValuesPerBlock);
    madeAgainst[2] = readThen;
    // Nothing read before is passed as an empty vector; a -1 left at index 2 would look like a
    // value that had changed.
    if (readThen < 0)
        madeAgainst.clear();
    QCOMPARE(SendQuestionLines(madeAgainst, 20), lines);
}

void ChangeListTest::revert_isTheSameAsAChangeNeverMade()
{
    DeviceValues[1] = 5000;
    ParamValues[1] = 5010;
    DeviceValues[ParamId::RealTime] = 600;
    ParamValues[ParamId::RealTime] = 660;
    ChangedFlags[ParamId::RealTime] = 1;
    ParamValues[2] = 7000; // stays
    // The three are id 1, the clock and id 2; the two reverts below must leave the last one alone.
    QCOMPARE(SendChanges().size(), 3);
    RevertChange(1);
    RevertChange(ParamId::RealTime);
    QCOMPARE(SendChanges(), QStringList{"M02.02 Supply air 2: 0 m3/h \u2192 7000 m3/h"});
    QCOMPARE(ParamValues[1], 5000);
    QCOMPARE(ParamValues[ParamId::RealTime], 600);
    // The clock's line depends on its flag too, so putting back 600 alone would not undo the
    // change fully.
    QCOMPARE(ChangedFlags[ParamId::RealTime], 0);
}
