// The fleet at the scale of a company of 50 engineers over 10 years: about 100 journals
// and a million lines, sealed by the hash rule. Prints
//  - start-up against the size of the laptop's own journal (0, 100,000, 1,000,000 lines):
//    the journal opened as ventdesk opens it at start, the median of five (after a start that
//    left its tail; that first start, which checks every line, is printed too), and the fleet's index
//    opened and brought up to date (nothing new);
//  - the journal's earlier lines indexed on the thread that checks them, after a start;
//  - the Visit window's first reading at each size, once that index stands: the visit's
//    entries, the unit names, and the visits of a unit the journal names, read through it;
//  - the cost of one entry on the GUI thread at each size: the note appended, and what the
//    Visit window reads again for it;
//  - the history of one unit (its arrivals, departures, sends and notes) from the index at
//    a million lines in the fleet, each line read back from its file;
//  - through a local Git server (lighttpd, git http-backend, TLS): the first clone of the
//    whole fleet, a sync that brings a day's lines from 50 laptops (put on the server as their
//    pushes leave it), and this laptop's own day sent (its journal of as many lines as each);
//  - the clone's size after each of a number of such day syncs, on a laptop whose sync packs
//    the clone again and on one whose does not, each day's sync time on both, and the time of
//    one repack of the clone that was never packed.
// Usage: bench_fleet [lines] [sync [days]|start]   (default 1,000,000; the fleet has as many;
// `sync`: the server's figures alone, over `days` day syncs (12); `start`: the own journal's alone)
#include "DiskSync.h"
#include "FleetIndex.h"
#include "FleetJournals.h"
#include "FleetSync.h"
#include "GitServer.h"
#include "VisitJournal.h"
#include "VisitRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <unistd.h>
#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int Journals = 100;
constexpr int Laptops = 50;
constexpr int LinesPerVisit = 20; // a million lines hold some 50,000 visits
constexpr int DayLines = 20;      // what one laptop adds on a day of visits
constexpr int Units = 2000;

double msSince(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A journal as visits write it: per visit a start, an arrival with its 200 values naming
// unit and engineer, sends of two changes, notes, and a departure.
class ChainWriter {
public:
    ChainWriter(QString engineer, int seed) : m_engineer(std::move(engineer)), m_seed(seed) {}

    void visits(QByteArray& out, int lines)
    {
        for (int i = 0; i < lines; ++i) {
            const int step = int(m_seq % LinesPerVisit);
            const QString unit = QStringLiteral("Unit %1").arg((m_seed * 7919 + int(m_seq / LinesPerVisit) * 31) % Units);
            if (step == 0)
                m_run = m_seq + 1; // each visit by a start of its own, as ventdesk's runs go
            if (step == 0)
                add(out, "start", JsonMembers().text("version", QStringLiteral("3.04")));
            else if (step == 1)
                add(out, "arrival", arrival(unit));
            else if (step == LinesPerVisit - 1)
                add(out, "departure", JsonMembers().numbers("block", block()).number("powerOnHours", 12345).text("unit", unit));
            else if (step % 4 == 0)
                add(out, "note", JsonMembers().text("text", QStringLiteral("filters checked, belt tension fine")));
            else
                add(out, "send", send());
        }
    }

private:
    std::array<int32_t, 200> block() const
    {
        std::array<int32_t, 200> values{};
        for (int k = 0; k < 200; ++k)
            values[k] = (k * 37 + m_seed) % 20000;
        return values;
    }
    JsonMembers arrival(const QString& unit) const
    {
        return JsonMembers().numbers("block", block()).number("software", 312).number("ioBoard", 104).number("powerOnHours", 12345)
            .text("unit", unit).text("engineer", m_engineer);
    }
    static JsonMembers send()
    {
        const QByteArray change = JsonMembers().number("id", 1).text("row", "M02.01").text("caption", "Supply air 1")
                                      .number("before", 5000).number("after", 5010)
                                      .text("text", QStringLiteral("M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h")).object();
        return JsonMembers().raw("changes", JsonArray({change, change})).flag("confirmed", true);
    }
    void add(QByteArray& out, const char* kind, const JsonMembers& members)
    {
        const QDateTime time = QDateTime(QDate(2017, 1, 2), QTime(8, 0), Qt::UTC).addSecs(qint64(m_seq) * 300 + m_seed);
        const QByteArray line = SealLine(++m_seq, time, kind, JsonMembers().number("run", m_run).append(members), m_prev);
        m_prev = line.sliced(line.size() - HashHexLength - 2, HashHexLength);
        out += line;
        out += '\n';
    }

    QString m_engineer;
    int m_seed;
    int64_t m_seq = 0;
    int64_t m_run = 1;
    QByteArray m_prev = ChainStart;
};

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool appendFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

struct Ready {
    double ms = 0;       // from the start until the history is complete
    double longestMs = 0; // the longest the GUI thread took for one of the journal's events meanwhile
};

// From the start until the history of `unit` is complete, as the Visit window waits for it
// (the journal's events taken in as the GUI thread takes them), after a start that left
// the tail and, `savedIndex`, the index beside the journal.
Ready historyReady(const QString& path, const QString& unit, bool savedIndex)
{
    {
        VisitJournal before(path);
        before.open(QStringLiteral("bench"));
        before.waitForHistory();
    }
    if (!savedIndex)
        QFile::remove(QFileInfo(path).dir().filePath(QStringLiteral("journal.index")));
    ::sync();
    QElapsedTimer timer;
    timer.start();
    VisitJournal journal(path);
    journal.open(QStringLiteral("bench"));
    Ready ready;
    QElapsedTimer step;
    while (!journal.historyComplete()) {
        step.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        ready.longestMs = std::max(ready.longestMs, msSince(step));
        QThread::usleep(200); // what waits for the thread is not the GUI thread's work
    }
    step.start();
    JournalHistory(journal.journal()).visitsFor(unit);
    ready.longestMs = std::max(ready.longestMs, msSince(step));
    ready.ms = msSince(timer);
    return ready;
}

void startupAndEntry(const QString& folder, int lines)
{
    const QString path = folder + QStringLiteral("/own-%1.jsonl").arg(lines);
    QByteArray bytes;
    ChainWriter(QStringLiteral("J. Smit"), 1).visits(bytes, lines);
    writeFile(path, bytes);
    // The fleet folder holds this laptop's journal as the last sync left it.
    const QString fleet = folder + QStringLiteral("/startup-fleet-%1").arg(lines);
    QDir().mkpath(fleet + QStringLiteral("/journals"));
    const QString copy = fleet + QLatin1Char('/') + JournalFileName(JournalChainId(bytes));
    if (lines > 0)
        writeFile(copy, bytes);
    bytes.clear();
    // On the disk before the start is timed, as files written on earlier days are: the
    // tail's sync at start would otherwise wait for these bytes too.
    for (const QString& written : {path, copy})
        if (QFile file(written); file.open(QIODevice::ReadOnly))
            SyncToDisk(file.handle());
    {
        FleetIndex index(FleetIndexPath(fleet));
        index.open();
        index.updateFolder(fleet);
    }

    QElapsedTimer timer;
    timer.start();
    {
        // The first start with a journal that has no tail beside it (made by an earlier
        // version, or the tail lost) checks every line; it leaves the tail for the next.
        VisitJournal lastRun(path);
        lastRun.open(QStringLiteral("bench"));
    }
    const double firstMs = msSince(timer);
    // A start is a millisecond or two, which the disk's and the machine's other work sway:
    // the median of a few.
    std::vector<double> openMs;
    for (int i = 0; i < 4; ++i) {
        // What the run before wrote as it closed is on the disk long before the next start.
        ::sync();
        timer.restart();
        VisitJournal earlier(path);
        earlier.open(QStringLiteral("bench"));
        openMs.push_back(msSince(timer));
    }
    ::sync();
    timer.restart();
    VisitJournal journal(path);
    journal.open(QStringLiteral("bench"));
    openMs.push_back(msSince(timer));
    const double journalMs = median(openMs);
    timer.restart();
    FleetIndex index(FleetIndexPath(fleet));
    index.open();
    index.updateFolder(fleet);
    const double indexMs = msSince(timer);

    timer.restart();
    journal.waitForHistory();
    const double historyMs = msSince(timer);
    // What the Visit window reads for each entry: the visit's entries, the names offered,
    // and the visits of the unit named, kept from one entry to the next as the window keeps them.
    const QString unit = journal.unitNames().value(0);
    JournalHistory history(journal.journal());
    const auto windowReads = [&journal, &history, &unit] {
        return journal.visitEntries().size() + journal.unitNames().size() + history.visitsFor(unit).size();
    };
    timer.restart();
    windowReads(); // as the window opens
    const double windowMs = msSince(timer);
    std::vector<double> entryMs;
    for (int i = 0; i < 20; ++i) {
        timer.restart();
        journal.addNote(QStringLiteral("note %1").arg(i));
        windowReads();
        entryMs.push_back(msSince(timer));
    }
    journal.journal().waitSynced();
    const Ready ready = historyReady(path, unit, true);
    const Ready readyFirst = historyReady(path, unit, false);
    std::printf("own journal of %7d lines: the Visit window's history of \"%s\" ready after start %.1f ms "
                "(with the saved index, the GUI thread's longest step meanwhile %.1f ms; without one, as at the "
                "first start after an update, %.1f ms)\n",
                lines, qPrintable(unit), ready.ms, ready.longestMs, readyFirst.ms);
    std::printf("own journal of %7d lines: start-up %8.1f ms (journal opened %.1f ms, fleet index %.1f ms; "
                "without a tail %.1f ms); earlier lines indexed in the background in %.0f ms; the Visit window's "
                "first reading %.1f ms (%lld visits of \"%s\"); one entry on the GUI thread: median %.2f ms\n",
                lines, journalMs + indexMs, journalMs, indexMs, firstMs, historyMs, windowMs,
                static_cast<long long>(history.visits().size()), qPrintable(unit), median(entryMs));
}

void unitHistory(const QString& folder, int lines)
{
    const QString fleet = folder + QStringLiteral("/history-fleet");
    QDir().mkpath(fleet + QStringLiteral("/journals"));
    for (int j = 0; j < Journals; ++j) {
        QByteArray bytes;
        ChainWriter(QStringLiteral("Engineer %1").arg(j), j + 10).visits(bytes, lines / Journals);
        writeFile(fleet + QLatin1Char('/') + JournalFileName(JournalChainId(bytes)), bytes);
    }
    QElapsedTimer timer;
    timer.start();
    FleetIndex build(FleetIndexPath(fleet));
    build.open();
    build.updateFolder(fleet);
    const double buildMs = msSince(timer);

    FleetIndex index(FleetIndexPath(fleet));
    index.open();
    const QString unit = index.unitNames().value(0);
    timer.restart();
    const QList<IndexedEntry> entries = index.entriesOfUnit(unit, {"arrival", "departure", "send", "note"});
    qint64 read = 0;
    for (const IndexedEntry& entry : entries) {
        QFile file(fleet + QLatin1Char('/') + JournalFileName(entry.journal));
        if (file.open(QIODevice::ReadOnly) && file.seek(entry.offset))
            read += file.read(entry.length).size();
    }
    const double historyMs = msSince(timer);
    std::printf("fleet of %d lines in %d journals: index made from the journals in %.0f ms; history of \"%s\" "
                "(%lld entries, %d arrivals, lines read back) %.1f ms\n",
                lines, Journals, buildMs, qPrintable(unit), static_cast<long long>(entries.size()),
                int(std::count_if(entries.begin(), entries.end(), [](const IndexedEntry& e) { return e.kind == QLatin1String("arrival"); })),
                historyMs);
    Q_UNUSED(read);
}

// What the clone of a fleet folder holds on the disk.
QByteArray storeText(const QString& fleetFolder)
{
    const FleetStore store = FleetRepo(fleetFolder + QStringLiteral("/repo.git")).store();
    return QStringLiteral("clone %1 MB (%2 packs, %3 loose objects)")
        .arg(double(store.bytes()) / 1e6, 0, 'f', 1)
        .arg(store.packs)
        .arg(store.looseObjects)
        .toUtf8();
}

int daySync(const QString& folder, int lines, int days)
{
    GitServer server;
    if (!server.start()) {
        std::fprintf(stderr, "bench_fleet: %s\n", qPrintable(server.problem()));
        return 1;
    }
    // The 50 laptops' journals, each with its share of the history.
    QStringList own;
    std::vector<ChainWriter> writers;
    for (int j = 0; j < Laptops; ++j) {
        writers.emplace_back(QStringLiteral("Engineer %1").arg(j), j + 200);
        QByteArray bytes;
        writers.back().visits(bytes, lines / Laptops);
        own << folder + QStringLiteral("/laptop-%1.jsonl").arg(j);
        writeFile(own.back(), bytes);
    }
    // The laptop that syncs has its own share, which it sent before.
    const QString readerJournal = folder + QStringLiteral("/reader.jsonl");
    ChainWriter readerWriter(QStringLiteral("Reader"), 999);
    QByteArray readerHistory;
    readerWriter.visits(readerHistory, lines / Laptops);
    writeFile(readerJournal, readerHistory);
    // The history as the laptops pushed it over the years, and then their day, put on the
    // server directly: as their pushes leave it, without 50 clones here.
    const auto putOnServer = [&server, &own, &readerJournal]() {
        QMap<QString, QByteArray> files;
        for (const QString& path : own + QStringList{readerJournal}) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            files.insert(JournalFileName(JournalChainId(bytes)), bytes);
        }
        return server.commitFilesDirectly(files);
    };
    if (const QString failed = putOnServer(); !failed.isEmpty()) {
        std::fprintf(stderr, "bench_fleet: %s\n", qPrintable(failed));
        return 1;
    }
    FleetSyncRequest reader{server.url(), GitServer::user(), GitServer::token(), server.caFile(), folder + QStringLiteral("/reader"),
                            {readerJournal}};
    // A laptop beside it whose clone is never packed again, with no journal of its own.
    FleetSyncRequest plain = reader;
    plain.fleetFolder = folder + QStringLiteral("/plain");
    plain.ownJournals.clear();
    plain.keepCloneSmall = false;
    const auto stated = [](const FleetSyncReport& report) {
        return report.problem.isEmpty() ? QByteArray() : (QStringLiteral(" (") + report.problem + QLatin1Char(')')).toUtf8();
    };
    QElapsedTimer timer;
    timer.start();
    FleetSyncReport report = RunFleetSync(reader);
    std::printf("first clone of the fleet by another laptop: %d lines in %.0f ms, %s%s\n", report.received, msSince(timer),
                storeText(reader.fleetFolder).constData(), stated(report).constData());
    if (!RunFleetSync(plain).problem.isEmpty())
        return 1;

    for (int d = 1; d <= days; ++d) {
        for (int j = 0; j < Laptops; ++j) {
            QByteArray day;
            writers[size_t(j)].visits(day, DayLines);
            appendFile(own[j], day);
        }
        if (const QString failed = putOnServer(); !failed.isEmpty()) {
            std::fprintf(stderr, "bench_fleet: %s\n", qPrintable(failed));
            return 1;
        }
        timer.restart();
        report = RunFleetSync(reader);
        const double withMs = msSince(timer);
        timer.restart();
        const FleetSyncReport plainReport = RunFleetSync(plain);
        const double withoutMs = msSince(timer);
        std::printf("day %d: a day's lines from %d laptops (%d lines) brought by one sync: %.0f ms, %s; never packed: %.0f ms, "
                    "%s%s%s\n",
                    d, Laptops, report.received, withMs, storeText(reader.fleetFolder).constData(), withoutMs,
                    storeText(plain.fleetFolder).constData(), stated(report).constData(), stated(plainReport).constData());
    }

    // This laptop's own day goes out: a new version of its whole journal.
    QByteArray day;
    readerWriter.visits(day, DayLines);
    appendFile(readerJournal, day);
    timer.restart();
    report = RunFleetSync(reader);
    std::printf("this laptop's day (%d lines on its journal of %d) sent: %.0f ms%s\n", report.sent, lines / Laptops, msSince(timer),
                stated(report).constData());

    FleetRepo never(plain.fleetFolder + QStringLiteral("/repo.git"));
    const QByteArray before = storeText(plain.fleetFolder);
    timer.restart();
    const QString failed = never.open().isEmpty() ? never.repack() : QStringLiteral("cannot open");
    std::printf("one repack of the clone never packed (%s): %.0f ms, to %s%s\n", before.constData(), msSince(timer),
                storeText(plain.fleetFolder).constData(), qPrintable(failed));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is measured
    const int lines = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 1000000;
    const bool syncOnly = argc > 2 && qstrcmp(argv[2], "sync") == 0;
    const bool startOnly = argc > 2 && qstrcmp(argv[2], "start") == 0;
    QTemporaryDir folder;
    if (!syncOnly) {
        for (const int size : {0, lines / 10, lines})
            startupAndEntry(folder.path(), size);
        if (startOnly)
            return 0;
        unitHistory(folder.path(), lines);
    }
    const int days = syncOnly && argc > 3 ? std::max(1, std::atoi(argv[3])) : 12;
    return daySync(folder.path(), lines, days);
}
