#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One entry of a journal as the index knows it: enough to find and read its line.
struct IndexedEntry {
    QString journal;  // the chain's id
    qint64 seq = 0;
    QString time;     // as the line has it: "2026-12-15T12:00:00.000Z"
    QString kind;
    QString unit;     // the unit the entry belongs to: named in it, or the chain's last named
    QString engineer; // the last engineer the chain named
    qint64 offset = 0; // of the line in its file
    int length = 0;    // without the line end
};

// Where a visit's lines stand in its journal file: from the start or "end" entry before
// its first line to the "end" or start entry after it, both taken.
struct JournalSpan {
    QString journal;
    qint64 from = 0; // offset of the first line
    qint64 to = 0;   // offset after the last line's end
};

// An index of the fleet's journals by unit and kind, in SQLite through Qt SQL, so that a
// window finds a unit's visits without reading a million lines. The journals stay the only
// record: the index is made again from them whenever it is missing, unreadable, of another
// version, or no longer matches a file. It reads the files it is given without checking
// their chains: the journal checks its own file, and the sync every file it accepts.
// Used on one thread (Qt SQL's rule); two instances may share a file.
class FleetIndex {
public:
    explicit FleetIndex(QString path);
    ~FleetIndex();
    FleetIndex(const FleetIndex&) = delete;
    FleetIndex& operator=(const FleetIndex&) = delete;

    // Opens the index file, making it afresh when it cannot be used. Empty, or the problem.
    QString open();

    // Adds the lines of the journal file at `path` beyond those indexed; a file that no
    // longer holds what was indexed (cut back, rewritten) is indexed afresh.
    QString update(const QString& id, const QString& path);
    // Every journals/<id>.jsonl below `folder`; journals gone from it are dropped.
    QString updateFolder(const QString& folder);

    // A unit's entries of the given kinds (all when empty), oldest first.
    QList<IndexedEntry> entriesOfUnit(const QString& unit, const QStringList& kinds = {}) const;
    // The latest entry of `kind` for `unit`, in any journal.
    std::optional<IndexedEntry> latestOfUnit(const QString& unit, const QString& kind) const;
    // The spans of the visits that name `unit`, in every journal but `except`, oldest first.
    QList<JournalSpan> visitSpansOfUnit(const QString& unit, const QString& except = {}) const;
    // Every unit named in the fleet, the most recently seen first.
    QStringList unitNames() const;
    int journalCount() const;
    int entryCount(const QString& kind) const;

private:
    QString rebuildJournal(const QString& id, const QString& path);
    QString addLines(const QString& id, const QString& path, qint64 from);

    QString m_path;
    QString m_connection;
};
