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

FileLock::FileLock(QFile& file) : m_file(file)
{
    if (!file.isOpen())
        return;
#ifdef Q_OS_WIN
    OVERLAPPED from{}; // the whole file, and whatever is appended beyond its end
    m_held = ::LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from) != 0;
#else
    int result;
    do
        result = ::flock(file.handle(), LOCK_EX);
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
