/*
 * Drives the search box of the main window with simulated keys and clicks, then checks the match
 * list, the page opened, the focus and the selected row. The windows are started before each test
 * and stopped after it, while the values live in global arrays that tests write directly. After
 * such a write RefreshAllRows has to run before the list is checked. Matches are read by column: 0
 * is the page, 1 the row's number and caption, 2 its value text.
 */
#include "EditPanel.h"
#include "MainWindowFixture.h"
#include "PageRows.h"

#include <QAccessible>
#include <QCheckBox>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace {

// Looked up through Form1 at each call, because the windows are started anew for each test and a
// kept pointer would belong to an earlier one.
QTreeWidget* matches() { return Form1->ListMatches; }

QStringList matchedRows()
{
    QStringList rows;
    for (int i = 0; i < matches()->topLevelItemCount(); ++i)
        rows << matches()->topLevelItem(i)->text(1);
    return rows;
}

} // namespace

// The search above the pages: Ctrl+F, its list of matches from all pages, and going to a row.
class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        ValuesStale = ProcessValuesStale = 0;
        // With the control block unknown, changed controls do not count as changes, and the
        // changed-only test would find no row.
        ControlBlockKnown = 1;
    }
    void cleanup() { stopWindows(); }

    void ctrlF_searchesAllPages_listingEachMatchWithItsPage()
    {
        QTest::keyClick(Form1, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), Form1->EditSearch);
        QTest::keyClicks(Form1->EditSearch, QStringLiteral("supply"));
        QVERIFY(matches()->isVisible());
        QVERIFY(matches()->topLevelItemCount() > 1);
        // Selects the old query so that the next keys replace it; without this the box would hold
        // "supplym60.01".
        QTest::keyClick(Form1->EditSearch, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Form1->EditSearch, QStringLiteral("m60.01"));
        QCOMPARE(matchedRows(), QStringList{"M60.01 Real time"});
        QCOMPARE(matches()->topLevelItem(0)->text(0), QStringLiteral("M60 Time clock"));
        QCOMPARE(matches()->topLevelItem(0)->text(2), QStringLiteral("0:00"));
        QCOMPARE(QAccessible::queryAccessibleInterface(Form1->EditSearch)->text(QAccessible::Name), QStringLiteral("Search all pages"));
        // The number of matches is also given to screen readers, through the accessible
        // description of the box.
        QCOMPARE(QAccessible::queryAccessibleInterface(Form1->EditSearch)->text(QAccessible::Description), QStringLiteral("1 rows found"));
        QVERIFY(Form1->EditSearch->toolTip().contains(QStringLiteral("Ctrl+F")));
    }

    void enter_goesToTheFirstMatch_andOpensItsPanel()
    {
        Form1->EditSearch->setFocus();
        QTest::keyClicks(Form1->EditSearch, QStringLiteral("Supply air 3"));
        QTest::keyClick(Form1->EditSearch, Qt::Key_Return);
        QCOMPARE(Form1->PageControl1->currentIndex(), PageOfMenu(2));
        QCOMPARE(QApplication::focusWidget(), fieldNamed("Supply air 3"));
        // EditSelection holds the slot of the row being edited, or -1 when there is none.
        QCOMPARE(EditSelection, slotNamed("Supply air 3"));
        QVERIFY(Form1->PanelEdit->isVisible());
        QVERIFY(!matches()->isVisible());
        Form1->EditSearch->setFocus(); // back to the search: its list again
        QVERIFY(matches()->isVisible());
    }

    void downAndEnter_orAClick_goToTheChosenMatch()
    {
        Form1->EditSearch->setFocus();
        QTest::keyClicks(Form1->EditSearch, QStringLiteral("M04"));
        // The first Down only moves the focus from the box to the list, with its first match
        // current; the second Down reaches M04.02.
        QTest::keyClick(Form1->EditSearch, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), matches());
        QTest::keyClick(matches(), Qt::Key_Down);
        const QString second = matches()->currentItem()->text(1);
        QTest::keyClick(matches(), Qt::Key_Return);
        QCOMPARE(Form1->PageControl1->currentIndex(), PageOfMenu(4));
        QCOMPARE(second, QStringLiteral("M04.02 Supply Air I-time"));
        QCOMPARE(QApplication::focusWidget(), fieldNamed("Supply Air I-time"));

        Form1->EditSearch->setFocus();
        QTest::keyClick(Form1->EditSearch, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Form1->EditSearch, QStringLiteral("Temp NTC2"));
        QTreeWidgetItem* item = matches()->topLevelItem(0);
        // The click goes to the viewport because visualItemRect gives its rectangle in viewport
        // coordinates.
        QTest::mouseClick(matches()->viewport(), Qt::LeftButton, {}, matches()->visualItemRect(item).center());
        QCOMPARE(Form1->PageControl1->currentIndex(), PageOfMenu(1));
        QCOMPARE(QApplication::focusWidget(), fieldNamed("Temp NTC2 (SUP)"));
        QCOMPARE(EditSelection, -1); // a read-only row opens no panel
    }

    // Each reply rewrites the values: the list keeps its lines, the one chosen and its scrolling.
    void newValues_rewriteTheMatchesInPlace()
    {
        Form1->EditSearch->setFocus();
        QTest::keyClicks(Form1->EditSearch, QStringLiteral("M0")); // M01 to M09: more than the list shows
        QVERIFY(matches()->topLevelItemCount() > 60);
        // Item 60 is far enough down that the list must scroll to show it, so a list that jumps
        // back to the top would be noticed.
        QTreeWidgetItem* chosen = matches()->topLevelItem(60);
        matches()->setCurrentItem(chosen);
        matches()->scrollToItem(chosen);
        const int scrolled = matches()->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        // Column 0 carries the row's slot as user data. The slot indexes RowControls, which leads
        // to the value's id and to the table row that formats it.
        const int slot = chosen->data(0, Qt::UserRole).toInt();
        ParamValues[RowControls[slot].id] += 1;
        RefreshAllRows();
        // Compares pointers, not texts: a list that was emptied and filled again would hold other
        // items, even with the same lines.
        QCOMPARE(matches()->topLevelItem(60), chosen);
        QCOMPARE(matches()->currentItem(), chosen);
        QCOMPARE(matches()->verticalScrollBar()->value(), scrolled);
        QCOMPARE(chosen->text(2), RowLineText(RowControls[slot].tableRow, ParamValues[RowControls[slot].id]));
    }

    void escape_clearsTheSearch()
    {
        Form1->EditSearch->setFocus();
        QTest::keyClicks(Form1->EditSearch, QStringLiteral("M02"));
        // Ticked as well, so that Escape has both the text and the tick to clear.
        Form1->CheckChangedOnly->setChecked(true);
        QTest::keyClick(Form1->EditSearch, Qt::Key_Escape);
        QVERIFY(Form1->EditSearch->text().isEmpty());
        QVERIFY(!Form1->CheckChangedOnly->isChecked());
        QVERIFY(!matches()->isVisible());
        QCOMPARE(QApplication::focusWidget(), Form1->EditSearch);
    }

    void changedOnly_listsTheRowsThatDifferFromWhatWasRead_andFollowsThem()
    {
        // Working value and device value are equal, so nothing counts as changed and the list is
        // shown with no lines.
        ParamValues[1] = DeviceValues[1] = 5000;
        RefreshAllRows();
        QTest::keyClick(Form1, Qt::Key_N, Qt::AltModifier); // "Changed o&nly"
        // A button animates the click its shortcut causes, so the tick comes a moment later and
        // has to be waited for.
        QTRY_VERIFY(Form1->CheckChangedOnly->isChecked());
        QVERIFY(matches()->isVisible());
        QCOMPARE(matches()->topLevelItemCount(), 0);
        enterField(fieldNamed("Supply air 1"));
        // One step of 10 takes the working value from 5000 to 5010 while the device value stays
        // 5000, which makes this row the one change.
        stepButton("+")->click();
        Form1->EditSearch->setFocus();
        QCOMPARE(matchedRows(), QStringList{"M02.01 Supply air 1"});
        QCOMPARE(matches()->topLevelItem(0)->text(2), QStringLiteral("5010 m3/h"));
        QTest::keyClicks(Form1->EditSearch, QStringLiteral("5010")); // and a value text
        QCOMPARE(matchedRows(), QStringList{"M02.01 Supply air 1"});
    }
};

#include "SearchTest.moc"

// The class is known only in this file, so main.cpp gets its test object through this function.
QObject* newSearchTest() { return new SearchTest; }
