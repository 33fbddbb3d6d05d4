#pragma once
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

// The members that stand first in every line, read without parsing the line: "seq",
// "kind" and, in lines of this version, "run" right after "kind".
struct LineHead {
    qint64 seq = 0;
    QByteArrayView kind;
    std::optional<qint64> run;
};
// Nothing when the line does not begin as a journal line does.
std::optional<LineHead> ReadLineHead(QByteArrayView line);

// Where the lines of one program's run stand in the journal file: every one of them lies
// in the bytes [from, to), among other runs' lines when two ventdesks wrote at once.
struct JournalRun {
    qint64 from = 0;
    qint64 to = 0;
    // Lines written before entries named their run have none; each start of the program
    // begins a stretch of them that counts as a run, and the next such start cuts its
    // last visit off.
    bool cutOff = false;
    bool operator==(const JournalRun&) const = default;
};

// What the readers of a journal need of its earlier lines, without holding them: each
// run's place in the file, the runs that name each unit, and the unit names, the latest
// first. Built from whole lines as they are read or appended; plain data, so a thread of
// its own can build the part of a large journal that a start does not read.
class JournalIndex {
public:
    // Lines without "run" of the stretch a start began are keyed by minus that start's seq;
    // those before any start by 0. Keys of runs with "run" are that number (above 0).
    static bool isStretchWithoutRun(qint64 key) { return key <= 0; }

    // Takes in `lines`, whole lines each ending in '\n' that stand at `offset` in the file
    // and follow those taken in before.
    void add(QByteArrayView lines, qint64 offset);
    // `earlier` indexed the lines that stand before every line taken in here.
    void prepend(JournalIndex earlier);

    // The runs whose lines name `unit`, in the order of their first lines.
    QList<qint64> runsNaming(const QString& unit) const;
    std::optional<JournalRun> run(qint64 key) const;
    // The run of the latest line that ends a visit (a departure or an "end"); nothing
    // when none does.
    std::optional<qint64> runOfLastEnd() const;
    // Every unit the lines name, the one named latest first.
    QStringList unitNames() const;
    // Whether the lines are of more than one run, lines without "run" counting as one.
    bool severalRuns() const;

    // The index as text, one item a line, for a file beside the journal.
    QByteArray encode() const;
    // The index that `text` (made by encode) holds, of lines that end at or before byte
    // `end` and whose seq is at most `lastSeq`; nothing when the text is not such an
    // index: an item out of form, a range beyond `end` or reversed, a run named twice, a
    // unit naming a run that is not there.
    static std::optional<JournalIndex> decode(QByteArrayView text, qint64 end, qint64 lastSeq);

    bool operator==(const JournalIndex&) const = default;

private:
    void take(QByteArrayView line, qint64 offset);
    qint64 keyOf(const LineHead& head);

    std::map<qint64, JournalRun> m_runs;
    size_t m_stretches = 0;                   // keys of m_runs of lines without "run"
    QHash<QString, QList<qint64>> m_unitRuns; // each run once, in the order first named
    QHash<QString, qint64> m_lastNamed;       // unit → seq of the latest line naming it
    qint64 m_stretch = 0;                     // the key of lines without "run" now
    bool m_cutsStretchBefore = false;         // a start without "run" came before any stretch here
    std::optional<std::pair<qint64, qint64>> m_lastEnd; // seq, run key
};
