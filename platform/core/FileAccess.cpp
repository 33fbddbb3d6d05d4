#include "FileAccess.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <utility>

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

FileLoad LoadFile(const QString& path, qint64 maxBytes, const std::function<bool(const QByteArray&)>& decode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileLoad::CannotRead;
    return decode(file.read(maxBytes)) ? FileLoad::Loaded : FileLoad::NotInFormat;
}
