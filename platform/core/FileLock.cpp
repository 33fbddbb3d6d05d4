/*
 * Takes a whole-file lock in the constructor and gives it back in the destructor, on the handle of
 * a QFile that the caller owns. Only a reference is kept, so that QFile must outlive the lock
 * object.
 */
#include "FileLock.h"

#include <QFile>
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <sys/file.h>
#endif

namespace {

#ifdef Q_OS_WIN
HANDLE handleOf(QFile& file) { return reinterpret_cast<HANDLE>(::_get_osfhandle(file.handle())); }
#endif

} // namespace

FileLock::FileLock(QFile& file, Kind kind, Wait wait) : m_file(file)
{
    if (!file.isOpen())
        return;
#ifdef Q_OS_WIN
    DWORD flags = kind == Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    if (wait == NotWaiting)
        flags |= LOCKFILE_FAIL_IMMEDIATELY;
    OVERLAPPED from{}; // the whole file, and whatever is appended beyond its end
    m_held = ::LockFileEx(handleOf(file), flags, 0, MAXDWORD, MAXDWORD, &from) != 0;
#else
    const int operation = (kind == Exclusive ? LOCK_EX : LOCK_SH) | (wait == NotWaiting ? LOCK_NB : 0);
    int result;
    // A signal can interrupt a waiting flock with EINTR, which is no refusal, so the call is
    // repeated.
    do
        result = ::flock(file.handle(), operation);
    while (result != 0 && errno == EINTR);
    m_held = result == 0;
#endif
}

FileLock::~FileLock()
{
    if (!m_held || !m_file.isOpen())
        return;
#ifdef Q_OS_WIN
    OVERLAPPED from{};
    ::UnlockFileEx(handleOf(m_file), 0, MAXDWORD, MAXDWORD, &from);
#else
    ::flock(m_file.handle(), LOCK_UN);
#endif
}
