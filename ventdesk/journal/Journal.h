#pragma once
#include "DiskSync.h"
#include "JournalLine.h"

#include <QFile>
#include <QList>
#include <QString>

// <the user's data folder>/ventrova/journal.jsonl, beside the log's recovery file.
QString JournalPath();

// The journal file: read and checked once at start, then only ever appended to. Each
// line goes to the system in one write and to the disk on a thread of its own, so that
// a crash loses at most the line being written and the GUI thread never waits for the
// disk. A journal that cannot be written is told once; the program works on without it.
class Journal {
public:
    explicit Journal(QString path = JournalPath());

    // Reads the file there and opens it for appending. A last line cut short (a crash)
    // is moved to journal.torn beside it, the file cut back to its last whole line and a
    // "torn" entry appended. A chain that does not verify is never written onto: the file
    // is renamed with the date added and a new journal begins.
    void open();

    // What the engineer must be told about the journal, once: a broken chain set aside,
    // or a journal that cannot be written. Empty once taken.
    QString takeProblem();
    bool isWritable() const { return m_file.isOpen(); }

    // Appends an entry of `kind` with `members`, dated now; false (and a problem to tell,
    // the first time) when it could not be written.
    bool append(const char* kind, const JsonMembers& members = {});
    // Returns once every appended line is on the disk.
    void waitSynced() { m_sync.wait(); }

    // Every entry of the file, this run's too, in order (each line without its end).
    const QList<QByteArray>& lines() const { return m_lines; }
    QByteArray lastHash() const;
    const QString& path() const { return m_path; }

private:
    bool recoverTornLine(QByteArray& bytes);
    bool setAside(const ChainCheck& check);
    void cannotWrite();
    void addProblem(const QString& text);

    QString m_path;
    QList<QByteArray> m_lines;
    QString m_problem;
    bool m_problemTold = false;
    QFile m_file;
    DiskSync m_sync; // after m_file: its last sync ends before the file closes
};
