#include "FileAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

const char NotRegular[] = "Not a regular file";

bool refuse(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

thread_local WriteFailure pendingFailure;

QString shortWriteReason(qint64 written, qint64 size)
{
    return QStringLiteral("Only %1 of %2 bytes could be written; the disk may be full.")
        .arg(std::max<qint64>(written, 0))
        .arg(size);
}

#ifdef Q_OS_WIN
// False with the system's reason in `reason` when the file was not replaced. The user's
// own folders keep their files private there: `mode` asks nothing more.
bool writeWhole(const QString& path, const QByteArray& bytes, FileMode /*mode*/, QString& reason)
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
        reason = file.error() != QFileDevice::NoError ? file.errorString() : shortWriteReason(written, bytes.size());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}
#else
constexpr int MostLinksFollowed = 40; // as the system's own limit for a path

// Where a save to `path` lands: the file itself, or the end of its chain of symbolic
// links. A link that the user does not own, in a folder that others can write, is not
// followed (Linux's protected_symlinks, made stricter: group-writable folders and those
// without the sticky bit count too); false then, with the reason.
bool resolveForWriting(const QString& path, QString& target, QString& reason)
{
    target = QFileInfo(path).absoluteFilePath();
    for (int links = 0; links <= MostLinksFollowed; ++links) {
        struct stat link {};
        if (::lstat(QFile::encodeName(target).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return true; // a new file, or the one to replace
        const QString folder = QFileInfo(target).absolutePath();
        struct stat where {};
        if (link.st_uid != ::geteuid() &&
            (::stat(QFile::encodeName(folder).constData(), &where) != 0 || (where.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
            reason = QStringLiteral("%1 is a link of another user in a folder that others can write; it is not followed.")
                         .arg(target);
            return false;
        }
        const QString next = QFile::symLinkTarget(target);
        if (next.isEmpty())
            break;
        target = QDir::cleanPath(QDir(folder).absoluteFilePath(next));
    }
    reason = qt_error_string(ELOOP);
    return false;
}

bool writeAllBytes(int fd, const QByteArray& bytes, QString& reason)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (step > 0) {
            written += step;
        } else if (step < 0 && errno == EINTR) {
            continue;
        } else {
            const bool full = step == 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT;
            reason = full ? shortWriteReason(written, bytes.size()) : qt_error_string(errno);
            return false;
        }
    }
    return true;
}

// The bytes go to a new file beside the target, which is renamed over it once they are
// on the disk. The rename replaces whatever stands at the checked name, a link planted
// since included, and never follows one: what was checked is what is written.
bool writeWhole(const QString& path, const QByteArray& bytes, FileMode mode, QString& reason)
{
    QString target;
    if (!resolveForWriting(path, target, reason))
        return false;
    const QByteArray targetName = QFile::encodeName(target);
    const mode_t permissions = mode == FileMode::Private ? 0600 : 0666; // the umask applies at the open
    struct stat old {};
    const bool exists = ::stat(targetName.constData(), &old) == 0;
    // The rename would put the file in place of a device or a FIFO that a link leads to:
    // run as root, a save onto a link to /dev/zero would replace the device itself.
    if (exists && !S_ISREG(old.st_mode)) {
        reason = QStringLiteral("%1: %2").arg(target, QString::fromLatin1(NotRegular));
        return false;
    }
    const bool keepOld = mode == FileMode::Usual && exists;
    const QFileInfo info(target);
    QByteArray tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                     QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                   QLatin1Char('0')));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        reason = qt_error_string(errno);
        return false;
    }
    const auto failed = [&reason] {
        reason = qt_error_string(errno);
        return false;
    };
    // The file replaced keeps its permissions, as an editor's save keeps them.
    bool done = (!keepOld || ::fchmod(fd, old.st_mode & 07777) == 0 || failed()) && writeAllBytes(fd, bytes, reason) &&
                (::fsync(fd) == 0 || failed());
    if (::close(fd) != 0 && done)
        done = failed();
    if (done && ::rename(tempName.constData(), targetName.constData()) != 0)
        done = failed();
    if (!done)
        ::unlink(tempName.constData());
    return done;
}
#endif

} // namespace

bool WriteFileSafely(const QString& path, const QByteArray& bytes, FileMode mode)
{
    QString reason;
    if (writeWhole(path, bytes, mode, reason))
        return true;
    pendingFailure = {path, reason};
    return false;
}

bool OpenRegularFileForWriting(QFile& file, const QString& path, [[maybe_unused]] FileMode mode,
                               QIODevice::OpenMode openMode)
{
    file.close();
    QString reason;
#ifdef Q_OS_WIN
    file.setFileName(path);
    if (file.open(openMode))
        return true;
    reason = file.errorString();
#else
    QString target;
    if (resolveForWriting(path, target, reason)) {
        int flags = O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        flags |= openMode.testFlag(QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
        if (openMode.testFlag(QIODevice::Append))
            flags |= O_APPEND;
        if (openMode.testFlag(QIODevice::Truncate))
            flags |= O_TRUNC; // the kernel ignores it for a FIFO or a device, refused below
        const int fd = ::open(QFile::encodeName(target).constData(), flags, mode == FileMode::Private ? 0600 : 0666);
        struct stat status {};
        if (fd < 0) {
            reason = qt_error_string(errno);
        } else if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            reason = QLatin1String(NotRegular);
        } else if (mode == FileMode::Private && (status.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) {
            reason = qt_error_string(errno);
        } else if (file.open(fd, openMode, QFileDevice::AutoCloseHandle)) {
            return true;
        } else {
            reason = file.errorString();
        }
        if (fd >= 0)
            ::close(fd);
    }
#endif
    pendingFailure = {path, reason};
    return false;
}

bool MakePrivateFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
#ifdef Q_OS_WIN
    if (QDir().mkpath(folder)) // below the user's own profile folder
        return true;
    pendingFailure = {folder, QStringLiteral("The folder cannot be made.")};
    return false;
#else
    const QString above = QFileInfo(folder).absolutePath();
    if (above != folder && !QFileInfo(above).isDir() && !MakePrivateFolder(above))
        return false;
    const QByteArray name = QFile::encodeName(folder);
    struct stat status {};
    if ((::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) || ::stat(name.constData(), &status) != 0) {
        pendingFailure = {folder, qt_error_string(errno)};
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        pendingFailure = {folder, qt_error_string(ENOTDIR)};
        return false;
    }
    if (status.st_uid == ::geteuid() && (status.st_mode & 077) != 0)
        ::chmod(name.constData(), 0700); // made so by an earlier version
    return true;
#endif
}

WriteFailure TakeWriteFailure() { return std::exchange(pendingFailure, {}); }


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

std::optional<QByteArray> ReadToSize(QFile& file, qint64 from)
{
    constexpr qint64 PieceBytes = 1 << 20; // the buffer grows only as far as bytes came
    const qint64 size = file.size();
    if (from > size || !file.seek(from))
        return std::nullopt;
    QByteArray bytes;
    while (bytes.size() < size - from) {
        const QByteArray piece = file.read(std::min(PieceBytes, size - from - bytes.size()));
        if (piece.isEmpty())
            return std::nullopt; // a read error, or the file was cut meanwhile
        bytes += piece;
    }
    return bytes;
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
