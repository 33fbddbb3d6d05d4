/*
 * Flushes files and folders to the disk, on the calling thread or through the worker that a
 * DiskSync runs. request() puts a descriptor in a single slot, run() takes it out, and wait()
 * sleeps until the slot is empty and the worker idle. One mutex guards the slot and both flags.
 */
#include "DiskSync.h"

#include <QFile>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

bool SyncToDisk(int fd)
{
#ifdef Q_OS_WIN
    return ::_commit(fd) == 0;
#else
    return ::fdatasync(fd) == 0;
#endif
}

bool SyncFolderToDisk(const QString& folder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(folder);
    return true; // NTFS keeps a file's name with its data
#else
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}

DiskSync::DiskSync() : m_thread([this] { run(); }) {}

DiskSync::~DiskSync()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void DiskSync::request(int fd)
{
    {
        std::lock_guard lock(m_mutex);
        m_pendingFd = fd;
    }
    m_changed.notify_all();
}

void DiskSync::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pendingFd < 0 && !m_busy; });
}

void DiskSync::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || m_pendingFd >= 0; });
        // Tested before stopping counts, so a request pending at destruction is still synced.
        if (m_pendingFd < 0)
            return; // stopping, nothing left to sync
        const int fd = m_pendingFd;
        m_pendingFd = -1;
        // Set under the same lock that empties the slot; otherwise wait() could return before the
        // sync had begun.
        m_busy = true;
        lock.unlock();
        SyncToDisk(fd); // the write before it has already said whether the bytes reached the system
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
