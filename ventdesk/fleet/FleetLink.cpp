/*
 * Stands between the windows and the fleet: it holds the settings and token, starts syncs and
 * turns their reports into a status text. A timer tick, a finished keychain read or newly applied
 * settings all lead to syncNow(), and the sync's report comes back through finished(), which
 * updates the state that standing() reads. Visits are read apart from that, through an index
 * opened on first use and then straight from the journal files.
 */
#include "FleetLink.h"

#include "FleetJournals.h"

#include <QFile>

FleetStanding FleetStandingOf(const FleetSyncReport& last, const std::optional<QDateTime>& offlineSince)
{
    // Takes precedence over being offline, and is the one case that sets the warning flag.
    if (!last.changed.isEmpty())
        return {QStringLiteral("Fleet: ") + last.changed.first(), true};
    if (offlineSince) {
        QString text = QStringLiteral("Fleet: offline since %1").arg(offlineSince->toLocalTime().toString(QStringLiteral("HH:mm")));
        if (last.toSend > 0)
            text += QStringLiteral(", %1 entries to send").arg(last.toSend);
        return {text, false};
    }
    const auto counted = [](int n, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    return {QStringLiteral("Fleet: up to date %1 (%2, %3)")
                .arg(last.finishedAt.toLocalTime().toString(QStringLiteral("HH:mm")), counted(last.journals, "laptop", "laptops"),
                     counted(last.visits, "visit", "visits")),
            false};
}

FleetLink::FleetLink(QString iniPath, QString journalPath, QString fleetFolder, QObject* parent)
    : QObject(parent), m_iniPath(std::move(iniPath)), m_journalPath(std::move(journalPath)), m_fleetFolder(std::move(fleetFolder))
{
    m_timer.setInterval(SyncIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &FleetLink::syncNow);
    connect(&m_sync, &FleetSync::finished, this, &FleetLink::finished);
    connect(&m_sync, &FleetSync::progress, this, &FleetLink::progress);
    // A long first clone shows how far it got, a percent at a time.
    connect(&m_sync, &FleetSync::progress, this, [this](int received, int total) {
        // With 500 objects, going from 4 to 5 received turns 0 percent into 1 and counts as a
        // step; going from 5 to 9 does not.
        const bool step = total != m_total || (total > 0 && received * 100 / total != m_received * 100 / std::max(m_total, 1));
        m_received = received;
        m_total = total;
        if (step && !m_synced)
            emit standingChanged();
    });
}

void FleetLink::start()
{
    m_settings = ReadFleetSettings(m_iniPath);
    if (!m_settings.isSet()) {
        emit standingChanged();
        return;
    }
    m_timer.start();
    m_keychain.read(m_settings, [this](const QString& token, const QString&) {
        // A token given through apply() while the keychain was still being read wins over the
        // stored one.
        if (m_token.isEmpty())
            m_token = token;
        syncNow();
    });
}

void FleetLink::syncNow()
{
    // A server given as a path needs no token.
    if (!m_settings.isSet() || (m_token.isEmpty() && CheckFleetUrl(m_settings.url).kind != FleetUrl::Path)) {
        emit standingChanged();
        return;
    }
    m_sync.sync({m_settings.url, m_settings.user, m_token, m_settings.caFile, m_fleetFolder, {m_journalPath}});
    emit standingChanged();
}

QString FleetLink::apply(const FleetSettings& settings, const QString& token)
{
    if (!WriteFleetSettings(m_iniPath, settings))
        return QStringLiteral("Cannot write to file.");
    // Compared before m_settings is overwritten, or the two keys would always be equal.
    const bool serverChanged = FleetToken::keyFor(settings) != FleetToken::keyFor(m_settings);
    m_settings = settings;
    if (serverChanged) {
        // What was learnt from the old server says nothing about the new one, so the standing
        // starts over.
        m_offlineSince.reset();
        m_synced = false;
    }
    if (!token.isEmpty()) {
        m_token = token;
        m_keychain.store(settings, token, [this](const QString& problem) {
            m_tokenNotice = problem.isEmpty() ? QString() : MemoryOnlyTokenText();
            emit standingChanged();
        });
    } else if (serverChanged) {
        // The old token belongs to another key, so it must not go along to the new server.
        m_token.clear();
    }
    m_timer.start();
    syncNow();
    return {};
}

FleetStanding FleetLink::standing() const
{
    if (!m_settings.isSet())
        return {};
    if (m_token.isEmpty() && CheckFleetUrl(m_settings.url).kind != FleetUrl::Path)
        return {QStringLiteral("Fleet: give the token in Visit → Fleet…"), false};
    // Only until the first report: later syncs leave the last result on show while they run.
    if (!m_synced && m_sync.isBusy() && m_total > 0)
        return {QStringLiteral("Fleet: fetching, %1 of %2 objects").arg(m_received).arg(m_total), false};
    if (!m_synced)
        return {m_sync.isBusy() ? QStringLiteral("Fleet: syncing…") : QString(), false};
    return FleetStandingOf(m_last, m_offlineSince);
}

void FleetLink::finished(const FleetSyncReport& report)
{
    m_received = m_total = 0;
    if (report.skipped) { // the other ventdesk's sync says as much; the next one here follows
        emit standingChanged();
        return;
    }
    m_last = report;
    m_synced = true;
    // A server that was reached but left a problem still counts as a failed sync. After failures
    // at 09:12 and 09:22 the time stays 09:12.
    if (report.reached && report.problem.isEmpty())
        m_offlineSince.reset();
    else if (!m_offlineSince)
        m_offlineSince = report.finishedAt;
    if (report.reached)
        emit synced();
    emit standingChanged();
}

FleetIndex* FleetLink::index()
{
    if (!m_index) {
        m_index = std::make_unique<FleetIndex>(FleetIndexPath(m_fleetFolder));
        // A failed open leaves no index, so callers must handle null, and the next call tries
        // again.
        if (!m_index->open().isEmpty())
            m_index.reset();
    }
    return m_index.get();
}

QString FleetLink::ownJournalId() const
{
    QFile own(m_journalPath);
    // A first line that does not end within these 64 KiB gives an empty id.
    return own.open(QIODevice::ReadOnly) ? JournalChainId(own.read(64 * 1024)) : QString();
}

QList<QList<QByteArray>> FleetLink::visitLinesOfUnit(const QString& unit)
{
    QList<QList<QByteArray>> visits;
    FleetIndex* fleet = index();
    if (!fleet || unit.isEmpty())
        return visits;
    for (const JournalSpan& span : fleet->visitSpansOfUnit(unit, ownJournalId())) {
        QFile file(m_fleetFolder + QLatin1Char('/') + JournalFileName(span.journal));
        if (!file.open(QIODevice::ReadOnly) || !file.seek(span.from))
            continue;
        // A negative end means the span runs to the end of the file.
        QByteArray bytes = span.to < 0 ? file.readAll() : file.read(span.to - span.from);
        QList<QByteArray> lines = WholeLines(bytes).split('\n');
        // "a\nb\n" splits into "a", "b" and an empty piece, which goes here; even empty bytes
        // split into one piece, so there is one to remove.
        lines.removeLast(); // after the last line end
        visits.append(lines);
    }
    return visits;
}

QStringList FleetLink::unitNames()
{
    FleetIndex* fleet = index();
    return fleet ? fleet->unitNames() : QStringList();
}
