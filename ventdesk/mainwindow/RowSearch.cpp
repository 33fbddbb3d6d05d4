/*
 * Keeps one list of matching page rows over the pages and moves between it, the search field and
 * the row a match stands for. Changes of the search come in through EditSearchChange, which lowers
 * MatchesAside and has RefreshMatches show or hide the list; GoToMatch and SetMatchesAside raise
 * the flag, so that later refreshes leave the list hidden. An item carries its slot, the index
 * that leads to both PageRows() and RowControls. SearchKeys turns key presses and focus into these
 * same calls.
 */
#include "RowSearch.h"

#include "MainWindow.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "PageRows.h"
#include "PageSearch.h"
#include "ParameterPages.h"
#include "ValueStore.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTreeWidget>

namespace {

enum Column { PageColumn, RowColumn, ValueColumn };
constexpr int SlotRole = Qt::UserRole;

bool MatchesAside = false; // the engineer went to a match, or to a page by its tab

bool searching() { return !Form1->EditSearch->text().trimmed().isEmpty() || Form1->CheckChangedOnly->isChecked(); }

// The order counts as well as the slots, since fillMatches then writes the text of item i from
// found[i].
bool listHolds(const QTreeWidget* list, const std::vector<int>& found)
{
    if (list->topLevelItemCount() != int(found.size()))
        return false;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->data(PageColumn, SlotRole).toInt() != found[i])
            return false;
    return true;
}

void fillMatches()
{
    QTreeWidget* list = Form1->ListMatches;
    const std::vector<int> found = SearchPageRows(Form1->EditSearch->text(), Form1->CheckChangedOnly->isChecked());
    if (listHolds(list, found)) { // new values alone: the list stays where the engineer scrolled it
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const PageRow& row = PageRows()[found[i]];
            list->topLevelItem(i)->setText(ValueColumn, RowLineText(row.tableRow, ParamValues[row.id]));
        }
        return;
    }
    // clear() deletes the items, so the selection is remembered by slot and not by pointer; -1
    // equals no slot in found.
    const QTreeWidgetItem* current = list->currentItem();
    const int currentSlot = current ? current->data(PageColumn, SlotRole).toInt() : -1;
    list->clear();
    for (int slot : found) {
        const PageRow& row = PageRows()[slot];
        auto* item = new QTreeWidgetItem(list, {QLatin1String(MenuPages[row.page].caption), RowCaption(row.tableRow, 1),
                                                RowLineText(row.tableRow, ParamValues[row.id])});
        item->setData(PageColumn, SlotRole, slot);
        if (slot == currentSlot)
            list->setCurrentItem(item);
    }
    const QString said = found.empty() ? QStringLiteral("No row found") : QStringLiteral("%1 rows found").arg(found.size());
    list->setAccessibleDescription(said);
    Form1->EditSearch->setAccessibleDescription(said);
    if (!list->currentItem() && list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}

} // namespace

void RefreshMatches()
{
    // A hidden list is not refilled and may hold old matches, which is why GoToMatch does nothing
    // unless the list is visible.
    const bool shown = searching() && !MatchesAside;
    Form1->ListMatches->setVisible(shown);
    if (shown) {
        fillMatches();
        Form1->ListMatches->raise();
    }
}

void EditSearchChange()
{
    MatchesAside = false;
    RefreshMatches();
}

void GoToMatch(QTreeWidgetItem* match)
{
    QTreeWidget* list = Form1->ListMatches;
    if (!match)
        match = list->topLevelItemCount() > 0 ? list->topLevelItem(0) : nullptr;
    if (!match || !list->isVisible())
        return;
    const int slot = match->data(PageColumn, SlotRole).toInt();
    if (slot < 0 || slot >= RowControlSlots || !RowControls[slot].valueEdit)
        return;
    // Raised before the page changes, so that a RefreshMatches call from here on keeps the list
    // hidden although the search still stands.
    MatchesAside = true;
    list->hide();
    const int page = PageRows()[slot].page;
    // The page has to be the current one before its field can be scrolled into view and take the
    // keyboard.
    Form1->PageControl1->setCurrentIndex(page);
    QLineEdit* field = RowControls[slot].valueEdit;
    Form1->ScrollBoxes[page]->ensureWidgetVisible(field);
    field->setFocus(Qt::OtherFocusReason); // entering it opens the editing panel
}

void ClearSearch()
{
    Form1->CheckChangedOnly->setChecked(false);
    Form1->EditSearch->clear();
    // Qt signals no change for a field already empty or a box already unticked, so the list is
    // brought up to date here in any case.
    EditSearchChange();
}

void FocusSearch()
{
    Form1->EditSearch->setFocus(Qt::ShortcutFocusReason);
    Form1->EditSearch->selectAll();
    // A field that already has the keyboard gets no FocusIn, so eventFilter would not bring the
    // list back by itself.
    EditSearchChange();
}

void SetMatchesAside()
{
    if (!Form1->ListMatches->isVisible())
        return;
    MatchesAside = true;
    RefreshMatches();
}

bool SearchKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched == Form1->EditSearch && MatchesAside) {
        EditSearchChange(); // back to the search: its list with it
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == Form1->EditSearch) {
        if (key == Qt::Key_Escape) {
            ClearSearch();
            return true;
        }
        if (key == Qt::Key_Down && Form1->ListMatches->isVisible()) {
            Form1->ListMatches->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (enter) {
            if (!Form1->ListMatches->isVisible())
                EditSearchChange();
            // The current item is read after the refresh, which may have replaced the items; with
            // no search the list stays hidden and GoToMatch does nothing.
            GoToMatch(Form1->ListMatches->currentItem());
            return true;
        }
    } else if (watched == Form1->ListMatches) {
        if (enter) {
            GoToMatch(Form1->ListMatches->currentItem());
            return true;
        }
        if (key == Qt::Key_Escape) {
            Form1->EditSearch->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}
