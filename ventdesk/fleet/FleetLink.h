#pragma once
#include "FleetIndex.h"
#include "FleetSettings.h"
#include "FleetSync.h"
#include "FleetToken.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

// How the fleet stands, in the status panel's words.
struct FleetStanding {
    QString text;          // "Fleet: up to date 11:40 (14 laptops, 312 visits)"
    bool warning = false;  // a journal was changed on the server: said before anything else
};

// "Fleet: up to date 11:40 (14 laptops, 312 visits)", "Fleet: offline since 09:12, 5 entries
// to send", or the first journal found changed on the server. `offlineSince` is the first
// failed sync after the last one that went through; times in local time.
FleetStanding FleetStandingOf(const FleetSyncReport& last, const std::optional<QDateTime>& offlineSince);

// The fleet as the windows see it, on the GUI thread: the settings and the token, syncs on
// their own thread (at start, when asked, and every 10 minutes; the program adds arrivals
// and ends of visits), how the fleet stands, and the index to read the fleet's visits from.
class FleetLink : public QObject {
    Q_OBJECT
public:
    FleetLink(QString iniPath, QString journalPath, QString fleetFolder = FleetFolder(), QObject* parent = nullptr);

    // Reads the settings and the token from the keychain, then syncs; the timer runs from now.
    void start();
    // A sync now, unless no server or token is set (then the standing says so).
    void syncNow();
    // What the Fleet… dialog gives: kept in ventdesk.ini, the token in the keychain (or in
    // memory where none answers). Then syncs. Empty, or why the settings could not be kept.
    QString apply(const FleetSettings& settings, const QString& token);

    const FleetSettings& settings() const { return m_settings; }
    bool hasToken() const { return !m_token.isEmpty(); }
    bool isSyncing() const { return m_sync.isBusy(); }
    // Why the last sync did not go through, in full; empty when it did.
    const QString& problem() const { return m_last.problem; }
    const QStringList& changedJournals() const { return m_last.changed; }
    // Said where no keychain answers: the token lives in memory for this run only.
    QString tokenNotice() const { return m_tokenNotice; }
    FleetStanding standing() const;

    // The lines of every visit to `unit` in the fleet's journals but this laptop's own.
    QList<QList<QByteArray>> visitLinesOfUnit(const QString& unit);
    QStringList unitNames();

    static constexpr int SyncIntervalMs = 10 * 60 * 1000;

signals:
    void standingChanged();
    void synced();                         // the index holds what arrived
    void progress(int received, int total); // of a fetch, for a long first clone

private:
    void finished(const FleetSyncReport& report);
    FleetIndex* index();
    QString ownJournalId() const;

    QString m_iniPath;
    QString m_journalPath;
    QString m_fleetFolder;
    FleetSettings m_settings;
    QString m_token;
    QString m_tokenNotice;
    FleetToken m_keychain;
    FleetSync m_sync;
    QTimer m_timer;
    FleetSyncReport m_last;
    bool m_synced = false; // a sync has finished in this run
    int m_received = 0, m_total = 0; // of the fetch under way
    std::optional<QDateTime> m_offlineSince;
    std::unique_ptr<FleetIndex> m_index; // this thread's connection
};
