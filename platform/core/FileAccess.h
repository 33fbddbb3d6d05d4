#pragma once
#include <QByteArray>
#include <QString>

#include <functional>

// Replaces the file at `path` with `bytes` as a whole or not at all: the bytes go
// to a temporary file beside it, which takes the file's place only when every
// byte is written. False when anything failed; an earlier file is then unchanged,
// and TakeWriteFailure() tells which file and why.
bool WriteFileSafely(const QString& path, const QByteArray& bytes);

// A file that could not be written, and the system's reason ("Permission denied").
struct WriteFailure {
    QString path;
    QString reason;
};
// The last failure of WriteFileSafely on this thread, once: the box that reports it takes
// it, so that no later box shows an old reason. Empty when none is pending.
WriteFailure TakeWriteFailure();

// What became of reading a file that the programs keep (controls, logs).
enum class FileLoad { Loaded, CannotRead, NotInFormat };

// Reads at most `maxBytes` of the file at `path` (no file the programs write is
// longer, so a huge foreign file costs no more) and hands them to `decode`, which
// says whether they were a whole file of its kind.
FileLoad LoadFile(const QString& path, qint64 maxBytes, const std::function<bool(const QByteArray&)>& decode);
