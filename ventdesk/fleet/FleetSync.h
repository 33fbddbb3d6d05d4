#pragma once
#include "FleetRepo.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <optional>

// <the user's data folder>/ventrova/fleet: the clone (repo.git), the copies of every journal
// accepted from the fleet (journals/<id>.jsonl, this laptop's own among them), what the
// last sync saw of each (seen.txt), and the index of their entries (index.sqlite).
QString FleetFolder();
// The index of the journals accepted there (FleetIndex), kept up to date by every sync.
QString FleetIndexPath(const QString& fleetFolder = FleetFolder());

struct FleetSyncRequest {
    QString url;
    QString user;
    QString token;
    QString caFile;
    QString fleetFolder = FleetFolder();
    QStringList ownJournals; // this laptop's journal files, appended by ventdesk while it runs
    bool keepCloneSmall = true; // false leaves the clone as fetches leave it: what a benchmark compares with
};

// What one sync did, for the status panel and for --fleet-sync.
struct FleetSyncReport {
    bool reached = false;     // the server answered, and what it had was taken
    bool skipped = false;     // another ventdesk of this user was syncing: nothing was tried
    QString problem;          // why not, or why sending failed; empty when all went out
    QStringList changed;      // "The journal of ... was changed on the server at line K; ..."
    int journals = 0;         // journals of the fleet accepted so far, this laptop's among them
    int visits = 0;           // arrivals in them
    int received = 0;         // new lines taken from the server in this sync
    int sent = 0;             // this laptop's lines sent in this sync
    int toSend = 0;           // this laptop's lines the server does not have yet
    QDateTime finishedAt;
    // What --fleet-sync prints: one line for each thing done or found.
    QStringList summary() const;
};

// One sync, start to end, on the calling thread: fetch, verify and take every journal that
// arrived, send this laptop's new lines, fetch and send again while another laptop pushed
// first. `progress` is told how a fetch goes; returning false cancels the sync.
FleetSyncReport RunFleetSync(const FleetSyncRequest& request, const FleetRepo::Progress& progress = {});

// Runs syncs on a thread of its own, so that the engineer never waits for the network.
// Requests made while one runs are merged into one more sync after it. Signals come on
// the thread that made the object.
class FleetSync : public QObject {
    Q_OBJECT
public:
    explicit FleetSync(QObject* parent = nullptr);
    ~FleetSync() override; // cancels a running sync and waits for the thread to end

    void sync(const FleetSyncRequest& request);
    bool isBusy() const { return m_busy; }

signals:
    void progress(int received, int total);
    void finished(const FleetSyncReport& report);

private:
    void start(const FleetSyncRequest& request);
    void done(const FleetSyncReport& report);

    QThread m_thread;
    QObject* m_worker = nullptr; // lives on m_thread
    std::atomic_bool m_cancel = false;
    bool m_busy = false;
    std::optional<FleetSyncRequest> m_next;
};
