#include "VisitRecord.h"

#include <QJsonArray>
#include <algorithm>
#include <map>
#include <set>

QString EntryKind(const QJsonObject& entry) { return entry.value(QLatin1String("kind")).toString(); }

QDateTime EntryTime(const QJsonObject& entry)
{
    return QDateTime::fromString(entry.value(QLatin1String("time")).toString(), Qt::ISODateWithMs).toLocalTime();
}

namespace {

int32_t intOf(const QJsonObject& entry, const char* key) { return entry.value(QLatin1String(key)).toInt(); }

bool isControl(int id) { return id >= 0 && id < ValuesPerBlock; }

// Kinds that make a stretch of the journal a visit.
bool belongsToAVisit(const QString& kind)
{
    return kind != QLatin1String("start") && kind != QLatin1String("lost") && kind != QLatin1String("torn");
}

// The controls a write's entry names, with the values written.
using Written = std::vector<std::pair<int, int32_t>>;

// A write, or the controller's answer to it (in the write's entry or one of its own): its
// effect on what the controller is known to hold. The settings of the process block (a
// write with no "echo" member) leave the control block as it was.
void applyWrite(VisitRecord& visit, Written& written, const QJsonObject& entry)
{
    if (EntryKind(entry) == QLatin1String("send")) {
        written.clear();
        for (const QJsonValue& value : entry.value(QLatin1String("changes")).toArray()) {
            const QJsonObject change = value.toObject();
            const int id = change.value(QLatin1String("id")).toInt(-1);
            if (isControl(id))
                written.emplace_back(id, change.value(QLatin1String("after")).toInt());
        }
    }
    if (!visit.known)
        return;
    if (entry.value(QLatin1String("confirmed")).toBool()) {
        for (const auto& [id, value] : written)
            (*visit.known)[static_cast<size_t>(id)] = value;
    } else if (entry.contains(QLatin1String("echo"))) {
        const QJsonValue echo = entry.value(QLatin1String("echo"));
        if (echo.isArray()) {
            const QJsonArray values = echo.toArray();
            for (int id = 0; id < ValuesPerBlock && id < values.size(); ++id)
                (*visit.known)[static_cast<size_t>(id)] = values.at(id).toInt();
        } else {
            visit.known.reset(); // no echo came: the controller may hold anything written or not
        }
    } else {
        return; // not answered yet
    }
    written.clear();
}

// Adds `entry` to `visit`, taking in what it says; `written` is the write not yet answered.
void take(VisitRecord& visit, Written& written, const QJsonObject& entry)
{
    const QString kind = EntryKind(entry);
    if (visit.entries.isEmpty()) {
        visit.start = EntryTime(entry);
        visit.run = entry.value(QLatin1String("run")).toInteger();
    }
    visit.entries << entry;
    visit.last = EntryTime(entry);
    const QString unit = entry.value(QLatin1String("unit")).toString();
    if (!unit.isEmpty() || kind == QLatin1String("unit"))
        visit.unit = unit;
    if (kind == QLatin1String("arrival")) {
        const IdValues block = EntryBlock(entry);
        if (!visit.arrival) {
            visit.arrival = block;
            visit.software = intOf(entry, "software");
            visit.ioBoard = intOf(entry, "ioBoard");
            visit.powerOnHours = intOf(entry, "powerOnHours");
        }
        visit.known = block;
        visit.knownHours = intOf(entry, "powerOnHours");
        written.clear(); // a block read afresh says what the controller holds
        const QString engineer = entry.value(QLatin1String("engineer")).toString();
        if (!engineer.isEmpty())
            visit.engineer = engineer;
    } else if (kind == QLatin1String("send") || entry.contains(QLatin1String("echo")) || entry.contains(QLatin1String("confirmed"))) {
        applyWrite(visit, written, entry);
    } else if (kind == QLatin1String("departure")) {
        visit.departure = EntryBlock(entry);
        visit.departureHours = intOf(entry, "powerOnHours");
        visit.known = visit.departure;
        visit.knownHours = visit.departureHours;
        visit.end = VisitEnd::Ended;
    } else if (kind == QLatin1String("end")) {
        visit.end = VisitEnd::Ended;
    }
}

} // namespace

QDateTime VisitRecord::endTime() const
{
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        const QString kind = EntryKind(*entry);
        if (kind == QLatin1String("departure") || kind == QLatin1String("end"))
            return EntryTime(*entry);
    }
    return last;
}

QList<QJsonObject> EntriesOfLines(const QList<QByteArray>& lines)
{
    QList<QJsonObject> entries;
    entries.reserve(lines.size());
    for (const QByteArray& line : lines)
        entries << JournalEntry(line);
    return entries;
}

namespace {

void sortByStart(QList<VisitRecord>& visits)
{
    std::stable_sort(visits.begin(), visits.end(), [](const VisitRecord& a, const VisitRecord& b) { return a.start < b.start; });
}

QList<VisitRecord> visitsOfOneRun(const QList<QJsonObject>& entries)
{
    QList<VisitRecord> visits;
    VisitRecord current;
    Written written;
    QString version;
    bool substantial = false;
    auto close = [&](VisitEnd end) {
        if (substantial) {
            if (current.end == VisitEnd::Open)
                current.end = end;
            visits << std::move(current);
        }
        current = VisitRecord{};
        current.version = version;
        written.clear();
        substantial = false;
    };
    for (const QJsonObject& entry : entries) {
        const QString kind = EntryKind(entry);
        // A departure ends its visit; an "end" right after it still belongs to it.
        if (current.end == VisitEnd::Ended && !(kind == QLatin1String("end") && EntryKind(current.entries.last()) == QLatin1String("departure")))
            close(VisitEnd::Ended);
        if (kind == QLatin1String("start")) {
            close(VisitEnd::CutOff);
            version = entry.value(QLatin1String("version")).toString();
            current.version = version;
        }
        take(current, written, entry);
        substantial = substantial || belongsToAVisit(kind);
    }
    close(VisitEnd::Open);
    return visits;
}

} // namespace

QList<VisitRecord> VisitsOfEntries(const QList<QJsonObject>& entries)
{
    // Two ventdesks at once interleave their entries: each program's own ("run", the seq of
    // its first entry; none in journals written before it was kept) make its visits.
    std::map<qint64, QList<QJsonObject>> runs;
    for (const QJsonObject& entry : entries)
        runs[entry.value(QLatin1String("run")).toInteger()] << entry;
    if (runs.size() <= 1)
        return visitsOfOneRun(entries);
    QList<VisitRecord> visits;
    for (const auto& [run, own] : runs)
        visits << visitsOfOneRun(own);
    sortByStart(visits);
    return visits;
}

const QList<VisitRecord>& JournalHistory::ownVisits()
{
    const QList<QByteArray>& lines = m_journal.ownLines();
    for (qsizetype i = m_ownEntries.size(); i < lines.size(); ++i)
        m_ownEntries << JournalEntry(lines[i]);
    if (m_ownMade != m_ownEntries.size()) {
        m_own = visitsOfOneRun(m_ownEntries);
        m_ownMade = m_ownEntries.size();
    }
    return m_own;
}

const QList<VisitRecord>& JournalHistory::visitsOfRun(qint64 key)
{
    if (key == m_journal.run())
        return ownVisits();
    Run& kept = m_runs[key];
    const std::optional<JournalRun> run = m_journal.index().run(key);
    if (!run || (run->from == kept.from && run->to == kept.to))
        return kept.visits;
    kept.from = run->from;
    kept.to = run->to;
    kept.visits = visitsOfOneRun(EntriesOfLines(m_journal.linesOfRun(key)));
    // A stretch without "run" ends where the next start of the program cut it off.
    if (run->cutOff && !kept.visits.isEmpty() && kept.visits.last().end == VisitEnd::Open)
        kept.visits.last().end = VisitEnd::CutOff;
    return kept.visits;
}

const QList<VisitRecord>& JournalHistory::visitsFor(const QString& unit)
{
    std::set<qint64> runs;
    if (!unit.isEmpty())
        for (const qint64 key : m_journal.index().runsNaming(unit))
            runs.insert(key);
    if (m_journal.run() != 0)
        runs.insert(m_journal.run());
    if (ownVisits().isEmpty())
        if (const std::optional<qint64> ended = m_journal.index().runOfLastEnd())
            runs.insert(*ended);
    std::erase_if(m_runs, [&runs](const auto& kept) { return !runs.contains(kept.first); });
    m_visits.clear();
    for (const qint64 key : runs)
        m_visits << visitsOfRun(key);
    if (m_journal.index().severalRuns())
        sortByStart(m_visits);
    return m_visits;
}

std::optional<SinceLastVisit> SinceVisitBefore(const QList<VisitRecord>& visits, qsizetype index)
{
    if (index < 0 || index >= visits.size())
        return std::nullopt;
    const VisitRecord& visit = visits[index];
    if (!visit.arrival || visit.unit.isEmpty())
        return std::nullopt;
    // What the journal tells before this visit's arrival, as the visit journal reads it on arrival.
    QList<QJsonObject> before;
    for (qsizetype i = 0; i < index; ++i)
        before << visits[i].entries;
    for (const QJsonObject& entry : visit.entries) {
        if (EntryKind(entry) == QLatin1String("arrival"))
            break;
        before << entry;
    }
    const std::optional<KnownState> last = LastKnownState(before, visit.unit);
    if (!last)
        return std::nullopt;
    return SinceKnownState(*last, *visit.arrival, visit.powerOnHours);
}

qsizetype VisitToReport(const QList<VisitRecord>& visits, int64_t run)
{
    if (visits.isEmpty())
        return -1;
    if (run == 0)
        return visits.size() - 1; // the open one stands last; when none is open, the last is the last ended
    for (qsizetype i = visits.size() - 1; i >= 0; --i)
        if (visits[i].run == run)
            return i;
    for (qsizetype i = visits.size() - 1; i >= 0; --i)
        if (visits[i].end != VisitEnd::Open)
            return i;
    return -1;
}
