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

// The visits of a journal's lines, as VisitsOfEntries(EntriesOfLines(lines)) gives them,
// kept as lines are appended: a new line costs its own run's visits made again (of this
// program, or of another ventdesk appending at the same time), not every line parsed again.
class JournalVisits {
public:
    // `lines` are those given before with more appended; any others are taken afresh.
    const QList<VisitRecord>& of(const QList<QByteArray>& lines);

private:
    void takeAfresh(const QList<QByteArray>& lines);
    void takeIn(const QList<QByteArray>& lines);
    void sortAll();

    qsizetype m_taken = 0;
    QByteArray m_lastTaken; // lines[m_taken - 1], to tell a journal that is not the one taken
    std::map<qint64, QList<QJsonObject>> m_runs; // the entries of each "run"
    std::map<qint64, QList<VisitRecord>> m_visitsOfRun;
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
