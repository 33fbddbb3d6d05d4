/*
 * Checks the menu pages against the parameter table: which rows appear, where their captions and
 * fields stand, what text and colour they show, and how the pages are switched by keyboard and
 * through accessibility. Most value tests write straight into the shared arrays ParamValues and
 * DeviceValues and the stale flags, then call RefreshAllRows to have the fields repainted.
 * RowControls links each shown table row to its widgets, and its filled part ends at an id of -1.
 * The page switching tests also watch EditSelection and PanelEdit, because a change of page must
 * not open the edit panel by itself.
 */
#include "EditPanel.h"
#include "MainWindowFixture.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "PageRows.h"
#include "ParamIds.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <functional>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

class PagesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindows(); }
    void cleanup() { stopWindows(); }

    void everyPageRow_getsOneSlot_contiguousInTableOrder()
    {
        // Counts up to the first id of -1. The slots behind it must all be empty, which rules out
        // gaps: a filled slot after an empty one would fail the next loop.
        int filled = 0;
        while (filled < RowControlSlots && RowControls[filled].id != -1)
            ++filled;
        QCOMPARE(filled, 216);
        for (int slot = filled; slot < RowControlSlots; ++slot)
            QVERIFY(RowControls[slot].id == -1 && !RowControls[slot].valueEdit && !RowControls[slot].captionLabel);
        // Strictly rising table rows prove two things at once: the slots follow the table's order,
        // and no table row has two slots.
        for (int slot = 1; slot < filled; ++slot)
            QVERIFY(RowControls[slot].tableRow > RowControls[slot - 1].tableRow);
        for (int slot = 0; slot < filled; ++slot) {
            const ParamRow& row = ParamTable[RowControls[slot].tableRow];
            // Item 0 marks a header row, and the rows of menu 30 have no page, so neither kind may
            // own a slot.
            QVERIFY2(row.item != 0 && row.menu != 30, row.name);
            QCOMPARE(RowControls[slot].id, row.id);
            QVERIFY(RowControls[slot].valueEdit->isReadOnly());
            QVERIFY(RowControls[slot].valueEdit->font().bold());
            // The caption, as wide as its text, ends before its value field.
            QVERIFY2(RowControls[slot].captionLabel->geometry().right() < 300, row.name);
        }
    }

    void pageColumns_data()
    {
        QTest::addColumn<int>("menu");
        // The number in a caption is the row's item number and not its position: M10 ends at item
        // 99 but has 24 rows.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstCaption");
        QTest::addColumn<QString>("lastCaption");
        QTest::newRow("M01") << 1 << 23 << "M01.01   Temp NTC1 (ODA)" << "M01.23   Actual PreHeat ETA control";
        QTest::newRow("M02") << 2 << 22 << "M02.01   Supply air 1" << "M02.22   Fire overrule exhaust air";
        QTest::newRow("M10, the longest") << 10 << 24 << "M10.01   Controlmode supply temp."
                                          << "M10.99   Comfort Temperature";
        QTest::newRow("M20") << 20 << 8 << "M20.01   Last1 failure" << "M20.99   Reset failure list";
        QTest::newRow("M60") << 60 << 22 << "M60.01   Real time" << "M60.63   Selectclock 6-Ventspeed";
        QTest::newRow("M70 shares ids with M01") << 70 << 13 << "M70.01   Supply m3/h set1"
                                                 << "M70.13   Max filter press";
        QTest::newRow("M99") << 99 << 3 << "M99.01   Version number software" << "M99.04   Version number I/O board";
    }

    void pageColumns()
    {
        QFETCH(int, menu);
        QFETCH(int, rows);
        QFETCH(QString, firstCaption);
        QFETCH(QString, lastCaption);
        QWidget* column = Form1->ScrollBoxes[PageOfMenu(menu)]->widget();
        // Only direct children count, so labels nested deeper do not disturb the number of rows.
        // The list comes in child order, hence the sort by height on the page before first and
        // last are read.
        QList<QLabel*> labels = column->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->y() < b->y(); });
        QCOMPARE(labels.size(), rows);
        QCOMPARE(labels.first()->text(), firstCaption);
        QCOMPARE(labels.last()->text(), lastCaption);
        for (int n = 0; n < rows; ++n) {
            // Rows follow each other every 20 pixels from y = 10, without gaps: row 0 stands at
            // 10, and the 23rd and last row of M01 at 10 + 20 * 22 = 450.
            QCOMPARE(labels[n]->pos(), QPoint(5, 10 + 20 * n));
            QCOMPARE(labels[n]->height(), 20);
            QVERIFY(labels[n]->width() >= 200);
            // Probes a point 10 pixels inside the expected field, (310, 20) for the first row.
            // childAt returns the topmost widget there, so a label or another widget covering the
            // field would fail the cast.
            auto* field = qobject_cast<QLineEdit*>(column->childAt(300 + 10, 10 + 20 * n + 10));
            QVERIFY(field);
            QCOMPARE(field->geometry(), QRect(300, 10 + 20 * n, 200, 20));
        }
    }

    void noRowOfMenu30_orOfAHeader_isShown()
    {
        // The search covers the labels of the whole window, nested ones included, so a stray row
        // is found on whichever page it landed.
        for (QLabel* label : Form1->findChildren<QLabel*>()) {
            QVERIFY2(!label->text().startsWith(QStringLiteral("M30.")), qPrintable(label->text()));
            // The blank after ".00" ties the match to the item number of a caption such as "M10.00
            // ", which only a header row would have.
            QVERIFY2(!label->text().contains(QStringLiteral(".00 ")), qPrintable(label->text()));
        }
    }

    void longPages_scroll()
    {
        Form1->PageControl1->setCurrentIndex(PageOfMenu(10));
        // M10 has the most rows of the pages tested above. Its last row starts at y = 470, below
        // the visible part of the box, so bringing it into view has to move the scroll bar away
        // from 0.
        QScrollArea* box = Form1->ScrollBoxes[PageOfMenu(10)];
        QVERIFY(box->verticalScrollBar()->maximum() > 0);
        box->ensureWidgetVisible(RowControls[slotNamed("Comfort Temperature")].valueEdit);
        QVERIFY(box->verticalScrollBar()->value() > 0);
    }

    void fontColour_followsChangeAndStaleness_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("stale");
        QTest::addColumn<QColor>("colour");
        // "Supply air 1" is a control; "Real time" is a process-block setting.
        const int supplyAir1 = ParamId::SupplyAirSetpoints[0];
        const int realTime = ParamId::RealTime;
        QTest::newRow("equal, live: black") << supplyAir1 << 500 << 500 << 0 << QColor(0, 0, 0);
        QTest::newRow("equal, stale: grey") << supplyAir1 << 500 << 500 << 1 << QColor(0x80, 0x80, 0x80);
        // Once stale, a changed value has the same muted red for controls and process settings.
        // The two kinds differ in colour only while live.
        QTest::newRow("changed, stale: muted red") << supplyAir1 << 510 << 500 << 1 << QColor(192, 112, 112);
        QTest::newRow("changed control, live: red") << supplyAir1 << 510 << 500 << 0 << QColor(0xFF, 0, 0);
        QTest::newRow("changed process setting, live: fuchsia") << realTime << 61 << 60 << 0 << QColor(0xFF, 0, 0xFF);
        QTest::newRow("changed process setting, stale: muted red") << realTime << 61 << 60 << 1
                                                                    << QColor(192, 112, 112);
    }

    void fontColour_followsChangeAndStaleness()
    {
        QFETCH(int, id);
        QFETCH(int, value);
        QFETCH(int, device);
        QFETCH(int, stale);
        QFETCH(QColor, colour);
        ParamValues[id] = value;
        DeviceValues[id] = device;
        // Both flags get the same value, so the expected colour holds whichever of the two applies
        // to the field of this row.
        ValuesStale = ProcessValuesStale = stale;
        RefreshAllRows();
        // Only two ids occur in the data rows. A third one would be looked up as "Real time" here,
        // so it needs its own name first.
        const QLineEdit* field = fieldNamed(id == ParamId::SupplyAirSetpoints[0] ? "Supply air 1" : "Real time");
        QCOMPARE(textColour(field), colour);
    }

    // The process replies come without a "Get": what they carry is live, while the
    // settings that nobody read yet stay grey, and a loss greys both.
    void beforeTheFirstGet_processValuesShowLive_controlsStayGrey()
    {
        const QColor black(0, 0, 0);
        const QColor grey(0x80, 0x80, 0x80);
        QLineEdit* measured = fieldNamed("Temp NTC1 (ODA)");
        QLineEdit* clock = fieldNamed("Real time");
        QLineEdit* control = fieldNamed("Supply air 1");
        QCOMPARE(textColour(measured), grey); // nothing received yet
        ParamValues[ParamId::TempNtc1] = 215;
        receiveProcessReply();
        // The expected text comes from RowText, so this checks that the reply reached the field.
        // The format itself is checked with literal texts elsewhere.
        QCOMPARE(measured->text(), RowText(RowControls[slotNamed("Temp NTC1 (ODA)")].tableRow, 215));
        QCOMPARE(textColour(measured), black);
        QCOMPARE(textColour(clock), black);
        QCOMPARE(textColour(control), grey);
        loseLink();
        QCOMPARE(textColour(measured), grey);
        QCOMPARE(textColour(clock), grey);
        // Process values turn live again with the next reply after a loss, but the control must
        // stay grey, as it still has not been read.
        receiveProcessReply();
        QCOMPARE(textColour(measured), black);
        QCOMPARE(textColour(control), grey);
    }

    void ctrlTab_cyclesThePagesFromAnyField_andReportsEachChange()
    {
        QSignalSpy changes(Form1->PageControl1, &PageControl::currentChanged);
        fieldNamed("Temp NTC1 (ODA)")->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(Form1->PageControl1->currentIndex(), 1);
        // Qt reports Tab with Shift held as Key_Backtab, so both the key and the modifier are
        // sent. From page 1 the first press leads to page 0 and the second over the edge to the
        // last page, which makes three changes in all.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(Form1->PageControl1->currentIndex(), MenuPageCount - 1); // wraps round
        QCOMPARE(changes.count(), 3);
        QVERIFY(!Form1->PanelEdit->isVisible()); // no field of the new page was entered by itself
        QVERIFY(!Form1->BitBtnGraph->isVisible()); // PageControl1Change ran: M99 has no graph
    }

    void ctrlTabFromAField_focusesTheNewTab_andOpensNoPanel_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<int>("page");
        QTest::newRow("read-only M01 field, forwards") << QByteArray("Temp NTC1 (ODA)") << false << 1;
        QTest::newRow("read-only M01 field, backwards") << QByteArray("Temp NTC1 (ODA)") << true << MenuPageCount - 1;
        // M02 is the page at index 1, so forwards leads to 2 and backwards to 0. The M60 row names
        // its target by menu number, because the gaps in the numbering make its index hard to see.
        QTest::newRow("editable M02 field, forwards") << QByteArray("Supply air 1") << false << 2;
        QTest::newRow("editable M02 field, backwards") << QByteArray("Supply air 1") << true << 0;
        QTest::newRow("editable M60 field, forwards") << QByteArray("Selectclock 1-Time") << false << PageOfMenu(70);
    }

    void ctrlTabFromAField_focusesTheNewTab_andOpensNoPanel()
    {
        QFETCH(QByteArray, field);
        QFETCH(bool, backwards);
        QFETCH(int, page);
        enterField(fieldNamed(field.constData()));
        // Taken after the field is entered, so that the comparison below shows the effect of the
        // page change alone, for read-only and editable fields alike.
        const int selection = EditSelection; // the panel of an editable field stays with its page
        if (backwards)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(Form1->PageControl1->currentIndex(), page);
        auto* tab = qobject_cast<QToolButton*>(QApplication::focusWidget());
        // On failure the message names the class of the widget that took the focus. The null test
        // keeps the message itself from failing when nothing has it.
        QVERIFY2(tab, QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
        QCOMPARE(tab->text(), Form1->PageControl1->tabText(page));
        QCOMPARE(EditSelection, selection);
        QVERIFY(!Form1->PanelEdit->isVisible());
    }

    void pageTabs_areAccessiblePageTabsThatCanBePressed()
    {
        QAccessibleInterface* tab = nullptr;
        // A std::function is used because the lambda has to call itself. It searches depth first,
        // skips null nodes, and stops in every open loop as soon as tab is set.
        const std::function<void(QAccessibleInterface*)> find = [&](QAccessibleInterface* node) {
            for (int i = 0; node && !tab && i < node->childCount(); ++i) {
                QAccessibleInterface* child = node->child(i);
                if (child && child->role() == QAccessible::PageTab
                    && child->text(QAccessible::Name) == QLatin1String("M02 Ventilation"))
                    tab = child;
                else
                    find(child);
            }
        };
        find(QAccessible::queryAccessibleInterface(Form1));
        QVERIFY(tab);
        // M02 must not be selected beforehand, or the same check after the press would prove
        // nothing.
        QVERIFY(!tab->state().selected);
        QVERIFY(tab->actionInterface());
        fieldNamed("Temp NTC1 (ODA)")->setFocus(Qt::MouseFocusReason); // pressed from a field
        QCOMPARE(tab->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(Form1->PageControl1->currentIndex(), PageOfMenu(2));
        QVERIFY(tab->state().selected);
        QCOMPARE(EditSelection, -1); // the first field of M02 did not take the focus
    }

    void atStart_everyValueIsGrey()
    {
        // The loop has no other limit than the id of -1 after the last filled slot.
        for (int slot = 0; RowControls[slot].id != -1; ++slot)
            QCOMPARE(textColour(RowControls[slot].valueEdit), QColor(0x80, 0x80, 0x80));
    }

    void refresh_writesFormattedTextToBothRowsOfAnId()
    {
        // The two names below differ only in the case of one letter: they are two rows on
        // different pages with one id. A single value has to show in both, so the lookup by name
        // must respect case.
        ParamValues[ParamId::SupplyFilterPressure] = 123;
        // Between -9 and -1 the whole part is 0, which cannot carry a sign, so -5 tenths tests
        // that the minus is not lost.
        ParamValues[ParamId::TempNtc1] = -5;
        RefreshAllRows();
        QCOMPARE(fieldNamed("Press Supply filter")->text(), QStringLiteral("123 Pa"));
        QCOMPARE(fieldNamed("Press supply filter")->text(), QStringLiteral("123 Pa"));
        QCOMPARE(fieldNamed("Temp NTC1 (ODA)")->text(), QStringLiteral("-0.5 \u00B0C"));
    }
};

#include "PagesTest.moc"

QObject* newPagesTest() { return new PagesTest; }
