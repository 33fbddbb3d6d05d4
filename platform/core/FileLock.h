#pragma once
class QFile;

// Holds an exclusive lock on the whole of an open file across processes for as long as
// it lives: flock on Linux, LockFileEx on Windows. The constructor waits until the lock
// is had, so keep it round a short step (an append), never round a wait on anything else.
// A lock the system refused (the file on a folder that cannot lock) is not held; callers
// then go on as before locks were taken.
class FileLock {
public:
    explicit FileLock(QFile& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_held; }

private:
    QFile& m_file;
    bool m_held = false;
};
