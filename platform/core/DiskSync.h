#pragma once
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Puts what was written to the open file `fd` on the disk before it returns; false when
// the system says it could not.
bool SyncToDisk(int fd);
// Puts the names in `folder` on the disk, so that a file made there is found after a
// power loss (nothing to do on Windows).
bool SyncFolderToDisk(const QString& folder);

// Puts the bytes written to an open file on the disk on a thread of its own, so that the
// GUI thread hands a record (a log sample, a journal line) to the system and goes on while
// the disk takes it. A request
// made while a sync runs is served by one more sync after it, so the last write always
// reaches the disk. Requests do not queue up: a slow disk costs syncs, not memory.
class DiskSync {
public:
    DiskSync();
    ~DiskSync();
    DiskSync(const DiskSync&) = delete;
    DiskSync& operator=(const DiskSync&) = delete;

    // Syncs file descriptor `fd` soon. The descriptor must stay open until wait() returns.
    void request(int fd);
    // Returns when no sync runs or waits, before the descriptor is closed.
    void wait();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_pendingFd = -1;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};
