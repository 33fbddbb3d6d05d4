#include "FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <utility>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

thread_local WriteFailure pendingFailure;

// False with the system's reason in `reason` when the file was not replaced.
bool writeWhole(const QString& path, const QByteArray& bytes, QString& reason)
{
    QSaveFile file(path);
    // Unbuffered: a short write (disk full, size limit) must show here; a buffered
    // QSaveFile can pass it over and commit a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
        return false;
    }
    if (const qint64 written = file.write(bytes); written != bytes.size()) {
        // A short write sets no error of its own: say what happened.
        reason = file.error() != QFileDevice::NoError
                     ? file.errorString()
                     : QStringLiteral("Only %1 of %2 bytes could be written; the disk may be full.")
                           .arg(std::max<qint64>(written, 0))
                           .arg(bytes.size());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool WriteFileSafely(const QString& path, const QByteArray& bytes)
{
    QString reason;
    if (writeWhole(path, bytes, reason))
        return true;
    pendingFailure = {path, reason};
    return false;
}

WriteFailure TakeWriteFailure() { return std::exchange(pendingFailure, {}); }

namespace {

const char NotRegular[] = "Not a regular file";

bool refuse(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool OpenRegularFile(QFile& file, const QString& path, qint64* size, QString* why)
{
    file.close();
#ifdef Q_OS_WIN
    // No FIFO lies in a folder there; devices (NUL, COM1) are not files.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return refuse(why, QLatin1String(NotRegular));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, file.errorString());
    if (size)
        *size = file.size();
    return true;
#else
    if (path.isEmpty())
        return refuse(why, QStringLiteral("No file name specified")); // as QFile says it
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // A first look spares a device the side effects of an open (a tape rewinds, a modem
    // line drops); the check on the open file below is the one that counts.
    if (::stat(name.constData(), &status) != 0)
        return refuse(why, qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        return refuse(why, QLatin1String(NotRegular));
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refuse(why, qt_error_string(errno));
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return refuse(why, QLatin1String(NotRegular));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(why, file.errorString());
    }
    if (size)
        *size = status.st_size;
    return true;
#endif
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, LongFile longFile)
{
    QFile file;
    qint64 size = 0;
    if (!OpenRegularFile(file, path, &size))
        return std::nullopt;
    if (size > maxBytes && longFile == LongFile::Refuse)
        return std::nullopt;
    // The file's own size bounds the buffer: a cap meant for the longest file of a kind
    // is not allocated for a short one.
    const QByteArray bytes = file.read(std::min(size, maxBytes));
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

FileLoad LoadFile(const QString& path, qint64 maxBytes, const std::function<bool(const QByteArray&)>& decode,
                  LongFile longFile)
{
    const std::optional<QByteArray> bytes = ReadRegularFile(path, maxBytes, longFile);
    if (!bytes)
        return FileLoad::CannotRead;
    return decode(*bytes) ? FileLoad::Loaded : FileLoad::NotInFormat;
}
