#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

// The fuzzer's bytes as the readers take them.
inline QByteArray fuzzBytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// For readers that open a path: the input written to one file of this process, in
// memory where the system has a tmpfs.
inline QString fuzzFile(const uint8_t* data, size_t size)
{
    static const QString path = (QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath())
                                + QStringLiteral("/ventrova-fuzz-%1").arg(getpid());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}
