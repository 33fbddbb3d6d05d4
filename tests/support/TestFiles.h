#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// Whole-file reads and writes for test set-up and checks.

// The file's bytes; empty when it cannot be read.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails the running test when the file cannot be written whole.
inline void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The reason that a save to `path` fails with: `posix`, strerror's words, on Linux; on
// Windows, which words its reasons itself (and Wine in its own way), what an open for
// writing there says.
inline QString saveFailureReason(const QString& path, const QString& posix)
{
#ifdef Q_OS_WIN
    Q_UNUSED(posix);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) ? QStringLiteral("(it can be written)") : file.errorString();
#else
    Q_UNUSED(path);
    return posix;
#endif
}

// Whether the file or folder at `path` is the user's alone (0600, 0700): no permission
// for its group or others.
inline bool isPrivate(const QString& path)
{
    constexpr QFileDevice::Permissions Others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    return QFile::exists(path) && (QFile::permissions(path) & Others) == 0;
}

#ifdef Q_OS_UNIX
// While alive, no file of this process may grow past `bytes`: writes beyond fail
// as on a full disk, even for root. (POSIX only: Windows has no such limit.)
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};
#endif
