/*
 * Checks PageRows against ParamTable, and the text RowValueText gives for an id. The rows that
 * belong on a page are counted in the table first, then each page row is held against the table
 * row it points to. The text cases write straight into the shared ParamValues.
 */
#include "MenuPages.h"
#include "ModelTests.h"
#include "PageRows.h"
#include "ParamIds.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QTest>

void PageRowsTest::pageRows_areTheTableRowsOfPagedMenusInOrder()
{
    int previous = -1;
    int expected = 0;
    for (int i = 0; ParamTable[i].menu != -1; ++i)
        if (ParamTable[i].item != 0 && PageOfMenu(ParamTable[i].menu) >= 0)
            ++expected;
    QCOMPARE(int(PageRows().size()), expected);
    for (const PageRow& row : PageRows()) {
        // Strictly rising indices together with the equal count mean that no paged row is missing
        // or listed twice.
        QVERIFY(row.tableRow > previous);
        previous = row.tableRow;
        const ParamRow& table = ParamTable[row.tableRow];
        QCOMPARE(row.id, table.id);
        QVERIFY2(table.item != 0, table.name);
        QCOMPARE(MenuPages[row.page].menu, table.menu);
    }
}

void PageRowsTest::rowValueText_formatsThroughTheFirstRow_orGivesQuestionMark()
{
    ParamValues[ParamId::SupplyFilterPressure] = 77;
    ParamValues[ParamId::BypassPosition] = 2;
    QCOMPARE(RowValueText(ParamId::SupplyFilterPressure), QStringLiteral("77 Pa"));
    QCOMPARE(RowValueText(ParamId::BypassPosition), QStringLiteral("2.Supply"));
    // No table row holds this id at all.
    QCOMPARE(RowValueText(ParamId::FrostProtection), QStringLiteral("?"));
    QCOMPARE(RowValueText(ParamId::ForceVentilation), QStringLiteral("?")); // menu 30 has no page
    ParamValues[ParamId::SupplyFilterPressure] = 0;
    ParamValues[ParamId::BypassPosition] = 0;
}
