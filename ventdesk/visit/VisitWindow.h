#pragma once
#include "VisitRecord.h"

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QCompleter;
class VisitJournal;

// The "Visit" window: the unit's name (earlier names offered as one types), the
// engineer's name (kept in ventdesk's settings), this visit's journal entries, a note
// line, what changed since the unit's last visit, the unit's visits that the journal
// holds (any of them can be reported), and the end of the visit.
class VisitWindow final : public QWidget {
    Q_OBJECT
public:
    // `settingsPath`: ventdesk.ini, where the engineer's name is kept beside the program's
    // other choices.
    VisitWindow(VisitJournal& journal, QString settingsPath, QWidget* parent = nullptr);

    QLineEdit* EditUnit;
    QLineEdit* EditEngineer;
    QLabel* LabelUnitQuestion;   // "Which unit is this?", or that a typed name is not confirmed
    QPushButton* ButtonKeepUnit; // keeps the name given before the device changed
    QLabel* LabelSince;          // "Since the last visit": what it found
    QPlainTextEdit* MemoSince;   // its changes, one line each
    QTableWidget* GridEntries;   // time, kind, what
    QLineEdit* EditNote;         // Enter writes a note
    QPushButton* ButtonEndVisit;
    QPushButton* ButtonCompare;
    QPushButton* ButtonReport;  // reports the visit chosen in GridVisits
    QTableWidget* GridVisits;   // this unit's visits, the newest first

    QPushButton* ButtonFleet;   // "Fleet…": shown when the program shares visits with a fleet
    QLabel* LabelFleet;         // how the fleet stands, a journal changed on the server in red

    // Starts a "Get" for "End visit"'s "Get first"; false when none can run now. Set by
    // the program, which owns the link.
    std::function<bool()> readSettings;

    // Where the program shares visits with a fleet: the visits to a unit in the other
    // laptops' journals, and the unit names they hold. Set before the window is refreshed.
    struct Fleet {
        std::function<QList<VisitRecord>(const QString& unit)> visitsOfUnit;
        std::function<QStringList()> unitNames;
    };
    void setFleet(Fleet fleet);
    // The fleet brought new lines: the visits, names and since-last-visit read again.
    void fleetChanged();
    void showFleetStanding(const QString& text, bool warning);
    // The fleet's visits to the unit named now, oldest first, listed in GridVisits among this
    // laptop's; chosenFleetVisit() is the index here of the one chosen there, else -1.
    const QList<VisitRecord>& fleetVisits() const { return m_fleetVisits; }
    qsizetype chosenFleetVisit() const;
    // What changed since the unit's last visit in the whole fleet: this journal's or the
    // fleet's, whichever departed last.
    std::optional<SinceLastVisit> sinceLastVisit() const;

    // Refills the entries and the since-last-visit part from the journal.
    void refresh();
    // The journal's visits GridVisits lists from, oldest first: the unit's, this program's and
    // the one ended last (JournalHistory::visitsFor), as of the last refresh.
    const QList<VisitRecord>& journalVisits() const { return m_history.visits(); }
    // The journal's visit that GridVisits has chosen, as an index of journalVisits(); -1
    // when none.
    qsizetype chosenVisit() const;

signals:
    void fleetRequested();
    void compareRequested();
    void reportRequested(qsizetype visit); // an index of journalVisits()
    void fleetReportRequested(qsizetype visit); // an index of fleetVisits()

private:
    void unitConfirmed(const QString& name);
    void refreshUnit();
    void engineerEdited();
    void noteEntered();
    void endVisitClicked();
    void refreshSince();
    void refreshVisits();

    VisitJournal& m_journal;
    QString m_settingsPath;
    QCompleter* m_unitNames;
    QList<qsizetype> m_listedVisits; // GridVisits' rows as visit indices; a fleet visit k as -2 - k
    Fleet m_fleet;
    QList<VisitRecord> m_fleetVisits; // of the unit named now
    JournalHistory m_history; // of this laptop's journal
};

// What a journal entry says in a line of the visit's entries: "Supply air 1: 5000 m3/h →
// 5010 m3/h, confirmed", "COM file saved: x.dat".
QString EntrySummary(const class QJsonObject& entry);

// A visit as GridVisits lists it: when (start), what was written, notes, how the writes were
// answered, how it ended.
QStringList VisitListRow(const VisitRecord& visit);

// What changed outside ventdesk since the latest of `fleetVisits` that departed before the
// arrival of this journal's last visit, with the engineer who made it; none when that
// visit has no arrival or unit, or the fleet has no visit of it before.
std::optional<SinceLastVisit> SinceFleetVisit(const QList<VisitRecord>& ownVisits, const QList<VisitRecord>& fleetVisits);

extern VisitWindow* FormVisit;
