/*
 * Shows the visit in progress and the named unit's earlier visits, and passes what the user types
 * or clicks to the VisitJournal, which holds the state. Journal signals come back as refills:
 * entries, names and the visit list are rebuilt together, while the part on the last visit has its
 * own refill. That part reads the fleet visits that the visit list fetched, so the list must be
 * refilled first whenever the unit or the fleet changes. Own and fleet visits share one table and
 * are told apart by the sign of the stored index. The free functions turn entries and visits into
 * text and compare with the fleet, using just their arguments.
 */
#include "VisitWindow.h"

#include "Dialogs.h"
#include "IniFile.h"
#include "PageRows.h"
#include "ParamIds.h"
#include "ScreenFit.h"
#include "VisitJournal.h"

#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

// Null at start, and the constructor leaves it so; code that reads it must allow for null.
VisitWindow* FormVisit = nullptr;

namespace {

// The section and key under which the engineer's name is read at start and written after an edit.
// With either one changed, a name saved earlier would no longer be found.
const QByteArray SettingsSection = "Visit";
const QByteArray EngineerKey = "Engineer";

// An entry without "changes" gives an empty list, because a missing JSON value converts to an
// empty array. EntrySummary relies on this: it calls this for entries of all kinds before it looks
// at the kind.
QStringList changeTexts(const QJsonObject& entry)
{
    QStringList texts;
    for (const QJsonValue& change : entry.value(QLatin1String("changes")).toArray())
        texts << change.toObject().value(QLatin1String("text")).toString();
    return texts;
}

// Drops the folder, so the line stays short; an entry without "file" gives an empty name.
QString fileName(const QJsonObject& entry) { return QFileInfo(entry.value(QLatin1String("file")).toString()).fileName(); }

// Open leaves the switch and takes the last return, as would a value added to VisitEnd later
// without a case here.
QString endText(VisitEnd end)
{
    switch (end) {
    case VisitEnd::Ended: return QStringLiteral("ended");
    case VisitEnd::CutOff: return QStringLiteral("not ended: ventdesk stopped");
    case VisitEnd::Open: break;
    }
    return QStringLiteral("open");
}

// Builds the empty table. The five headings must stay in the order in which VisitListRow returns
// its cells, since refreshVisits puts cell n into column n.
QTableWidget* newVisitList(QWidget* parent)
{
    auto* grid = new QTableWidget(0, 5, parent);
    grid->setObjectName(QStringLiteral("GridVisits"));
    grid->setAccessibleName(QStringLiteral("This unit's visits"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Start"), QStringLiteral("Changes"), QStringLiteral("Writes"),
                                     QStringLiteral("End"), QStringLiteral("Notes")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because chosenVisit and chosenFleetVisit read the current row as the
    // single choice to report.
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 190); // the start, and who made a visit of another laptop
    grid->setColumnWidth(1, 70);
    grid->setColumnWidth(2, 120);
    grid->setColumnWidth(3, 150);
    grid->setFixedHeight(100); // four visits in view
    return grid;
}

} // namespace

// Picks the sentence by the entry's "kind"; an unknown kind gives an empty string, so its row
// still shows time and kind. Values that may hold free text go in through one arg() call with
// several arguments, which fills the places at once: a "%2" inside a change's text is then not
// taken for a place to fill.
QString EntrySummary(const QJsonObject& entry)
{
    const QString kind = entry.value(QLatin1String("kind")).toString();
    const QStringList changes = changeTexts(entry);
    if (kind == QLatin1String("write"))
        return QStringLiteral("%1 (going out)").arg(changes.join(QStringLiteral("; ")));
    if (kind == QLatin1String("send")) {
        // Three outcomes from two keys: "confirmed" true wins; otherwise an "echo" that is present
        // means the controller answered with something else than a confirmation, and no "echo"
        // means nothing came back. A missing "confirmed" counts as false.
        QString outcome = entry.value(QLatin1String("confirmed")).toBool()
                              ? QStringLiteral("confirmed")
                              : entry.contains(QLatin1String("echo")) ? QStringLiteral("NOT confirmed")
                                                                    : QStringLiteral("sent, no echo");
        const QString reason = entry.value(QLatin1String("reason")).toString();
        // The reason follows the outcome whichever it is, for example "sent, no echo: " and then
        // the reason.
        if (!reason.isEmpty())
            outcome += QStringLiteral(": ") + reason;
        return QStringLiteral("%1 (%2)").arg(changes.join(QStringLiteral("; ")), outcome);
    }
    // The entry holds plain numbers; IdValueText writes them as the parameters' own texts. The two
    // versions are trimmed because they stand inside a sentence, before a comma. A missing number
    // reads as 0.
    if (kind == QLatin1String("arrival"))
        return QStringLiteral("Settings read; software %1, I/O board %2, %3")
            .arg(IdValueText(ParamId::SoftwareVersion, entry.value(QLatin1String("software")).toInt()).trimmed(),
                 IdValueText(ParamId::IoBoardVersion, entry.value(QLatin1String("ioBoard")).toInt()).trimmed(),
                 IdValueText(ParamId::PowerOnTime, entry.value(QLatin1String("powerOnHours")).toInt()));
    if (kind == QLatin1String("departure"))
        return changes.isEmpty() ? QStringLiteral("No setting changed since the arrival")
                                 : QStringLiteral("Changed since the arrival: %1").arg(changes.join(QStringLiteral("; ")));
    if (kind == QLatin1String("load"))
        return QStringLiteral("Loaded %1%2").arg(fileName(entry), changes.isEmpty() ? QString() : QStringLiteral(": ") + changes.join(QStringLiteral("; ")));
    if (kind == QLatin1String("save"))
        return QStringLiteral("Saved %1").arg(fileName(entry));
    if (kind == QLatin1String("unit"))
        return entry.value(QLatin1String("unit")).toString();
    if (kind == QLatin1String("note"))
        return entry.value(QLatin1String("text")).toString();
    if (kind == QLatin1String("device"))
        return QStringLiteral("Port %1 may lead to another device now").arg(entry.value(QLatin1String("port")).toInt());
    if (kind == QLatin1String("lost"))
        return QStringLiteral("Link lost");
    if (kind == QLatin1String("start"))
        return entry.value(QLatin1String("version")).toString();
    if (kind == QLatin1String("end")) {
        // A reason is what marks an end without a departure; without one the plain sentence is
        // used.
        const QString reason = entry.value(QLatin1String("reason")).toString();
        return reason.isEmpty() ? QStringLiteral("Visit ended") : QStringLiteral("Visit ended without a departure: %1").arg(reason);
    }
    if (kind == QLatin1String("torn"))
        return QStringLiteral("%1 bytes of a line cut short kept in %2")
            .arg(entry.value(QLatin1String("bytes")).toInt())
            .arg(entry.value(QLatin1String("keptIn")).toString());
    return {};
}

// Counts changes, not "send" entries, since one send may carry several. A send of 3 changes
// without confirmation and one of 2 confirmed give 5 in the Changes column and "3 of 5 NOT
// confirmed" under Writes. "write" entries are left out, as they only announce what is going out
// and would count the same change twice.
QStringList VisitListRow(const VisitRecord& visit)
{
    int written = 0;
    int unconfirmed = 0;
    QStringList notes;
    for (const QJsonObject& entry : visit.entries) {
        const QString kind = entry.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("send")) {
            const qsizetype changes = entry.value(QLatin1String("changes")).toArray().size();
            written += static_cast<int>(changes);
            // A send without an echo counts here too: this column knows confirmed or not, while
            // EntrySummary tells the two failures apart.
            if (!entry.value(QLatin1String("confirmed")).toBool())
                unconfirmed += static_cast<int>(changes);
        } else if (kind == QLatin1String("note")) {
            notes << entry.value(QLatin1String("text")).toString();
        }
    }
    // Zero is tested first, as otherwise a visit without writes would read "all confirmed".
    const QString writes = written == 0 ? QStringLiteral("none")
                           : unconfirmed == 0 ? QStringLiteral("all confirmed")
                                              : QStringLiteral("%1 of %2 NOT confirmed").arg(unconfirmed).arg(written);
    return {visit.start.toString(QStringLiteral("dd-MM-yyyy HH:mm")), QString::number(written), writes, endText(visit.end),
            notes.join(QStringLiteral("; "))};
}

// Builds the widgets, loads the engineer's name, connects the journal's signals and then fills
// everything once. The journal is held by reference and must outlive the window.
VisitWindow::VisitWindow(VisitJournal& journal, QString settingsPath, QWidget* parent)
    : QWidget(parent, Qt::Window), m_journal(journal), m_settingsPath(std::move(settingsPath)), m_history(journal.journal())
{
    setObjectName(QStringLiteral("FormVisit"));
    setWindowTitle(QStringLiteral("Visit"));
    resize(760, 560);

    EditUnit = new QLineEdit(this);
    EditUnit->setObjectName(QStringLiteral("EditUnit"));
    // The model must stay a QStringListModel: refresh() casts it to that type without a check when
    // it replaces the names.
    m_unitNames = new QCompleter(new QStringListModel(this), this);
    m_unitNames->setCaseSensitivity(Qt::CaseInsensitive);
    // A name is offered for any part of it, so typing "3" finds "Roof 3" as well.
    m_unitNames->setFilterMode(Qt::MatchContains);
    EditUnit->setCompleter(m_unitNames);
    EditUnit->setPlaceholderText(QStringLiteral("The unit's name; names used before are offered as you type, Enter confirms"));
    EditEngineer = new QLineEdit(this);
    EditEngineer->setObjectName(QStringLiteral("EditEngineer"));
    LabelUnitQuestion = new QLabel(this);
    LabelUnitQuestion->setObjectName(QStringLiteral("LabelUnitQuestion"));
    LabelUnitQuestion->setWordWrap(true);
    QFont bold = LabelUnitQuestion->font();
    bold.setBold(true);
    LabelUnitQuestion->setFont(bold);
    ButtonKeepUnit = new QPushButton(this);
    ButtonKeepUnit->setObjectName(QStringLiteral("ButtonKeepUnit"));
    auto* question = new QHBoxLayout;
    question->addWidget(LabelUnitQuestion, 1);
    question->addWidget(ButtonKeepUnit);
    auto* names = new QFormLayout;
    names->addRow(QStringLiteral("&Unit:"), EditUnit);
    // The empty label keeps the question and its button in the column of the fields, right under
    // the unit it asks about.
    names->addRow(QString(), question);
    names->addRow(QStringLiteral("&Engineer:"), EditEngineer);

    auto* since = new QGroupBox(QStringLiteral("Since the last visit"), this);
    LabelSince = new QLabel(since);
    LabelSince->setObjectName(QStringLiteral("LabelSince"));
    LabelSince->setWordWrap(true);
    MemoSince = new QPlainTextEdit(since);
    MemoSince->setObjectName(QStringLiteral("MemoSince"));
    MemoSince->setReadOnly(true);
    MemoSince->setAccessibleName(QStringLiteral("Changed since the last visit"));
    MemoSince->setMaximumHeight(90);
    auto* sinceLayout = new QVBoxLayout(since);
    sinceLayout->addWidget(LabelSince);
    sinceLayout->addWidget(MemoSince);

    GridEntries = new QTableWidget(0, 3, this);
    GridEntries->setObjectName(QStringLiteral("GridEntries"));
    GridEntries->setAccessibleName(QStringLiteral("This visit's entries"));
    GridEntries->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Kind"), QStringLiteral("What")});
    GridEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridEntries->setWordWrap(false);
    GridEntries->verticalHeader()->hide();
    GridEntries->horizontalHeader()->setStretchLastSection(true);
    GridEntries->setColumnWidth(0, 70);
    GridEntries->setColumnWidth(1, 75);

    EditNote = new QLineEdit(this);
    EditNote->setObjectName(QStringLiteral("EditNote"));
    EditNote->setPlaceholderText(QStringLiteral("A note for the journal; Enter writes it"));
    auto* noteLabel = new QLabel(QStringLiteral("&Note:"), this);
    noteLabel->setBuddy(EditNote);
    auto* noteRow = new QHBoxLayout;
    noteRow->addWidget(noteLabel);
    noteRow->addWidget(EditNote);

    ButtonCompare = new QPushButton(QStringLiteral("&Compare…"), this);
    ButtonReport = new QPushButton(QStringLiteral("&Report…"), this);
    ButtonEndVisit = new QPushButton(QStringLiteral("E&nd visit"), this);
    ButtonEndVisit->setObjectName(QStringLiteral("ButtonEndVisit"));
    ButtonFleet = new QPushButton(QStringLiteral("&Fleet…"), this);
    ButtonFleet->setObjectName(QStringLiteral("ButtonFleet"));
    // Hidden until setFleet is called; a program without a fleet never shows the button.
    ButtonFleet->hide();
    LabelFleet = new QLabel(this);
    LabelFleet->setObjectName(QStringLiteral("LabelFleet"));
    LabelFleet->setWordWrap(true);
    LabelFleet->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonCompare);
    buttons->addWidget(ButtonReport);
    buttons->addWidget(ButtonFleet);
    buttons->addStretch();
    buttons->addWidget(ButtonEndVisit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(since);
    layout->addWidget(new QLabel(QStringLiteral("This visit:"), this));
    layout->addWidget(GridEntries, 1);
    layout->addLayout(noteRow);
    GridVisits = newVisitList(this);
    auto* visitsLabel = new QLabel(QStringLiteral("&Visits of this unit (\"Report…\" reports the one chosen):"), this);
    // The label's Alt+V goes to the table only through this buddy, as a label takes no focus
    // itself.
    visitsLabel->setBuddy(GridVisits);
    layout->addWidget(visitsLabel);
    layout->addWidget(GridVisits);
    layout->addWidget(LabelFleet);
    layout->addLayout(buttons);
    // On a small screen the entries give up height first: their wish for height counts for
    // nothing, the window's size gives them room.
    GridEntries->setSizePolicy(GridEntries->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    // The ignored height hint would let the entries shrink to almost nothing; this keeps a few
    // lines. It has to come before the window's minimum size, which is worked out from the layout
    // in the next step.
    GridEntries->setMinimumHeight(60);
    setMinimumSize(layout->minimumSize());
    ScreenFit::install(this);

    IniFile settings;
    settings.load(m_settingsPath);
    EditEngineer->setText(QString::fromUtf8(settings.value(SettingsSection, EngineerKey)));
    // Given to the journal here because setText does not emit editingFinished, so engineerEdited
    // does not run for the name loaded from the settings.
    m_journal.setEngineer(EditEngineer->text().trimmed());

    // A name counts once it is confirmed: Enter, or a name picked from those offered.
    connect(EditUnit, &QLineEdit::returnPressed, this, [this] { unitConfirmed(EditUnit->text()); });
    connect(m_unitNames, qOverload<const QString&>(&QCompleter::activated), this, &VisitWindow::unitConfirmed);
    // textEdited reports typing only, not setText; code that sets the field itself therefore calls
    // refreshUnit afterwards.
    connect(EditUnit, &QLineEdit::textEdited, this, &VisitWindow::refreshUnit);
    connect(ButtonKeepUnit, &QPushButton::clicked, &m_journal, &VisitJournal::keepPreviousUnit);
    // The order matters: refreshVisits fetches the fleet's visits for the new unit, and
    // refreshSince compares with those. The other way round it would still compare with the fleet
    // visits of the unit named before.
    connect(&m_journal, &VisitJournal::unitChanged, this, [this] {
        EditUnit->setText(m_journal.unit());
        refreshUnit();
        refreshVisits(); // the fleet's visits of this unit, which the since-last-visit reads
        refreshSince();
    });
    connect(EditEngineer, &QLineEdit::editingFinished, this, &VisitWindow::engineerEdited);
    connect(EditNote, &QLineEdit::returnPressed, this, &VisitWindow::noteEntered);
    connect(ButtonEndVisit, &QPushButton::clicked, this, &VisitWindow::endVisitClicked);
    connect(ButtonCompare, &QPushButton::clicked, this, &VisitWindow::compareRequested);
    connect(ButtonFleet, &QPushButton::clicked, this, &VisitWindow::fleetRequested);
    // A row is either a fleet visit or one of this journal, and the two indices count in different
    // lists, hence two signals. With no row chosen both lookups give -1, and reportRequested goes
    // out with -1; its receiver has to expect that.
    connect(ButtonReport, &QPushButton::clicked, this, [this] {
        if (const qsizetype fleet = chosenFleetVisit(); fleet >= 0)
            emit fleetReportRequested(fleet);
        else
            emit reportRequested(chosenVisit());
    });
    connect(&m_journal, &VisitJournal::entryAdded, this, &VisitWindow::refresh);
    connect(&m_journal, &VisitJournal::visitEnded, this, &VisitWindow::refresh);
    connect(&m_journal, &VisitJournal::sinceLastVisitChanged, this, &VisitWindow::refreshSince);
    // refresh() does not touch the part on the last visit, so both are needed once the earlier
    // visits are there to list and compare.
    connect(&m_journal, &VisitJournal::historyRead, this, [this] {
        refresh();
        refreshSince();
    });
    // refresh() comes first, since it loads the visits that refreshSince reads.
    refresh();
    refreshUnit();
    refreshSince();
}

// Rebuilds the entries from the journal instead of appending, so it can run after any signal and
// gives the same result when run twice. It ends with the visit list, but leaves the part on the
// last visit to its callers.
void VisitWindow::refresh()
{
    const QList<QJsonObject> entries = m_journal.visitEntries();
    // The rows must exist before the items go in: setItem works within the current size only.
    // Items of an earlier fill are replaced and deleted by the table, which owns them.
    GridEntries->setRowCount(static_cast<int>(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject& entry = entries[i];
        // The stored time is shown in the laptop's local time. One that cannot be parsed gives an
        // invalid QDateTime and so an empty cell.
        const QDateTime time =
            QDateTime::fromString(entry.value(QLatin1String("time")).toString(), Qt::ISODateWithMs).toLocalTime();
        const QString cells[] = {time.toString(QStringLiteral("HH:mm:ss")), entry.value(QLatin1String("kind")).toString(),
                                 EntrySummary(entry)};
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Lines do not wrap, so a long one is cut off in its column; the tooltip shows it
            // whole.
            item->setToolTip(cells[column]);
            GridEntries->setItem(i, column, item);
        }
    }
    GridEntries->scrollToBottom();
    ButtonEndVisit->setEnabled(m_journal.visitOpen());
    // A report says what changed since the unit's visit before: not until the earlier ones are read.
    ButtonReport->setEnabled(m_journal.historyComplete() || m_journal.historyBroken());
    QStringList names = m_journal.unitNames();
    // Unset until setFleet; calling an empty std::function would throw. The journal's own names
    // come first, and a fleet name that differs only in case is not added: with "Roof 3" there,
    // "roof 3" is left out.
    if (m_fleet.unitNames)
        for (const QString& name : m_fleet.unitNames())
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    static_cast<QStringListModel*>(m_unitNames->model())->setStringList(names);
    refreshVisits();
}

// Takes over the two functions and refills at once, so the fleet's visits and names show without
// waiting for the next journal signal.
void VisitWindow::setFleet(Fleet fleet)
{
    m_fleet = std::move(fleet);
    ButtonFleet->show();
    fleetChanged();
}

// refresh() fetches the fleet's visits anew, and only then can refreshSince compare with them.
void VisitWindow::fleetChanged()
{
    refresh();
    refreshSince();
}

// An empty text hides the label, so it takes no room in the layout.
void VisitWindow::showFleetStanding(const QString& text, bool warning)
{
    LabelFleet->setText(text);
    LabelFleet->setVisible(!text.isEmpty());
    QPalette palette = LabelFleet->palette();
    // The normal colour is taken from the Text role, which is never changed here. WindowText may
    // still hold the red of an earlier warning, so reading that back would keep the label red.
    palette.setColor(QPalette::WindowText, warning ? QColor(Qt::red) : palette.color(QPalette::Text));
    LabelFleet->setPalette(palette);
}

// This unit's visits, the newest first, with the one "Report…" reports by itself (the open
// one, or the last ended) chosen.
void VisitWindow::refreshVisits()
{
    const QList<VisitRecord>& visits = m_history.visitsFor(m_journal.unit());
    const qsizetype preferred = VisitToReport(visits, m_journal.journal().run());
    // Kept in a member because the negative row codes, fleetVisits() and sinceLastVisit() all
    // index or read this same list. Without a fleet or a unit name it becomes empty, so no visits
    // of a former unit stay behind.
    m_fleetVisits = m_fleet.visitsOfUnit && !m_journal.unit().isEmpty() ? m_fleet.visitsOfUnit(m_journal.unit()) : QList<VisitRecord>();
    m_listedVisits.clear();
    // Newest first, this laptop's and the fleet's merged by their start.
    qsizetype fleet = m_fleetVisits.size() - 1;
    // Merges two lists that run oldest first, from their ends. Own visits at 09:00 (0) and 14:00
    // (1) with a fleet visit at 11:00 (0) give 1, -2, 0. The loop goes on to -1 so that fleet
    // visits older than all own ones are still listed; there "i < 0" is tested first, which keeps
    // visits[-1] from being read. At equal starts the own visit comes first.
    for (qsizetype i = visits.size() - 1; i >= -1; --i) {
        for (; fleet >= 0 && (i < 0 || m_fleetVisits[fleet].start > visits[i].start); --fleet)
            m_listedVisits << -2 - fleet;
        // The visits at hand can include other units'; these are dropped, except the preferred
        // one, which stays even while no unit is named.
        if (i >= 0 && (i == preferred || (!m_journal.unit().isEmpty() && visits[i].unit == m_journal.unit())))
            m_listedVisits << i;
    }
    GridVisits->setRowCount(static_cast<int>(m_listedVisits.size()));
    for (int row = 0; row < m_listedVisits.size(); ++row) {
        // Undoes the coding: 0 and up is an own visit, -2 is fleet visit 0, -3 is fleet visit 1.
        // -1 is left free to mean "none".
        const qsizetype listed = m_listedVisits[row];
        const VisitRecord& visit = listed >= 0 ? visits[listed] : m_fleetVisits[-2 - listed];
        QStringList cells = VisitListRow(visit);
        if (listed < 0) // another laptop's: who made it
            cells[0] += QStringLiteral(", ") + (visit.engineer.isEmpty() ? QStringLiteral("another laptop") : visit.engineer);
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            item->setToolTip(cells[column]);
            GridVisits->setItem(row, column, item);
        }
    }
    // When no visit is preferred, indexOf finds no -1 in the list and returns -1, which leaves the
    // table without a current cell.
    GridVisits->setCurrentCell(static_cast<int>(m_listedVisits.indexOf(preferred)), 0);
}

// Gives -1 for no row and also for a fleet row, so a caller that needs to know which it was asks
// chosenFleetVisit as well.
qsizetype VisitWindow::chosenVisit() const
{
    const int row = GridVisits->currentRow();
    return row >= 0 && row < m_listedVisits.size() && m_listedVisits[row] >= 0 ? m_listedVisits[row] : -1;
}

// The counterpart of chosenVisit: codes below -1 turn back into an index of m_fleetVisits, -3 into
// 1 for example. For one row at most one of the two functions gives an index.
qsizetype VisitWindow::chosenFleetVisit() const
{
    const int row = GridVisits->currentRow();
    return row >= 0 && row < m_listedVisits.size() && m_listedVisits[row] < -1 ? -2 - m_listedVisits[row] : -1;
}

std::optional<SinceLastVisit> SinceFleetVisit(const QList<VisitRecord>& ownVisits, const QList<VisitRecord>& fleetVisits)
{
    // Without an arrival there are no settings to compare, and without a unit no visit to look
    // for.
    if (ownVisits.isEmpty() || !ownVisits.last().arrival || ownVisits.last().unit.isEmpty())
        return std::nullopt;
    const VisitRecord& now = ownVisits.last();
    // Searches from the end, so `fleetVisits` must be oldest first for the match to be the latest.
    for (qsizetype i = fleetVisits.size() - 1; i >= 0; --i) {
        const VisitRecord& before = fleetVisits[i];
        // The earlier visit must be over before this one started. With this start at 14:00, a
        // fleet visit that ended at 15:00 is passed over and one that ended at 09:00 is taken; an
        // end at exactly 14:00 does not count either. Units are compared exactly, case included.
        if (before.unit != now.unit || before.end != VisitEnd::Ended || before.endTime() >= now.start)
            continue;
        // Makes a list of just the two visits and asks about the second, index 1, so nothing else
        // can be taken as its predecessor. The first match decides: if the comparison gives
        // nothing, older visits are not tried.
        std::optional<SinceLastVisit> since = SinceVisitBefore({before, now}, 1);
        if (since)
            since->engineer = before.engineer.isEmpty() ? QStringLiteral("another laptop") : before.engineer;
        return since;
    }
    return std::nullopt;
}

// Uses the fleet visits as last fetched by refreshVisits and does not ask the fleet again.
std::optional<SinceLastVisit> VisitWindow::sinceLastVisit() const
{
    const std::optional<SinceLastVisit>& own = m_journal.sinceLastVisit();
    if (!m_fleet.visitsOfUnit)
        return own;
    const std::optional<SinceLastVisit> fleet =
        SinceFleetVisit(m_history.visits(), m_fleetVisits);
    // The fleet's answer wins only with a later departure; at the same time the journal's own
    // stands.
    if (fleet && (!own || fleet->departedAt > own->departedAt))
        return fleet;
    return own;
}

// Shows the comparison, or else the first thing that stands in its way, in the order in which the
// user can deal with it: unit, arrival, history. A broken history is tested before an incomplete
// one, so the window does not claim to be reading still when the journal does not verify.
void VisitWindow::refreshSince()
{
    const std::optional<SinceLastVisit> since = sinceLastVisit();
    QString text;
    if (since)
        text = since->text();
    else if (m_journal.unitAsked())
        text = QStringLiteral("Which unit is this? Name it to compare with its last visit.");
    else if (m_journal.unit().isEmpty())
        text = QStringLiteral("Give the unit's name to compare with its last visit.");
    else if (!m_journal.arrived())
        text = QStringLiteral("Read the settings with Get to compare them with this unit's last visit.");
    else if (m_journal.historyBroken())
        text = QStringLiteral("The journal's earlier visits are not read: it does not verify.");
    else if (!m_journal.historyComplete())
        text = QStringLiteral("Reading the journal's earlier visits of this unit…");
    else
        text = QStringLiteral("No earlier visit of this unit in the journal.");
    LabelSince->setText(text);
    MemoSince->setPlainText(since ? since->lines().join(QLatin1Char('\n')) : QString());
}

void VisitWindow::unitConfirmed(const QString& name)
{
    m_journal.setUnit(name);
    // The field takes the name as the journal now holds it, so that the two agree and refreshUnit
    // withdraws its "Not journalled yet" line.
    EditUnit->setText(m_journal.unit());
    refreshUnit();
}

// A typed name that is not confirmed says so; the question stands until a name is.
void VisitWindow::refreshUnit()
{
    const QString typed = EditUnit->text().trimmed();
    const bool asked = m_journal.unitAsked();
    QString text;
    // An exact comparison after trimming: with "Roof 3" journalled, "roof 3" counts as not
    // confirmed, "Roof 3 " as confirmed. This line goes before the question, but the button to
    // keep the old unit stays visible as long as the question is open.
    if (!typed.isEmpty() && typed != m_journal.unit())
        text = QStringLiteral("Not journalled yet: Enter confirms the name.");
    else if (asked)
        text = QStringLiteral("Which unit is this? Another device may answer now.");
    LabelUnitQuestion->setText(text);
    LabelUnitQuestion->setVisible(!text.isEmpty());
    ButtonKeepUnit->setVisible(asked);
    if (asked) {
        ButtonKeepUnit->setText(KeepUnitCaption(m_journal.previousUnit()));
        ButtonKeepUnit->setAccessibleName(QStringLiteral("Keep the unit %1").arg(m_journal.previousUnit()));
    }
}

void VisitWindow::engineerEdited()
{
    const QString name = EditEngineer->text().trimmed();
    // editingFinished also comes when the field merely loses the focus; without this test each
    // such move would write the settings file.
    if (name == m_journal.engineer())
        return;
    m_journal.setEngineer(name);
    IniFile settings;
    // The file is loaded again before the one value is set, so that saving keeps the other
    // settings in it.
    settings.load(m_settingsPath);
    settings.setValue(SettingsSection, EngineerKey, name.toUtf8());
    // If the folder cannot be made, the save is not tried. Either failure shows the message, while
    // the journal already has the new name for this visit.
    if (!MakePrivateFolder(QFileInfo(m_settingsPath).absolutePath()) ||
        !settings.save(m_settingsPath, FileMode::Private))
        ShowCannotWrite(this);
}

void VisitWindow::noteEntered()
{
    m_journal.addNote(EditNote->text());
    EditNote->clear();
}

// Without a departure the visit still ends in the journal, with the reason; "Get first"
// reads the settings so that the departure can say what the controller holds.
void VisitWindow::endVisitClicked()
{
    // An empty reason means a departure can be written, and the visit ends without a question.
    const QString reason = m_journal.departureUnknownReason();
    if (!reason.isEmpty()) {
        const int choice = dialogs().askChoice(
            this, QStringLiteral("End visit"),
            QStringLiteral("No departure can be written: %1, so the settings the controller holds are not known.\n"
                           "Get first reads them and then ends the visit with its departure.")
                .arg(reason),
            {QStringLiteral("&Get first"), QStringLiteral("&End without departure")});
        // Closing the question without a choice leaves the visit open and writes nothing.
        if (choice < 0)
            return;
        if (choice == 0) {
            // readSettings may be unset, so it is tested before the call. It only starts the read,
            // which is why the end is handed to endVisitAfterRead and the function returns: going
            // on to endVisit() would end the visit before the settings are there.
            if (readSettings && readSettings())
                m_journal.endVisitAfterRead();
            else
                dialogs().showError(this, QStringLiteral("End visit"),
                                    QStringLiteral("Get cannot run now: no controller answers, or a transfer is under way. The visit stays open."));
            return;
        }
    }
    // Reached when nothing stands against a departure, or after "End without departure".
    m_journal.endVisit();
}
