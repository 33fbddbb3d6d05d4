#pragma once
class QFile;

// Holds a lock on the whole of an open file across processes for as long as it lives:
// flock on Linux, LockFileEx on Windows. An exclusive lock keeps every other lock out; a
// shared one only exclusive ones. Waiting, the constructor returns once the lock is had,
// so keep a waiting lock round a short step (an append); without waiting, held() says
// whether it was had. A lock the system refused (a folder that cannot lock) is not held;
// callers then go on as without locks.
class FileLock {
public:
    enum Kind { Exclusive, Shared };
    enum Wait { Waiting, NotWaiting };

    explicit FileLock(QFile& file, Kind kind = Exclusive, Wait wait = Waiting);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_held; }

private:
    QFile& m_file;
    bool m_held = false;
};
