#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

class QFile;

// Who may read a file written: the usual (what the user's umask leaves, or what the
// file replaced allowed), or the user alone (0600), for the engineer's own data.
enum class FileMode { Usual, Private };

// Replaces the file at `path` with `bytes` as a whole or not at all: the bytes go
// to a temporary file beside it, which takes the file's place only when every
// byte is on the disk. False when anything failed; an earlier file is then unchanged,
// and TakeWriteFailure() tells which file and why. A symbolic link at `path` is
// followed to the file it names, except one that another user owns in a folder that
// others can write: such a save fails, as Linux refuses to follow a link planted in
// /tmp.
bool WriteFileSafely(const QString& path, const QByteArray& bytes, FileMode mode = FileMode::Usual);

// Opens the file at `path` for writing, as `openMode` asks (WriteOnly or ReadWrite, with
// Truncate or Append), creating it with `mode`'s permissions, and never waiting: a FIFO,
// a device or a folder in its place is refused, and so is a link that WriteFileSafely
// would not follow. A Private file is made the user's alone even where it was readable
// by others. False leaves `file` closed, with the reason for TakeWriteFailure().
bool OpenRegularFileForWriting(QFile& file, const QString& path, FileMode mode, QIODevice::OpenMode openMode);

// Makes the folder at `path`, and each missing folder above it, for the user alone
// (0700), and gives `path` itself that mode where it stands and the user owns it. False
// when no folder stands at `path` afterwards, with the reason for TakeWriteFailure().
bool MakePrivateFolder(const QString& path);

// A file that could not be written, and the system's reason ("Permission denied").
struct WriteFailure {
    QString path;
    QString reason;
};
// The last failure of WriteFileSafely on this thread, once: the box that reports it takes
// it, so that no later box shows an old reason. Empty when none is pending.
WriteFailure TakeWriteFailure();

// Opens the file at `path` for reading without ever waiting: a FIFO would block an
// ordinary open until a writer comes, so the open does not wait, and the file stays
// open only when the opened file is a regular one (checked on the open file itself,
// so nothing can be swapped in between). A FIFO, a device, a socket or a folder in
// its place is refused. False leaves `file` closed, and `why` says why ("Not a regular
// file", or the system's reason); `size` gets the size the file had when it was opened.
bool OpenRegularFile(QFile& file, const QString& path, qint64* size = nullptr, QString* why = nullptr);

// The bytes of the open `file` from `from` to its size on the disk now, read in pieces
// of a bounded size, so that nothing is allocated for bytes the file does not deliver.
// Nothing when a read fails or the file is shorter than `from`.
std::optional<QByteArray> ReadToSize(QFile& file, qint64 from = 0);

// How a read treats a regular file longer than its bound.
enum class LongFile { Cut, Refuse };

// The bytes of the regular file at `path`, opened as OpenRegularFile opens it: at most
// `maxBytes`, and never more than the file held when it was opened, so a device or a
// growing file cannot flood the program. Nothing when the file does not open, or when
// it is longer than `maxBytes` and `longFile` says Refuse.
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, LongFile longFile = LongFile::Cut);

// What became of reading a file that the programs keep (controls, logs).
enum class FileLoad { Loaded, CannotRead, NotInFormat };

// Reads the file at `path` as ReadRegularFile does (no file the programs write is
// longer than `maxBytes`, so a huge foreign file costs no more) and hands the bytes to
// `decode`, which says whether they were a whole file of its kind.
FileLoad LoadFile(const QString& path, qint64 maxBytes, const std::function<bool(const QByteArray&)>& decode,
                  LongFile longFile = LongFile::Cut);
