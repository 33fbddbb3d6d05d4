#pragma once
#include "FileAccess.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A settings file in the usual INI layout: "[Section]" lines, then key=value lines.
// Values are kept as the raw bytes of the file (a Windows path keeps its backslashes);
// section and key names match without regard to case. Other sections, keys and
// comments survive a rewrite. Line ends are CR LF.
constexpr qint64 IniFileMaxSize = 1 << 20; // bytes; the programs' own are a few hundred

class IniFile {
public:
    // False when the file is missing or unreadable, not a regular file or longer than
    // IniFileMaxSize; it then reads as empty.
    bool load(const QString& path);
    // The trimmed value, or `fallback` when the section or key is missing.
    QByteArray value(const QByteArray& section, const QByteArray& key, const QByteArray& fallback = {}) const;
    // Replaces the key's value, adding the key and the section where they are missing.
    void setValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    // Writes the whole file or nothing (WriteFileSafely): a failed write, a full disk
    // included, returns false and leaves the old file intact.
    bool save(const QString& path, FileMode mode = FileMode::Usual) const;

private:
    // Index of the line of `key` in `section`, or -1; `insertAt` gets the line after the
    // section's last key-value line, or -1 when the section is missing.
    int find(const QByteArray& section, const QByteArray& key, int* insertAt = nullptr) const;

    QList<QByteArray> m_lines; // without line ends
};
