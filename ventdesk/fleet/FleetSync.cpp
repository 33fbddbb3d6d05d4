#include "FleetSync.h"

#include "FileAccess.h"
#include "FleetIndex.h"
#include "FleetJournals.h"
#include "JournalLine.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSet>
#include <QStandardPaths>
#include <atomic>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int PushAttempts = 5; // each refusal means another laptop pushed in between
// A journal of ten years of visits is some tens of MiB; a larger blob is planted, not grown.
constexpr qint64 MaxJournalBytes = qint64(1) << 30;
constexpr char VisitKind[] = "\"kind\":\"arrival\"";
// Journals checked side by side in a sync; each thread holds two versions of a journal (tens
// of MiB each at ten years) while it checks it.
constexpr int CheckThreads = 4;

// What the last sync saw of each journal on the server: the blob, and what was made of it.
struct Seen {
    QByteArray blob;
    int changedAtLine = 0; // the server's copy was refused there; 0 when taken
    int lines = 0;         // of the accepted copy
    int visits = 0;
    QString engineer;
};
using SeenMap = QMap<QString, Seen>;

QString seenPath(const QString& fleet) { return fleet + QStringLiteral("/seen.txt"); }
QString copyPath(const QString& fleet, const QString& id) { return fleet + QLatin1Char('/') + JournalFileName(id); }

// Empty too for a FIFO or a device in the file's place: as much as the file held when opened.
QByteArray readFile(const QString& path)
{
    return ReadRegularFile(path, std::numeric_limits<qint64>::max()).value_or(QByteArray());
}

// One line per journal: id, blob, changedAtLine, lines, visits, engineer (tab-separated).
// A line that does not read is dropped: its journal is then checked again in full.
SeenMap readSeen(const QString& fleet)
{
    SeenMap seen;
    for (const QByteArray& line : readFile(seenPath(fleet)).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 6 || JournalIdOfFile(JournalFileName(QString::fromLatin1(fields[0]))).isEmpty())
            continue;
        const QString id = QString::fromLatin1(fields[0]);
        if (!QFile::exists(copyPath(fleet, id)))
            continue;
        seen.insert(id, {fields[1], fields[2].toInt(), fields[3].toInt(), fields[4].toInt(), QString::fromUtf8(fields[5])});
    }
    return seen;
}

bool writeSeen(const QString& fleet, const SeenMap& seen)
{
    QByteArray text;
    for (auto item = seen.begin(); item != seen.end(); ++item) {
        QString engineer = item->engineer;
        engineer.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += item.key().toLatin1() + '\t' + item->blob + '\t' + QByteArray::number(item->changedAtLine) + '\t'
              + QByteArray::number(item->lines) + '\t' + QByteArray::number(item->visits) + '\t' + engineer.toUtf8() + '\n';
    }
    return WriteFileSafely(seenPath(fleet), text);
}

// Adds the lines beyond the `kept` bytes of a copy: a journal only grows, and rewriting a
// long one whole at every sync would cost a day's lines the whole file.
bool extendCopy(const QString& path, qint64 kept, const QByteArray& lines)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.resize(kept) && file.seek(kept) && file.write(lines) == lines.size()
        && file.flush();
}

// This laptop's chain as far as it verifies: only whole lines, as ventdesk may be appending.
// The lines of the copy the server was last found to hold were checked then: when the chain
// still begins with them, byte for byte, only the lines after them are checked again.
struct OwnJournal {
    QString id;
    QByteArray bytes;
};
QList<OwnJournal> readOwnJournals(const QStringList& paths, const QString& fleet)
{
    QList<OwnJournal> own;
    for (const QString& path : paths) {
        QByteArray bytes = WholeLines(readFile(path));
        if (const QString id = JournalChainId(bytes); !id.isEmpty()) {
            const QByteArray sent = WholeLines(readFile(copyPath(fleet, id)));
            if (!sent.isEmpty() && CheckArrivedJournal(id, bytes, sent).usable) {
                own.append({id, bytes});
                continue;
            }
        }
        const ChainCheck check = CheckChain(bytes);
        if (!check.holds()) {
            qsizetype end = 0;
            for (int line = 1; line < check.brokenLine; ++line)
                end = bytes.indexOf('\n', end) + 1;
            bytes.truncate(end);
        }
        const QString id = JournalChainId(bytes);
        if (!id.isEmpty())
            own.append({id, bytes});
    }
    return own;
}

// What the check of one journal that arrived found.
struct Arrival {
    QString id;
    QByteArray blob;
    ArrivedJournal check;
    bool kept = false; // its new lines were added to the copy
    int visits = 0;    // arrivals among them
    QString engineer;  // the latest that the file kept names
};

// Checks the journal `id` that arrived as `blob` against the copy accepted before, and adds
// its new lines to the copy when it holds. Touches that journal's copy alone, so journals can
// be taken side by side.
Arrival TakeArrival(const FleetRepo& repo, const QString& fleet, const QString& id, const QByteArray& blob)
{
    Arrival arrival{id, blob, {}, false, 0, {}};
    // A line cut short by a crash while it was added is not part of the copy.
    const QByteArray copy = WholeLines(readFile(copyPath(fleet, id)));
    QByteArray arrived;
    if (repo.readBlob(blob, MaxJournalBytes, &arrived))
        arrival.check = CheckArrivedJournal(id, arrived, copy);
    else
        arrival.check.changedAtLine = LineCount(copy) + 1; // too large to be a journal, or unreadable
    if (!arrival.check.usable) {
        arrival.engineer = JournalEngineer(copy.isEmpty() ? arrived : copy);
        return arrival;
    }
    const QByteArray lines = arrived.sliced(copy.size());
    arrival.kept = extendCopy(copyPath(fleet, id), copy.size(), lines);
    arrival.visits = int(lines.count(VisitKind));
    arrival.engineer = JournalEngineer(arrived);
    return arrival;
}

QString repoFolder(const QString& fleet) { return fleet + QStringLiteral("/repo.git"); }

class SyncRun {
public:
    SyncRun(const FleetSyncRequest& request, const FleetRepo::Progress& progress)
        : m_request(request), m_progress(progress), m_repo(repoFolder(request.fleetFolder))
    {
    }

    FleetSyncReport run()
    {
        m_remote = {CheckFleetUrl(m_request.url), m_request.user, m_request.token, m_request.caFile};
        m_seen = readSeen(m_request.fleetFolder);
        m_own = readOwnJournals(m_request.ownJournals, m_request.fleetFolder);
        if (!m_remote.url.usable())
            return finish(m_remote.url.problem);
        if (!QDir().mkpath(m_request.fleetFolder + QLatin1Char('/') + JournalsFolder))
            return finish(QStringLiteral("Cannot make the fleet's folder %1.").arg(QDir::toNativeSeparators(m_request.fleetFolder)));
        QLockFile lock(m_request.fleetFolder + QStringLiteral("/sync.lock"));
        if (!lock.tryLock(0)) {
            m_report.skipped = true;
            return finish(QStringLiteral("Another ventdesk is syncing the fleet just now."));
        }
        if (QString problem = m_repo.open(); !problem.isEmpty())
            return finish(problem);
        for (int attempt = 1;; ++attempt) {
            if (QString problem = m_repo.fetch(m_remote, m_progress); !problem.isEmpty())
                return finish(problem);
            m_report.reached = true;
            takeArrivals();
            bool rejected = false;
            QString problem = sendOwn(&rejected);
            if (!rejected || attempt == PushAttempts)
                return finish(problem);
        }
    }

private:
    void takeArrivals()
    {
        m_report.changed.clear();
        m_serverOwn.clear();
        m_held.clear();
        const QMap<QString, QByteArray> blobs = m_repo.journalBlobs();
        QStringList ids;
        QList<std::pair<QString, QByteArray>> changed; // journals whose file is not the one seen last
        for (auto blob = blobs.begin(); blob != blobs.end(); ++blob) {
            const QString id = JournalIdOfFile(blob.key());
            if (id.isEmpty())
                continue; // not a journal of the fleet: nothing ventdesk reads
            if (isOwn(id)) {
                m_serverOwn.insert(id, blob.value());
                continue;
            }
            ids.append(id);
            if (m_seen[id].blob != blob.value())
                changed.append({id, blob.value()});
        }
        for (const Arrival& arrival : takeAll(changed))
            record(arrival, m_seen[arrival.id]);
        for (const QString& id : ids)
            if (const Seen& seen = m_seen[id]; seen.changedAtLine > 0)
                m_report.changed.append(JournalChangedText(seen.engineer, id, seen.changedAtLine));
    }

    // Records in `seen` what the check of its journal found.
    void record(const Arrival& arrival, Seen& seen)
    {
        seen.blob = arrival.blob;
        seen.changedAtLine = arrival.check.changedAtLine;
        if (!arrival.check.usable) {
            if (seen.engineer.isEmpty())
                seen.engineer = arrival.engineer;
            return;
        }
        if (!arrival.kept) {
            seen.blob.clear(); // read again next time
            return;
        }
        seen.lines = arrival.check.lines;
        seen.visits += arrival.visits;
        seen.engineer = arrival.engineer;
        m_report.received += arrival.check.newLines;
    }

    // Checks the journals side by side: each thread with a handle on the clone of its own, as
    // libgit2 wants, this thread with the sync's.
    std::vector<Arrival> takeAll(const QList<std::pair<QString, QByteArray>>& blobs)
    {
        std::vector<Arrival> arrivals(size_t(blobs.size()));
        std::atomic_int next = 0;
        const auto work = [&](const FleetRepo& repo) {
            for (int i; (i = next++) < blobs.size();)
                arrivals[size_t(i)] = TakeArrival(repo, m_request.fleetFolder, blobs[i].first, blobs[i].second);
        };
        const bool threads = FleetRepo::readsInParallel();
        std::vector<std::thread> helpers;
        for (int t = 1; threads && t < std::min<int>(CheckThreads, int(blobs.size())); ++t) {
            try {
                helpers.emplace_back([this, &work] {
                    FleetRepo repo(repoFolder(m_request.fleetFolder));
                    if (repo.open().isEmpty())
                        work(repo); // else the others take its share
                });
            } catch (const std::system_error&) {
                break; // no thread to be had: the ones there take the rest
            }
        }
        work(m_repo);
        for (std::thread& helper : helpers)
            helper.join();
        return arrivals;
    }

    bool isOwn(const QString& id) const
    {
        return std::any_of(m_own.begin(), m_own.end(), [&id](const OwnJournal& own) { return own.id == id; });
    }

    // Commits and pushes every own chain that the server lacks lines of. A laptop only ever
    // appends to its own files: a chain that does not begin with what the server holds of it is
    // never sent over it. Who changed what is told by the copy the server was last found to hold.
    QString sendOwn(bool* rejected)
    {
        QMap<QString, QByteArray> files;
        QStringList sendingIds;
        int sending = 0;
        for (const OwnJournal& own : m_own) {
            QByteArray onServer;
            if (m_serverOwn.contains(own.id))
                m_repo.readBlob(m_serverOwn.value(own.id), MaxJournalBytes, &onServer);
            if (own.bytes == onServer) {
                m_held.insert(own.id);
                continue;
            }
            const QByteArray copy = WholeLines(readFile(copyPath(m_request.fleetFolder, own.id)));
            const int serverChangedAt = FirstLineNotKept(copy, onServer);
            if (serverChangedAt > 0)
                m_report.changed.append(JournalChangedText(JournalEngineer(own.bytes), own.id, serverChangedAt));
            if (!own.bytes.startsWith(onServer)) {
                if (serverChangedAt == 0)
                    m_report.changed.append(
                        OwnJournalChangedText(JournalEngineer(own.bytes), own.id, FirstLineNotKept(onServer, own.bytes)));
                continue;
            }
            sending += LineCount(own.bytes) - LineCount(onServer);
            files.insert(JournalFileName(own.id), own.bytes);
            sendingIds.append(own.id);
        }
        m_report.toSend = sending;
        bool made = false;
        const QString message = QStringLiteral("%1 entries from %2").arg(sending).arg(QSysInfo::machineHostName());
        if (files.isEmpty())
            return {};
        if (QString problem = m_repo.commit(files, message, &made); !problem.isEmpty())
            return QStringLiteral("Cannot record this laptop's entries for the fleet: %1").arg(problem);
        if (!made)
            return {};
        if (QString problem = m_repo.push(m_remote, rejected); !problem.isEmpty())
            return problem;
        for (const QString& id : sendingIds)
            m_held.insert(id);
        m_report.sent = sending;
        m_report.toSend = 0;
        return {};
    }

    // This laptop's own chains join the accepted copies once the server holds them as they are.
    void keepOwnCopies()
    {
        for (const OwnJournal& own : m_own) {
            Seen& seen = m_seen[own.id];
            if (m_held.contains(own.id) && seen.lines != LineCount(own.bytes)
                && WriteFileSafely(copyPath(m_request.fleetFolder, own.id), own.bytes)) {
                seen = {FleetRepo::blobIdOf(own.bytes), 0, LineCount(own.bytes), int(own.bytes.count(VisitKind)),
                        JournalEngineer(own.bytes)};
            }
        }
    }

    FleetSyncReport finish(const QString& problem)
    {
        m_report.problem = problem;
        if (!m_report.reached) {
            // Nothing reached the server: every own line it did not have is still to send.
            m_report.toSend = 0;
            for (const OwnJournal& own : m_own)
                m_report.toSend += std::max(0, LineCount(own.bytes) - m_seen.value(own.id).lines); // none for one cut back
        } else {
            keepOwnCopies();
        }
        for (auto seen = m_seen.begin(); seen != m_seen.end(); ++seen)
            if (seen->lines > 0) {
                ++m_report.journals;
                m_report.visits += seen->visits;
            }
        if (m_report.reached) {
            // A fetch completes what it brings with a whole copy of each journal it changed:
            // left alone, they would fill the laptop's disk.
            if (m_request.keepCloneSmall && FleetRepo::needsRepack(m_repo.store()))
                if (QString failed = m_repo.repack(); !failed.isEmpty() && m_report.problem.isEmpty())
                    m_report.problem = failed;
            writeSeen(m_request.fleetFolder, m_seen);
            // The windows find the new lines through the index; it can always be made again.
            FleetIndex index(FleetIndexPath(m_request.fleetFolder));
            QString problem = index.open();
            if (problem.isEmpty())
                problem = index.updateFolder(m_request.fleetFolder);
            if (!problem.isEmpty() && m_report.problem.isEmpty())
                m_report.problem = problem;
        }
        m_report.finishedAt = QDateTime::currentDateTimeUtc();
        return m_report;
    }

    const FleetSyncRequest& m_request;
    const FleetRepo::Progress& m_progress;
    FleetRepo m_repo;
    FleetRemote m_remote;
    SeenMap m_seen;
    QList<OwnJournal> m_own;
    QMap<QString, QByteArray> m_serverOwn; // blob of each own chain on the server
    QSet<QString> m_held;                  // own chains the server holds as they are on this laptop
    FleetSyncReport m_report;
};

} // namespace

QString FleetFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/ventrova/fleet");
}

QString FleetIndexPath(const QString& fleetFolder) { return fleetFolder + QStringLiteral("/index.sqlite"); }

QStringList FleetSyncReport::summary() const
{
    QStringList lines;
    if (reached)
        lines << QStringLiteral("fleet: %1 new entries received, %2 sent").arg(received).arg(sent);
    lines << changed;
    if (!problem.isEmpty())
        lines << QStringLiteral("fleet: ") + problem;
    if (toSend > 0)
        lines << QStringLiteral("fleet: %1 entries to send").arg(toSend);
    lines << QStringLiteral("fleet: %1 journals, %2 visits").arg(journals).arg(visits);
    return lines;
}

FleetSyncReport RunFleetSync(const FleetSyncRequest& request, const FleetRepo::Progress& progress)
{
    return SyncRun(request, progress).run();
}

FleetSync::FleetSync(QObject* parent) : QObject(parent)
{
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("fleet sync"));
    m_thread.start();
}

FleetSync::~FleetSync()
{
    m_cancel = true;
    m_thread.quit();
    m_thread.wait();
}

void FleetSync::sync(const FleetSyncRequest& request)
{
    if (m_busy)
        m_next = request; // the latest request wins: it has the latest settings and journal
    else
        start(request);
}

void FleetSync::start(const FleetSyncRequest& request)
{
    m_busy = true;
    QMetaObject::invokeMethod(m_worker, [this, request] {
        const FleetSyncReport report = RunFleetSync(request, [this](int received, int total) {
            QMetaObject::invokeMethod(this, [this, received, total] { emit progress(received, total); });
            return !m_cancel;
        });
        QMetaObject::invokeMethod(this, [this, report] { done(report); });
    });
}

void FleetSync::done(const FleetSyncReport& report)
{
    m_busy = false;
    emit finished(report);
    if (m_next) {
        const FleetSyncRequest next = *m_next;
        m_next.reset();
        start(next);
    }
}
