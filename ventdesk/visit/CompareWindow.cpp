/*
 * Shows two control blocks side by side and lets a file's differences be taken into the working
 * values. reloadSides() gathers the sides into m_sides and fills both boxes from it in the same
 * order, so an index in a box is an index in m_sides. A change of side, filter or check box runs
 * refreshRows(), which rebuilds m_rows and the grid. Saving and sending both work from m_rows,
 * hence on what the grid shows. Sending changes the working values and signals the pages; it
 * writes nothing to the controller.
 */
#include "CompareWindow.h"

#include "ControlsLimits.h"
#include "Dialogs.h"
#include "FileAccess.h"
#include "ScreenFit.h"
#include "VisitRecord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

CompareWindow* FormCompare = nullptr;

// The journal is kept by reference and read at each reloadSides(), so it must outlive the window.
CompareWindow::CompareWindow(const VisitJournal& journal, QWidget* parent)
    : QWidget(parent, Qt::Window), m_journal(journal)
{
    setObjectName(QStringLiteral("FormCompare"));
    setWindowTitle(QStringLiteral("Compare"));
    resize(820, 560);

    ComboLeft = new QComboBox(this);
    ComboLeft->setObjectName(QStringLiteral("ComboLeft"));
    ComboRight = new QComboBox(this);
    ComboRight->setObjectName(QStringLiteral("ComboRight"));
    ButtonAddFile = new QPushButton(QStringLiteral("Add controls &file…"), this);
    CheckAllRows = new QCheckBox(QStringLiteral("&All rows"), this);
    EditFilter = new QLineEdit(this);
    EditFilter->setObjectName(QStringLiteral("EditFilter"));
    EditFilter->setPlaceholderText(QStringLiteral("Row, caption or value"));
    EditFilter->setClearButtonEnabled(true);

    auto* choices = new QGridLayout;
    auto* leftLabel = new QLabel(QStringLiteral("&Left:"), this);
    leftLabel->setBuddy(ComboLeft);
    auto* rightLabel = new QLabel(QStringLiteral("&Right:"), this);
    rightLabel->setBuddy(ComboRight);
    auto* filterLabel = new QLabel(QStringLiteral("F&ilter:"), this);
    filterLabel->setBuddy(EditFilter);
    choices->addWidget(leftLabel, 0, 0);
    choices->addWidget(ComboLeft, 0, 1);
    choices->addWidget(ButtonAddFile, 0, 2);
    choices->addWidget(rightLabel, 1, 0);
    choices->addWidget(ComboRight, 1, 1);
    choices->addWidget(CheckAllRows, 1, 2);
    choices->addWidget(filterLabel, 2, 0);
    choices->addWidget(EditFilter, 2, 1, 1, 2);
    choices->setColumnStretch(1, 1);

    GridRows = new QTableWidget(0, 4, this);
    GridRows->setObjectName(QStringLiteral("GridRows"));
    GridRows->setAccessibleName(QStringLiteral("Compared rows"));
    GridRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridRows->verticalHeader()->hide();
    GridRows->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    GridRows->setColumnWidth(0, 70);
    GridRows->setColumnWidth(2, 170);
    GridRows->setColumnWidth(3, 170);

    ButtonSaveSheet = new QPushButton(QStringLiteral("&Save CSV…"), this);
    ButtonSendDifferences = new QPushButton(QStringLiteral("Send the &differences"), this);
    ButtonSendDifferences->setToolTip(QStringLiteral(
        "The controller's working values take the file's values of the rows shown; \"Send\" writes them after its question"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonSaveSheet);
    buttons->addStretch();
    buttons->addWidget(ButtonSendDifferences);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(GridRows, 1);
    layout->addLayout(buttons);
    setMinimumSize(layout->minimumSize());
    ScreenFit::install(this);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    connect(ComboLeft, &QComboBox::currentIndexChanged, this, &CompareWindow::refreshRows);
    connect(ComboRight, &QComboBox::currentIndexChanged, this, &CompareWindow::refreshRows);
    connect(CheckAllRows, &QCheckBox::toggled, this, &CompareWindow::refreshRows);
    connect(EditFilter, &QLineEdit::textChanged, this, &CompareWindow::refreshRows);
    connect(ButtonAddFile, &QPushButton::clicked, this, &CompareWindow::addFileClicked);
    connect(ButtonSaveSheet, &QPushButton::clicked, this, &CompareWindow::saveSheetClicked);
    connect(ButtonSendDifferences, &QPushButton::clicked, this, &CompareWindow::sendDifferencesClicked);
    // Comes last because it fills the boxes and the grid, which must all exist by then.
    reloadSides();
}

// Replaces the whole of m_sides, so pointers got from side() before this call no longer hold.
// Files added earlier survive in m_files. Both boxes go back to their default choice.
void CompareWindow::reloadSides()
{
    m_sides.clear();
    if (const std::optional<CompareSide> controller = ControllerSide())
        m_sides << *controller;
    // The unit's visits and this program's: every arrival and departure of a large journal
    // would be more than a list can offer.
    QList<QJsonObject> entries;
    JournalHistory history(m_journal.journal());
    // visitsFor() returns a reference to a list held inside the history, which is why the history
    // is a named local that lives through the loop.
    for (const VisitRecord& visit : history.visitsFor(m_journal.unit()))
        entries << visit.entries;
    // addFile() counts on this order: the controller first if known, then the files with the
    // newest in front, then the factory values.
    m_sides << m_files << FactorySide() << JournalSides(entries);
    if (fleetSides)
        m_sides << fleetSides();
    // Clearing and filling the boxes would run refreshRows() with one box full and the other
    // empty. The blockers last to the end of the function, so the rows are refreshed by hand
    // below.
    const QSignalBlocker blockLeft(ComboLeft);
    const QSignalBlocker blockRight(ComboRight);
    ComboLeft->clear();
    ComboRight->clear();
    for (const CompareSide& side : m_sides) {
        ComboLeft->addItem(side.name);
        ComboRight->addItem(side.name);
    }
    ComboLeft->setCurrentIndex(0);
    // With the controller known and no files, this sets the controller against the factory values.
    // The factory side is there in any case, so index 0 is valid; if it stands alone, both boxes
    // show it.
    ComboRight->setCurrentIndex(m_sides.size() > 1 ? 1 : 0);
    refreshRows();
}

// A file that can't be loaded leaves the sides and the choice as they were. The same path added
// twice gives two sides, each with the values read at its time.
bool CompareWindow::addFile(const QString& path)
{
    const std::optional<CompareSide> file = FileSide(path);
    if (!file)
        return false;
    m_files.prepend(*file);
    reloadSides();
    const bool controller = !m_sides.isEmpty() && m_sides[0].isController;
    ComboLeft->setCurrentIndex(controller ? 1 : 0);
    // Example without the controller and with two files: the files stand at 0 and 1, the factory
    // values at 2, which is the size of m_files. If an index is already right, no signal comes,
    // but reloadSides() has refreshed the rows for it.
    ComboRight->setCurrentIndex(controller ? 0 : static_cast<int>(m_files.size())); // the factory values follow the files
    return true;
}

// Null when the box has no choice (index -1). The pointer leads into m_sides and is good until the
// next reloadSides().
const CompareSide* CompareWindow::side(const QComboBox* combo) const
{
    const int index = combo->currentIndex();
    return index >= 0 && index < m_sides.size() ? &m_sides[index] : nullptr;
}

// True for one file and the controller, either way round. Two files, or a file against the factory
// values, don't count, since sending needs the controller on one side.
bool CompareWindow::fileAgainstController() const
{
    const CompareSide* left = side(ComboLeft);
    const CompareSide* right = side(ComboRight);
    return left && right && ((left->isFile && right->isController) || (left->isController && right->isFile));
}

void CompareWindow::refreshRows()
{
    const CompareSide* left = side(ComboLeft);
    const CompareSide* right = side(ComboRight);
    // Keeps the rows in a member, so that saving and sending use the same list the grid was filled
    // from.
    m_rows = left && right ? CompareRows(*left, *right, CheckAllRows->isChecked(), EditFilter->text())
                           : std::vector<SettingChange>{};
    // Set anew each time, because the last two headings carry the names of the chosen sides.
    GridRows->setHorizontalHeaderLabels({QStringLiteral("Row"), QStringLiteral("Caption"),
                                         left ? left->name : QStringLiteral("Left"), right ? right->name : QStringLiteral("Right")});
    GridRows->setRowCount(static_cast<int>(m_rows.size()));
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const SettingChange& row = m_rows[i];
        const QString cells[] = {row.row, row.caption, row.beforeText, row.afterText};
        for (int column = 0; column < 4; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // With all rows shown, equal ones stay plain; where the values differ, just the two
            // value columns turn red.
            if (row.before != row.after && column >= 2)
                item->setForeground(QColor(0xC0, 0x00, 0x00));
            // The table takes ownership of the item and deletes the one it replaces.
            GridRows->setItem(i, column, item);
        }
    }
    ButtonSendDifferences->setEnabled(fileAgainstController() && !m_rows.empty());
}

void CompareWindow::addFileClicked()
{
    const QString path = dialogs().chooseOpenFile(
        this, {QStringLiteral("Compare controls:"), QStringLiteral("Controls files|*.ctl"), {}, false, QStringLiteral("controls")});
    // An empty path means that no file was chosen, which is no error and gets no message.
    if (!path.isEmpty() && !addFile(path))
        LoadedOrSay(this, FileLoad::NotInFormat);
}

void CompareWindow::saveSheetClicked()
{
    const QString path = dialogs().chooseSaveFile(
        this, {QStringLiteral("Save comparison to Excel:"), QStringLiteral("CSV Excel|*.CSV"), QStringLiteral("CSV"), true,
               QStringLiteral("sheets")});
    if (path.isEmpty())
        return;
    const CompareSide* left = side(ComboLeft);
    const CompareSide* right = side(ComboRight);
    // The sheet holds the rows as shown: the filter and the "All rows" box shape it too.
    if (!WriteFileSafely(path, CompareSheet(m_rows, left ? left->name : QString(), right ? right->name : QString())))
        ShowCannotWrite(this);
}

// Only the rows shown, and only into the working values: "Send" asks before writing them.
// Values outside their rows' limits are asked about first, as "Load" asks.
void CompareWindow::sendDifferencesClicked()
{
    // Tested again here, since the controller's block may have become unknown after the button was
    // enabled. Past this point both sides exist, so the pointers below need no check.
    if (!fileAgainstController() || ControlBlockKnown == 0)
        return;
    const bool fileIsLeft = side(ComboLeft)->isFile;
    // Works on a copy, so the values filled in are those the limits question was about, whatever
    // happens to m_rows while it is open.
    std::vector<SettingChange> differing = m_rows;
    // "All rows" also lists equal rows; without this they would be put to the limits question
    // though nothing differs in them.
    std::erase_if(differing, [](const SettingChange& row) { return row.before == row.after; });
    const CompareSide& file = *side(fileIsLeft ? ComboLeft : ComboRight);
    // The file's whole block is handed over, and the predicate narrows the check to the ids that
    // differ and are shown.
    const std::vector<LimitBreach> breaches = ValuesOutsideLimits(file.values.data(), [&](int id) {
        return std::any_of(differing.begin(), differing.end(), [id](const SettingChange& row) { return row.id == id; });
    });
    if (!TakeOutsideLimits(this, breaches, QStringLiteral("Take these values all the same?")))
        return;
    const int filled = FillWorkingValues(differing, fileIsLeft);
    // Sent before the message, so that the pages can show the new values while it stands.
    emit workingValuesFilled();
    dialogs().showError(this, QStringLiteral("Compare"),
                        QStringLiteral("%1 working values now hold the file's values. \"Send\" writes them after its question.")
                            .arg(filled));
}
