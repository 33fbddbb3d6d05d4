#pragma once
#include "VisitJournal.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <map>
#include <optional>

// How a visit's entries end.
enum class VisitEnd {
    Open,   // nothing ended it yet: the visit goes on, or its journal stops here
    Ended,  // a departure or an "end" entry
    CutOff, // the program started again without either: it closed or crashed first
};

// One visit as a journal tells it: plain data, built from parsed entries alone, so that
// entries from any journal (this laptop's or another's) make the same visit.
struct VisitRecord {
    QList<QJsonObject> entries; // in journal order
    QString unit;               // the last name it was given
    QString engineer;
    QString version;            // of the program that wrote it
    QDateTime start;            // local time of its first entry
    QDateTime last;             // local time of its last entry
    VisitEnd end = VisitEnd::Open;
    int64_t run = 0; // of the program that wrote it (its entries' "run"); 0 in older journals
    std::optional<IdValues> arrival; // the first control block read
    int32_t software = 0, ioBoard = 0, powerOnHours = 0; // at that arrival
    std::optional<IdValues> departure;
    int32_t departureHours = 0;
    // What the controller held as the journal last knew it: the arrival, then each write
    // it confirmed or the values it echoed, a later arrival, the departure. None while a
    // write went unanswered, until the next block read.
    std::optional<IdValues> known;
    std::optional<int32_t> knownHours; // power-on hours when `known` was read

    // Its departure's time, or that of the "end" entry; otherwise its last entry's.
    QDateTime endTime() const;
};

// The visits among `entries`, oldest first. A visit begins with its first entry after a
// start of the program or the end of the visit before, and ends with a departure (and an
// "end" entry right after it), an "end" entry, or the next start. Stretches holding no
// more than starts, losses and torn lines are no visits.
QList<VisitRecord> VisitsOfEntries(const QList<QJsonObject>& entries);

// The visits of a journal that the windows read, from its index: the runs that name a unit,
// this program's own, and the one that ended a visit last, without reading the journal's
// other lines. Each run's visits are kept from one reading to the next and made again only
// when its lines grew. Until the journal's history is complete, only the runs its index
// holds are read.
class JournalHistory {
public:
    explicit JournalHistory(const Journal& journal) : m_journal(journal) {}
    // In the order VisitsOfEntries gives them: every visit of the runs that name `unit`,
    // of this program's run, and, while this program has none, of the run that ended a visit
    // last; so VisitToReport(visitsFor(unit), run) chooses as it would among all visits.
    const QList<VisitRecord>& visitsFor(const QString& unit);
    const QList<VisitRecord>& visits() const { return m_visits; } // as the last visitsFor made them

private:
    const QList<VisitRecord>& visitsOfRun(qint64 key);
    const QList<VisitRecord>& ownVisits();

    const Journal& m_journal;
    struct Run {
        // The run's place in the file when its visits were made: an index that replaced
        // one that did not tell the lines as they are may move it.
        qint64 from = -1;
        qint64 to = -1;
        QList<VisitRecord> visits;
    };
    std::map<qint64, Run> m_runs;
    QList<QJsonObject> m_ownEntries; // of the journal's ownLines(), parsed as they come
    QList<VisitRecord> m_own;
    qsizetype m_ownMade = -1; // m_ownEntries' size when m_own was made
    QList<VisitRecord> m_visits;
};

// An entry's "kind", and its "time" in local time.
QString EntryKind(const QJsonObject& entry);
QDateTime EntryTime(const QJsonObject& entry);

// The entries of journal lines, as VisitsOfEntries takes them.
QList<QJsonObject> EntriesOfLines(const QList<QByteArray>& lines);

// Settings changed outside ventdesk between the same unit's visit before `index` (what
// the controller held at its end, as the journal knows it) and the arrival of visit
// `index`; none when either is not known or the visit names no unit.
std::optional<SinceLastVisit> SinceVisitBefore(const QList<VisitRecord>& visits, qsizetype index);

// The visit "Report…" reports: the open one, else the last one that ended; -1 when none.
// With `run` (the journal's run of this program), the last of this program's own visits,
// else the last that is not open: an open visit of another program is another ventdesk's.
qsizetype VisitToReport(const QList<VisitRecord>& visits, int64_t run = 0);
