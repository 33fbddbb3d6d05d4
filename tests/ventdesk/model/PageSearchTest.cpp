/*
 * Checks which page rows SearchPageRows finds for a query, with and without the changed-only
 * filter. The test sets the same few changed values for each data row, so the expected counts
 * depend on those values and on the parameter table. Results are compared by their number and by
 * the caption of the first, which also checks that they start in page order.
 */
#include "ModelTests.h"

#include "PageRows.h"
#include "PageSearch.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QTest>

namespace {

// The search gives indices into PageRows, not into ParamTable, so each one goes through tableRow
// to reach its caption.
QStringList captionsOf(const std::vector<int>& found)
{
    QStringList captions;
    for (int k : found)
        captions << RowCaption(PageRows()[k].tableRow, 1);
    return captions;
}

// Counted from the table, so the expected numbers follow when a menu gains or loses rows.
int rowsOfMenu(int menu)
{
    int count = 0;
    for (const PageRow& row : PageRows())
        count += ParamTable[row.tableRow].menu == menu ? 1 : 0;
    return count;
}

} // namespace

void PageSearchTest::init()
{
    ResetValueStore();
    ControlBlockKnown = 1;
}

void PageSearchTest::search_findsByCaptionMenuNumberOrValue_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("changedOnly");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::newRow("a row's menu number") << "M04.01" << false << 1 << "M04.01 Supply Air P-zone";
    QTest::newRow("written short") << "m4.1" << false << 1 << "M04.01 Supply Air P-zone";
    QTest::newRow("a page's menu number") << "M04" << false << rowsOfMenu(4) << "M04.01 Supply Air P-zone";
    QTest::newRow("a page's number written short") << "m4" << false << rowsOfMenu(4) << "M04.01 Supply Air P-zone";
    // "M1" stands for menu 1 and also begins 10 to 13, so the rows of all five menus are expected.
    QTest::newRow("a short number is also a prefix") << "M1" << false << rowsOfMenu(1) + rowsOfMenu(10) + rowsOfMenu(11) + rowsOfMenu(12) + rowsOfMenu(13)
                                                      << "M01.01 Temp NTC1 (ODA)";
    QTest::newRow("a prefix of page numbers") << "M0" << false
        << rowsOfMenu(1) + rowsOfMenu(2) + rowsOfMenu(3) + rowsOfMenu(4) + rowsOfMenu(5) + rowsOfMenu(6) + rowsOfMenu(7) + rowsOfMenu(8) + rowsOfMenu(9)
        << "M01.01 Temp NTC1 (ODA)";
    QTest::newRow("a caption, case aside") << "sUPPLY AIR 3" << false << 1 << "M02.03 Supply air 3";
    // Two rows show this text, ids 2 and 3, as the search without the filter does not ask whether
    // a value was changed.
    QTest::newRow("a value text") << "6210 m3/h" << false << 2 << "M02.02 Supply air 2";
    QTest::newRow("a choice's text") << "constant pressure (neg" << false << 1 << "M02.10 Flow control mode";
    // An empty query finds nothing while the filter is off; with the filter on, it gives all
    // changed rows.
    QTest::newRow("nothing typed, all rows") << "" << false << 0 << QString();
    QTest::newRow("no such row") << "zzz" << false << 0 << QString();
    // The three are ids 2, 92 and 366. Id 3 has a value too, but the same one on both sides.
    QTest::newRow("changed only, nothing typed") << "" << true << 3 << "M02.02 Supply air 2";
    QTest::newRow("changed only, with a query") << "M60" << true << 1 << "M60.01 Real time";
    QTest::newRow("changed only, value text of another row") << "6210" << true << 1 << "M02.02 Supply air 2";
}

void PageSearchTest::search_findsByCaptionMenuNumberOrValue()
{
    QFETCH(QString, query);
    QFETCH(bool, changedOnly);
    QFETCH(int, count);
    QFETCH(QString, first);
    ParamValues[2] = 6210;                       // M02.02, a control stepped
    ParamValues[92] = 2;                         // M02.10, a choice
    ParamValues[366] = 60;                       // M60.01, the clock
    // The clock counts as changed through its flag, not through the differing value alone.
    ChangedFlags[366] = 1;
    ParamValues[3] = DeviceValues[3] = 6210;     // M02.03, the same text, but read so: unchanged
    const QStringList found = captionsOf(SearchPageRows(query, changedOnly));
    QCOMPARE(found.size(), count);
    if (count > 0)
        QCOMPARE(found.first(), first);
}
