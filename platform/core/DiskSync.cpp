/*
 * Moves slow disk syncs to a worker thread. A single slot holds the next descriptor, so a request
 * made before the worker takes the previous one replaces it. A descriptor must stay open until
 * wait() returns, and the destructor lets a pending sync finish before joining.
 */
#include "DiskSync.h"

#include <QtGlobal>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

void syncToDisk(int fd)
{
#ifdef Q_OS_WIN
    ::_commit(fd);
#else
    ::fdatasync(fd);
#endif
}

} // namespace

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
        if (m_pendingFd < 0)
            return; // stopping, nothing left to sync
        const int fd = m_pendingFd;
        m_pendingFd = -1;
        // Set under the same lock that empties the slot, so wait() cannot see both idle while a
        // sync is due.
        m_busy = true;
        lock.unlock();
        syncToDisk(fd); // the write before it has already said whether the bytes reached the system
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}
