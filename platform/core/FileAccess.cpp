#include "FileAccess.h"

#include <QFile>
#include <QSaveFile>

bool WriteFileSafely(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered: a short write (disk full, size limit) must show here; a buffered
    // QSaveFile can pass it over and commit a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

FileLoad LoadFile(const QString& path, qint64 maxBytes, const std::function<bool(const QByteArray&)>& decode)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FileLoad::CannotRead;
    return decode(file.read(maxBytes)) ? FileLoad::Loaded : FileLoad::NotInFormat;
}
