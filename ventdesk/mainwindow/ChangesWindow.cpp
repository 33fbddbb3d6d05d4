/*
 * Lists the settings that "Send" would change in a flat tree and puts the selected ones, or all of
 * them, back. refresh() asks PendingSendChanges() anew and either updates the lines in place or
 * rebuilds them. A line carries its setting's id under IdRole, and the selection, the comparison
 * of old and new lists and the single revert go by that id, not by the line's position. The revert
 * slots change the values and emit reverted(), but do not redraw the tree themselves: a line goes
 * only when refresh() runs again.
 */
#include "ChangesWindow.h"

#include "ChangeList.h"
#include "ScreenFit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

namespace {

// The order is shared with the header labels and with the list columnsOf() returns: a column added
// or moved here must be moved in both.
enum Column { RowColumn, CaptionColumn, BeforeColumn, AfterColumn, NoteColumn };
constexpr int IdRole = Qt::UserRole;
const QColor OutsideRed(0xC0, 0x00, 0x00);

} // namespace

QString ChangesCountText(int count)
{
    if (count == 0)
        return QLatin1String(NothingDiffersText);
    return QStringLiteral("%1 %2 from Ventrova XL").arg(count).arg(count == 1 ? QStringLiteral("setting differs")
                                                                               : QStringLiteral("settings differ"));
}

ChangesWindow::ChangesWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormChanges"));
    setWindowTitle(QStringLiteral("Changes"));
    resize(640, 360);
    LabelChanges = new QLabel(this);
    LabelChanges->setObjectName(QStringLiteral("LabelChanges"));
    LabelChanges->setGeometry(8, 8, 624, 18);
    TreeChanges = new QTreeWidget(this);
    TreeChanges->setObjectName(QStringLiteral("TreeChanges"));
    TreeChanges->setAccessibleName(QStringLiteral("Changes not sent"));
    TreeChanges->setHeaderLabels({QStringLiteral("Row"), QStringLiteral("Caption"), QStringLiteral("Before"),
                                  QStringLiteral("After"), QStringLiteral("Note")});
    TreeChanges->setRootIsDecorated(false);
    TreeChanges->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TreeChanges->setGeometry(8, 30, 624, 286);
    TreeChanges->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ButtonRevert = new QPushButton(QStringLiteral("&Revert"), this);
    ButtonRevert->setObjectName(QStringLiteral("ButtonRevert"));
    ButtonRevert->setToolTip(QStringLiteral("Put the selected settings back to the controller's values (Delete)"));
    ButtonRevert->setAccessibleDescription(ButtonRevert->toolTip());
    ButtonRevert->setGeometry(8, 324, 100, 28);
    ButtonRevertAll = new QPushButton(QStringLiteral("Revert &all"), this);
    ButtonRevertAll->setObjectName(QStringLiteral("ButtonRevertAll"));
    ButtonRevertAll->setToolTip(QStringLiteral("Put every setting listed back to the controller's value"));
    ButtonRevertAll->setAccessibleDescription(ButtonRevertAll->toolTip());
    ButtonRevertAll->setGeometry(116, 324, 100, 28);
    ButtonClose = new QPushButton(QStringLiteral("&Close"), this);
    ButtonClose->setObjectName(QStringLiteral("ButtonChangesClose"));
    ButtonClose->setGeometry(532, 324, 100, 28);
    connect(ButtonRevert, &QPushButton::clicked, this, &ChangesWindow::ButtonRevertClick);
    connect(ButtonRevertAll, &QPushButton::clicked, this, &ChangesWindow::ButtonRevertAllClick);
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::hide);
    // Revert follows the selection between refreshes; showCount() sets it again after each one.
    connect(TreeChanges, &QTreeWidget::itemSelectionChanged, this,
            [this] { ButtonRevert->setEnabled(!TreeChanges->selectedItems().isEmpty()); });
    ScreenFit::install(this);
    // Comes last because refresh() ends in showCount(), which uses the label, the tree and both
    // revert buttons.
    refresh();
}

namespace {

// The texts of one line in the order of Column. The note stays empty while the new value is within
// its row's limits.
QStringList columnsOf(const SettingChange& change)
{
    return {change.row, change.caption, change.beforeText, change.afterText,
            ChangeOutsideLimits(change) ? QStringLiteral("outside the limits %1").arg(RowLimitsText(change.tableRow)) : QString()};
}

// An empty brush brings back the default colour. Lines are reused by refresh(), so one whose value
// has come back within the limits must lose its red here.
void showOutside(QTreeWidgetItem* item, bool outside)
{
    const QBrush brush = outside ? QBrush(OutsideRed) : QBrush();
    item->setForeground(AfterColumn, brush);
    item->setForeground(NoteColumn, brush);
}

bool sameSettings(const QTreeWidget* tree, const std::vector<SettingChange>& changes)
{
    if (tree->topLevelItemCount() != int(changes.size()))
        return false;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->data(RowColumn, IdRole).toInt() != changes[i].id)
            return false;
    return true;
}

} // namespace

void ChangesWindow::refresh()
{
    const std::vector<SettingChange> pending = PendingSendChanges();
    if (sameSettings(TreeChanges, pending)) { // the same lines: kept, selection and scrolling too
        for (int i = 0; i < TreeChanges->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = TreeChanges->topLevelItem(i);
            const QStringList columns = columnsOf(pending[i]);
            for (int column = 0; column < columns.size(); ++column)
                item->setText(column, columns[column]);
            item->setToolTip(RowColumn, ChangeLineText(pending[i]));
            showOutside(item, ChangeOutsideLimits(pending[i]));
        }
        showCount(int(pending.size()));
        return;
    }
    // clear() deletes the items, so the selection and the current line are remembered by id and
    // given to the new items. A setting that no longer differs simply drops out.
    QSet<int> selected;
    for (const QTreeWidgetItem* item : TreeChanges->selectedItems())
        selected << item->data(RowColumn, IdRole).toInt();
    const int current = TreeChanges->currentItem() ? TreeChanges->currentItem()->data(RowColumn, IdRole).toInt() : -1;
    TreeChanges->clear();
    const std::vector<SettingChange>& changes = pending;
    for (const SettingChange& change : changes) {
        // Built with the tree as its parent, the item is in the tree at once; it can be selected
        // and made current only from then on.
        auto* item = new QTreeWidgetItem(TreeChanges, columnsOf(change));
        item->setData(RowColumn, IdRole, change.id);
        item->setToolTip(RowColumn, ChangeLineText(change)); // the Send question's line
        showOutside(item, ChangeOutsideLimits(change));
        item->setSelected(selected.contains(change.id));
        // NoUpdate moves the current line alone. Without it, making a line current would also
        // change the selection just restored.
        if (change.id == current)
            TreeChanges->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    showCount(int(changes.size()));
}

// Both paths of refresh() end here, so the count and the buttons fit the lines even when no
// selection signal came.
void ChangesWindow::showCount(int count)
{
    LabelChanges->setText(ChangesCountText(count));
    TreeChanges->setAccessibleDescription(LabelChanges->text());
    ButtonRevert->setEnabled(!TreeChanges->selectedItems().isEmpty());
    ButtonRevertAll->setEnabled(count > 0);
}

void ChangesWindow::ButtonRevertClick()
{
    const QList<QTreeWidgetItem*> items = TreeChanges->selectedItems();
    if (items.isEmpty())
        return;
    for (const QTreeWidgetItem* item : items)
        RevertChange(item->data(RowColumn, IdRole).toInt());
    // Emitted once, after the loop: a listener that calls refresh() may delete the very items the
    // loop walks.
    emit reverted();
}

// Takes the list from the store and not from the tree, so a setting changed since the last
// refresh() is reverted too.
void ChangesWindow::ButtonRevertAllClick()
{
    const std::vector<SettingChange> changes = PendingSendChanges();
    if (changes.empty())
        return;
    for (const SettingChange& change : changes)
        RevertChange(change.id);
    emit reverted();
}

// Gets the keys that the focused child left unhandled. Delete does what Revert does, and nothing
// when no line is selected.
void ChangesWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
    else if (event->key() == Qt::Key_Delete)
        ButtonRevertClick();
    else
        QWidget::keyPressEvent(event);
}

void ChangesWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    TreeChanges->setFocus(Qt::ActiveWindowFocusReason);
    // Runs after refresh() has filled the tree. Making the first line current also selects it, so
    // Revert and the Delete key have a line to work on.
    if (!TreeChanges->currentItem() && TreeChanges->topLevelItemCount() > 0)
        TreeChanges->setCurrentItem(TreeChanges->topLevelItem(0));
}
