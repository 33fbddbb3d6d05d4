#pragma once
#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `bytes` as a whole or not at all: the bytes go
// to a temporary file beside it, which takes the file's place only when every
// byte is written. False when anything failed; an earlier file is then unchanged.
bool WriteFileSafely(const QString& path, const QByteArray& bytes);
