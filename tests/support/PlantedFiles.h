#pragma once
#include <QFile>
#include <QString>
#include <QTest>

// What a hostile or careless hand leaves where a program expects one of its files.
enum class Planted { Fifo, ZeroDevice };

#ifdef Q_OS_UNIX
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Puts a FIFO with no writer, or a link to the endless /dev/zero, at `path`.
inline void plant(Planted kind, const QString& path)
{
    QFile::remove(path);
    if (kind == Planted::Fifo)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
}

// While alive, an open that waits for the other end of the FIFO at `path` is set free
// after a few seconds by an other end that comes and goes, so that a test fails rather
// than hangs: fired() then says that something waited.
class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::seconds(5), [this] { return m_stop; }))
                return;
            m_fired = true;
            // Each pass frees the opens that wait, for reading or for writing; one that opens
            // again waits anew.
            while (!m_done.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_stop; }))
                for (const int how : {O_WRONLY, O_RDONLY})
                    if (const int end = ::open(m_path.constData(), how | O_NONBLOCK); end >= 0)
                        ::close(end);
        });
    }
    ~FifoWatchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool fired()
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    bool m_fired = false;
    std::thread m_thread;
};
#endif
