#pragma once
#include "DiskSync.h"
#include "FileLock.h"
#include "JournalIndex.h"
#include "JournalLine.h"

#include <QFile>
#include <QList>
#include <QString>
#include <atomic>
#include <map>
#include <optional>

// <the user's data folder>/ventrova/journal.jsonl, beside the log's recovery file.
QString JournalPath();

// Where a line stands in the journal file, its line end included, and its seq and hash.
struct LinePlace {
    qint64 start = 0;
    qint64 end = 0;
    qint64 seq = 0;
    QByteArray hash;
};

// The journal file: read and checked once at start, then only ever appended to, by this
// program and by any other ventdesk of the user at the same time: each append takes a
// lock on the file across processes and first takes in what the others appended, so
// that all of them continue one chain. Each line goes to the system in one write and to
// the disk on a thread of its own, so that a crash loses at most the line being written
// and the GUI thread waits for the disk only where it asks to. A journal that cannot be
// written is told once; the program works on without it. The file is the user's alone
// (0600, its folder 0700), and only a regular file is read or written.
class Journal {
public:
    explicit Journal(QString path = JournalPath());
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Reads the file there and opens it for appending. A chain that does not verify is
    // never written onto: the file is renamed whole with the date added, a new journal
    // begins, and the engineer is told. A chain that verifies but whose last line was cut
    // short (a crash) has that line's bytes added to journal.torn beside it, on the disk,
    // before the file is cut back to its last whole line and a "torn" entry appended;
    // the engineer is told what was cut.
    // The chain's tail as the last run left it is kept in journal.tail beside it: where its
    // last line stood, with that line's seq and hash, and the writes journalled ahead
    // before it that no entry answers. When that line still stands there with that hash,
    // only the lines after it are read and checked here, so that a start costs the same
    // whatever the journal's size; the lines before it are left to the check on a thread
    // (CheckChainOfFile), which indexes them too where they are more than a start reads
    // at once. A tail that is missing or no longer matches has the whole file read and
    // checked here, once.
    void open();
    // The part of the chain open() did not check: its bytes [0, end) and what they must
    // end with (entries, last hash). end is 0 when open() checked every line.
    struct Unchecked {
        qint64 end = 0;
        ChainCheck expected;
        qint64 lastStart = 0; // where the last of those lines begins
    };
    const Unchecked& unchecked() const { return m_unchecked; }
    // That part was found broken: nothing more is written to the journal, and the next
    // start, finding no tail, checks it whole and sets it aside.
    void uncheckedFoundBroken(const ChainCheck& check);

    // Whether no other ventdesk had the journal open when this one opened it: a write
    // journalled ahead among the lines read then, with no outcome after it, is then of a
    // program that ended before the outcome came.
    bool aloneAtOpen() const { return m_alone; }

    // What the engineer must be told about the journal, once: a broken chain set aside,
    // a line cut short, or a journal that cannot be written. Empty once taken.
    QString takeProblem();
    bool isWritable() const { return m_file.isOpen(); }

    // Appends an entry of `kind` with "run" (the seq of this program's first entry, so that
    // the entries of two ventdesks at once can be told apart) and `members`, dated now; false (and a problem to tell,
    // the first time) when it could not be written.
    bool append(const char* kind, const JsonMembers& members = {});
    // As append, and returns only once the line is on the disk (or the disk refused it:
    // then false and a problem to tell), for an entry that must stand before what it
    // records happens.
    bool appendOnDisk(const char* kind, const JsonMembers& members = {});
    // Returns once every appended line is on the disk.
    void waitSynced() { m_sync.wait(); }

    // The entries of the file, this run's and other ventdesks' too, as far as the last
    // append or open took them in: how many (the seq of the last), and the last of them
    // (without its end; empty when none).
    int64_t count() const { return m_count; }
    const QByteArray& lastLine() const { return m_lastLine; }
    QByteArray lastHash() const;
    // This program's own entries, in order, without another ventdesk's.
    const QList<QByteArray>& ownLines() const { return m_ownLines; }
    // The runs, units and names of the lines taken in. The lines before those open() read
    // are in it only once historyComplete(): when open() read them all, or indexed them at
    // once, or once prependHistory() has added them.
    const JournalIndex& index() const { return m_index; }
    bool historyComplete() const { return m_historyComplete; }
    // `earlier`: the index of the bytes unchecked() names, made by the check of them or
    // kept beside the journal by a run before (ReadSavedIndex).
    void prependHistory(JournalIndex earlier);
    // `earlier`, made by the check of those bytes, in place of the one prepended, which
    // did not tell them as they are: the lines after them are indexed again onto it.
    void replaceHistory(JournalIndex earlier);
    // The lines of run `key` of index(), read from the file; empty when it cannot be read.
    QList<QByteArray> linesOfRun(qint64 key) const;
    // Writes journalled ahead ("write") among the first `upTo` entries that no entry
    // answers (a "send" naming the write), in order.
    QList<QByteArray> unansweredWrites(int64_t upTo) const;
    const QString& path() const { return m_path; }
    // The "run" of this program's entries (the seq of its first); 0 before its first.
    int64_t run() const { return m_run; }

private:
    bool openFile();
    std::optional<QByteArray> readAfterTail();
    void takeLines(const QByteArray& whole, qint64 offset, bool own);
    bool keepsUnanswered(QByteArray& text) const;
    void keepTail();
    void keepIndex();
    void openRunning();
    void shareOpen();
    bool keepTornLine(const QByteArray& cut, qsizetype whole);
    bool setAside(const ChainCheck& check);
    bool takeInNewLines();
    bool writeLine(const char* kind, const JsonMembers& members);
    void cannotWrite();
    void addProblem(const QString& text);

    QString m_path;
    int64_t m_count = 0;
    QByteArray m_lastLine;
    QList<QByteArray> m_ownLines;
    JournalIndex m_index;
    bool m_historyComplete = true;
    // seq → where the line of a write that nothing answered yet stands: offset, length
    std::map<int64_t, std::pair<qint64, qint64>> m_unanswered;
    qint64 m_knownSize = 0; // bytes of the file taken in
    int64_t m_run = 0;      // the seq of this program's first entry, in each of its entries
    Unchecked m_unchecked;
    QString m_problem;
    bool m_problemTold = false;
    QFile m_file;
    DiskSync m_sync; // after m_file: its last sync ends before the file closes
    // journal.running beside it, locked shared by every ventdesk that has the journal open.
    QFile m_running;
    std::optional<FileLock> m_runningLock; // after m_running: released before it closes
    bool m_alone = false;
};

// What a line cut short says of itself, for the engineer: "a departure of AHU-3 at
// 11:40" (as much of it as can be read), empty when nothing can be.
QString DescribeCutLine(const QByteArray& cut);

// The index kept beside the journal (journal.index), written whole or not at all, the
// user's alone, and only as a regular file; `last`: the last line it indexed. False when
// it could not be written (then the one before stays).
bool SaveJournalIndex(const QString& journalPath, const JournalIndex& index, const LinePlace& last);
// The index of the journal `file` (at `journalPath`) over the bytes `upTo` names, from the
// one a run kept beside it, and the lines after that one's last line read and indexed
// (normally none); nothing when there is none that can be used: out of form, of another
// version, reaching further than `upTo`, or its last line no longer standing there with
// its seq and hash. Reads only the file: safe on a thread of its own. The lines it does
// not read are not checked here: the check of them (CheckChainOfFile) tells whether the
// index told them as they are.
std::optional<JournalIndex> ReadSavedIndex(QFile& file, const QString& journalPath, const Journal::Unchecked& upTo,
                                           const std::atomic<bool>* stop = nullptr);

// Checks the chain of the file at `path` over its bytes [0, end), read in pieces of a
// bounded size, so that a million lines never stand in memory at once, and indexes them
// in `index` when one is given. Gives up, as not holding, once `stop` is set. Lines that
// a ventdesk appends meanwhile beyond `end` are not read.
ChainCheck CheckChainOfFile(QFile& file, qint64 end, const std::atomic<bool>* stop = nullptr, JournalIndex* index = nullptr);
