#include "Journal.h"

#include "FileAccess.h"
#include "FileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

const char TornFileName[] = "journal.torn";
const char RunningFileName[] = "journal.running";
const char TailFileName[] = "journal.tail";
const char IndexFileName[] = "journal.index";
// The first line of journal.index; a file of another version is not read.
const QByteArray IndexHeader = "ventdesk journal index 1";
// Some 40 bytes a run and a unit: a journal of ten million lines keeps well under this.
constexpr qint64 MaxIndexFile = 64 << 20;
// A line of the journal is far shorter; a tail naming a longer one is not the journal's.
constexpr qint64 MaxTailLine = 1 << 20;
// Writes left unanswered are a crash's each; a tail that would name more is not kept.
constexpr int MaxTailUnanswered = 1000;
constexpr qint64 MaxTailFile = 64 << 10;
// Lines before the tail up to this many bytes are indexed at start (a few milliseconds);
// more are left to the thread that checks them.
constexpr qint64 IndexAtOnce = 1 << 20;
// What the check of a whole file reads at once, under a shared lock that an append waits for.
constexpr qint64 CheckPiece = 1 << 20;
// Unbuffered: each line reaches the system in one write, never split by a buffer.
constexpr QIODevice::OpenMode AppendMode = QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered;

QString besidePath(const QString& journalPath, const char* name)
{
    return QFileInfo(journalPath).dir().filePath(QLatin1String(name));
}
QString tornPath(const QString& journalPath) { return besidePath(journalPath, TornFileName); }
QString tailPath(const QString& journalPath) { return besidePath(journalPath, TailFileName); }
QString indexPath(const QString& journalPath) { return besidePath(journalPath, IndexFileName); }

using Unanswered = std::map<int64_t, std::pair<qint64, qint64>>;

// journal.tail: "<offset of the line> <offset after its end> <seq> <hash> <unanswered>",
// the last being "-" or the writes before it that no entry answered, "seq:offset:length"
// each, separated by commas.
struct Tail {
    qint64 start = 0;
    qint64 end = 0;
    qint64 seq = 0;
    QByteArray hash;
    Unanswered unanswered;
    QByteArray line; // as the file holds it at start..end, once found there
};

std::optional<Unanswered> readUnanswered(const QByteArray& text, qint64 end)
{
    Unanswered writes;
    if (text == "-")
        return writes;
    const QList<QByteArray> items = text.split(',');
    if (items.size() > MaxTailUnanswered)
        return std::nullopt;
    for (const QByteArray& item : items) {
        const QList<QByteArray> parts = item.split(':');
        bool ok[3] = {};
        if (parts.size() != 3)
            return std::nullopt;
        const qint64 seq = parts[0].toLongLong(&ok[0]);
        const qint64 offset = parts[1].toLongLong(&ok[1]);
        const qint64 length = parts[2].toLongLong(&ok[2]);
        if (!ok[0] || !ok[1] || !ok[2] || seq < 1 || offset < 0 || length < 1 || length > MaxTailLine || offset + length >= end)
            return std::nullopt;
        writes[seq] = {offset, length};
    }
    return writes;
}

// "<offset of a line> <offset after its end> <seq> <hash>", as the tail and the index's
// first line name their last line.
std::optional<LinePlace> readPlace(const QList<QByteArray>& fields)
{
    if (fields.size() != 4)
        return std::nullopt;
    LinePlace place;
    bool ok[3] = {};
    place.start = fields[0].toLongLong(&ok[0]);
    place.end = fields[1].toLongLong(&ok[1]);
    place.seq = fields[2].toLongLong(&ok[2]);
    place.hash = fields[3];
    const bool hex = std::all_of(place.hash.begin(), place.hash.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!ok[0] || !ok[1] || !ok[2] || place.start < 0 || place.end <= place.start || place.end - place.start > MaxTailLine ||
        place.seq < 1 || place.hash.size() != HashHexLength || !hex)
        return std::nullopt;
    return place;
}

std::optional<Tail> readTail(const QString& journalPath)
{
    const std::optional<QByteArray> bytes = ReadRegularFile(tailPath(journalPath), MaxTailFile, LongFile::Refuse);
    if (!bytes)
        return std::nullopt;
    const QList<QByteArray> parts = bytes->trimmed().split(' ');
    const std::optional<LinePlace> place = parts.size() == 5 ? readPlace(parts.first(4)) : std::nullopt;
    if (!place)
        return std::nullopt;
    Tail tail{place->start, place->end, place->seq, place->hash, {}, {}};
    std::optional<Unanswered> unanswered = readUnanswered(parts[4], tail.end);
    if (!unanswered)
        return std::nullopt;
    tail.unanswered = std::move(*unanswered);
    return tail;
}

// The journal that could not be continued keeps its name with the date added:
// journal.jsonl.2026-12-15T120000Z (and -2, -3, ... should that name be taken).
QString asidePath(const QString& path)
{
    const QString stamped = path + QDateTime::currentDateTimeUtc().toString(QStringLiteral(".yyyy-MM-ddTHHmmss'Z'"));
    QString candidate = stamped;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = stamped + QLatin1Char('-') + QString::number(n);
    return candidate;
}

// A line cut short is the start of the entry that was due: {"seq":N, or a part of it.
bool isStartOfEntry(const QByteArray& cut, int64_t seq)
{
    const QByteArray head = "{\"seq\":" + QByteArray::number(static_cast<qlonglong>(seq)) + ',';
    return cut.size() <= head.size() ? head.startsWith(cut) : cut.startsWith(head);
}

// A string member of a cut line, when its closing quote was written.
QString cutMember(const QByteArray& cut, const char* key)
{
    const QRegularExpression pattern(QStringLiteral("\"%1\":(\"(?:[^\"\\\\]|\\\\.)*\")").arg(QLatin1String(key)));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(cut));
    if (!match.hasMatch())
        return {};
    const QJsonArray value = QJsonDocument::fromJson('[' + match.captured(1).toUtf8() + ']').array();
    return value.at(0).toString();
}

QString kindNoun(const QString& kind)
{
    static const QHash<QString, QString> nouns = {
        {QStringLiteral("start"), QStringLiteral("a start of ventdesk")},
        {QStringLiteral("arrival"), QStringLiteral("an arrival")},
        {QStringLiteral("send"), QStringLiteral("a write to the controller")},
        {QStringLiteral("result"), QStringLiteral("the outcome of a write")},
        {QStringLiteral("load"), QStringLiteral("a controls file loaded")},
        {QStringLiteral("save"), QStringLiteral("a controls file saved")},
        {QStringLiteral("lost"), QStringLiteral("a loss of the link")},
        {QStringLiteral("unit"), QStringLiteral("a unit's name")},
        {QStringLiteral("note"), QStringLiteral("a note")},
        {QStringLiteral("departure"), QStringLiteral("a departure")},
        {QStringLiteral("end"), QStringLiteral("the end of a visit")},
        {QStringLiteral("torn"), QStringLiteral("a record of a line cut short")}};
    return nouns.value(kind);
}

QString tornProblem(const QByteArray& cut)
{
    const QString what = DescribeCutLine(cut);
    if (what.isEmpty())
        return QStringLiteral("The journal's last entry was cut short, and nothing of it can be read; its bytes are kept "
                              "in %1.").arg(QLatin1String(TornFileName));
    return QStringLiteral("The journal's last entry, %1, was cut short; its bytes are kept in %2.")
        .arg(what, QLatin1String(TornFileName));
}

} // namespace

QString DescribeCutLine(const QByteArray& cut)
{
    const QString noun = kindNoun(cutMember(cut, "kind"));
    const QString unit = cutMember(cut, "unit");
    const QDateTime time = QDateTime::fromString(cutMember(cut, "time"), Qt::ISODateWithMs);
    QString text = noun.isEmpty() ? (time.isValid() ? QStringLiteral("written") : QString()) : noun;
    if (!unit.isEmpty())
        text += (noun.isEmpty() ? QStringLiteral("an entry for ") : QStringLiteral(" of ")) + unit;
    if (time.isValid())
        text += QStringLiteral(" at ") + time.toLocalTime().toString(QStringLiteral("HH:mm"));
    return text.trimmed();
}

QString JournalPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ventrova/journal.jsonl");
}

Journal::Journal(QString path) : m_path(std::move(path)) {}

Journal::~Journal()
{
    if (!m_file.isOpen())
        return;
    m_sync.wait(); // a tail beyond what reached the disk would not match after a crash
    keepTail();
    keepIndex();
}

// The index of every line taken in, for the next start to read at once. Only a shortcut,
// as the tail is; an index not complete is not kept, and the one a run before kept stays.
void Journal::keepIndex()
{
    if (m_count > 0 && m_historyComplete)
        SaveJournalIndex(m_path, m_index, {m_knownSize - m_lastLine.size() - 1, m_knownSize, m_count, lastHash()});
}

// Where the journal's last line stands, for the next start. Only a shortcut: a tail that
// cannot be written costs the next start a whole check.
void Journal::keepTail()
{
    if (m_count == 0)
        return;
    const qint64 start = m_knownSize - m_lastLine.size() - 1;
    QByteArray text = QByteArray::number(start) + ' ' + QByteArray::number(m_knownSize) + ' ' +
                      QByteArray::number(static_cast<qlonglong>(m_count)) + ' ' + lastHash() + ' ';
    if (!keepsUnanswered(text)) {
        QFile::remove(tailPath(m_path)); // the next start reads the whole file
        return;
    }
    if (!WriteFileSafely(tailPath(m_path), text + '\n', FileMode::Private))
        TakeWriteFailure();
}

bool Journal::keepsUnanswered(QByteArray& text) const
{
    if (m_unanswered.size() > size_t(MaxTailUnanswered))
        return false;
    QList<QByteArray> items;
    for (const auto& [seq, place] : m_unanswered)
        items << QByteArray::number(static_cast<qlonglong>(seq)) + ':' + QByteArray::number(place.first) + ':' +
                     QByteArray::number(place.second);
    text += items.isEmpty() ? QByteArray("-") : items.join(',');
    return true;
}

// The line at `place` of the file, when it stands there whole (a line end before and
// after it) with its seq and hash.
static std::optional<QByteArray> lineAt(QFile& file, const LinePlace& place)
{
    const qint64 from = std::max<qint64>(place.start - 1, 0);
    if (place.end > file.size() || !file.seek(from))
        return std::nullopt;
    const QByteArray bytes = file.read(place.end - from);
    if (bytes.size() != place.end - from || !bytes.endsWith('\n') || (place.start > 0 && bytes.at(0) != '\n'))
        return std::nullopt;
    const QByteArray line = bytes.sliced(place.start - from, place.end - place.start - 1);
    const QByteArray head = "{\"seq\":" + QByteArray::number(place.seq) + ',';
    if (line.contains('\n') || !line.startsWith(head) || ExpectedHash(line) != place.hash ||
        line.sliced(line.size() - HashHexLength - 2, HashHexLength) != place.hash)
        return std::nullopt;
    return line;
}

// The tail as the last run left it, when its line still stands there. Under the lock.
static std::optional<Tail> usableTail(QFile& file, const QString& path)
{
    std::optional<Tail> tail = readTail(path);
    const std::optional<QByteArray> line = tail ? lineAt(file, {tail->start, tail->end, tail->seq, tail->hash}) : std::nullopt;
    if (!line)
        return std::nullopt;
    tail->line = *line;
    return tail;
}

// journal.index: IndexHeader, then "<offset of the last line indexed> <offset after its
// end> <its seq> <its hash>" on the first line, then the index as JournalIndex encodes it.
bool SaveJournalIndex(const QString& journalPath, const JournalIndex& index, const LinePlace& last)
{
    const QByteArray text = IndexHeader + ' ' + QByteArray::number(last.start) + ' ' + QByteArray::number(last.end) + ' ' +
                            QByteArray::number(last.seq) + ' ' + last.hash + '\n' + index.encode();
    if (WriteFileSafely(indexPath(journalPath), text, FileMode::Private))
        return true;
    TakeWriteFailure(); // only a shortcut: the next start indexes the lines itself
    return false;
}

// The saved index's place of its last line, and the index, when both are in form.
static std::optional<std::pair<LinePlace, JournalIndex>> readIndexFile(const QString& journalPath)
{
    const std::optional<QByteArray> bytes = ReadRegularFile(indexPath(journalPath), MaxIndexFile, LongFile::Refuse);
    const qsizetype headEnd = bytes ? bytes->indexOf('\n') : -1;
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> head = bytes->first(headEnd).split(' ');
    const std::optional<LinePlace> last = head.size() == 8 && head.first(4).join(' ') == IndexHeader ? readPlace(head.sliced(4)) : std::nullopt;
    std::optional<JournalIndex> index = last ? JournalIndex::decode(QByteArrayView(*bytes).sliced(headEnd + 1), last->end, last->seq) : std::nullopt;
    if (!index)
        return std::nullopt;
    return std::pair(*last, std::move(*index));
}

void Journal::uncheckedFoundBroken(const ChainCheck& check)
{
    QFile::remove(tailPath(m_path));
    QFile::remove(indexPath(m_path));
    if (!m_file.isOpen())
        return;
    m_sync.wait();
    m_file.close();
    m_problemTold = true;
    addProblem(QStringLiteral("The journal does not verify (line %1: %2): nothing more is written to it. At the next "
                              "start it is kept aside and a new journal begins.")
                   .arg(check.brokenLine)
                   .arg(check.why));
}

namespace {

enum class PiecesRead { Whole, Stopped, Unreadable, Refused };

// Hands `take` the file's bytes [from, end) in pieces of whole lines, each read at once
// under a shared lock that an append waits for, so that a million lines never stand in
// memory at once; the last piece ends at `end`, whatever it holds. Refused as soon as
// `take` refuses a piece; Stopped once `stop` is set.
PiecesRead readInPieces(QFile& file, qint64 from, qint64 end, const std::atomic<bool>* stop,
                        const std::function<bool(const QByteArray&, qint64)>& take)
{
    QByteArray rest; // a line begun in the piece before
    for (qint64 at = from; at < end;) {
        if (stop && stop->load())
            return PiecesRead::Stopped;
        QByteArray piece;
        {
            const FileLock lock(file, FileLock::Shared);
            if (file.seek(at))
                piece = file.read(std::min(CheckPiece, end - at));
        }
        if (piece.isEmpty())
            return PiecesRead::Unreadable;
        at += piece.size();
        rest += piece;
        const qsizetype whole = at < end ? rest.lastIndexOf('\n') + 1 : rest.size();
        if (!take(rest.first(whole), at - rest.size()))
            return PiecesRead::Refused;
        rest.remove(0, whole);
    }
    return PiecesRead::Whole;
}

} // namespace

ChainCheck CheckChainOfFile(QFile& file, qint64 end, const std::atomic<bool>* stop, JournalIndex* index)
{
    ChainCheck check;
    const PiecesRead read = readInPieces(file, 0, end, stop, [&check, index](const QByteArray& lines, qint64 offset) {
        check = CheckChain(lines, check);
        if (check.holds() && index)
            index->add(lines, offset);
        return check.holds();
    });
    if (read == PiecesRead::Stopped || read == PiecesRead::Unreadable) {
        check.brokenLine = static_cast<int>(check.entries) + 1;
        check.why = read == PiecesRead::Stopped ? QStringLiteral("not checked to its end") : QStringLiteral("cannot be read");
    }
    return check;
}

std::optional<JournalIndex> ReadSavedIndex(QFile& file, const QString& journalPath, const Journal::Unchecked& upTo,
                                           const std::atomic<bool>* stop)
{
    std::optional<std::pair<LinePlace, JournalIndex>> saved = readIndexFile(journalPath);
    if (!saved || saved->first.end > upTo.end)
        return std::nullopt;
    {
        const FileLock lock(file, FileLock::Shared);
        if (!lineAt(file, saved->first))
            return std::nullopt;
    }
    JournalIndex& index = saved->second;
    const auto take = [&index](const QByteArray& lines, qint64 offset) {
        index.add(lines, offset);
        return true;
    };
    if (readInPieces(file, saved->first.end, upTo.end, stop, take) != PiecesRead::Whole)
        return std::nullopt;
    return std::move(index);
}

// The journal and its folder hold the names of the customers' units: the user's alone.
bool Journal::openFile()
{
    return MakePrivateFolder(QFileInfo(m_path).absolutePath()) &&
           OpenRegularFileForWriting(m_file, m_path, FileMode::Private, AppendMode);
}

void Journal::open()
{
    if (!openFile()) {
        cannotWrite();
        return;
    }
    openRunning();
    // Whatever became of the reading, other ventdesks may open the journal after it.
    const std::unique_ptr<Journal, void (*)(Journal*)> share(this, [](Journal* journal) { journal->shareOpen(); });
    bool torn = false;
    qint64 tornBytes = 0;
    {
        // Another ventdesk appends under the same lock: what is read here is whole lines.
        FileLock lock(m_file);
        const std::optional<Tail> tail = usableTail(m_file, m_path);
        const qint64 from = tail ? tail->end : 0;
        std::optional<QByteArray> bytes = ReadToSize(m_file, from);
        // The lines before a tail, where they are few, are indexed now.
        const bool indexBefore = tail && from < IndexAtOnce;
        const QByteArray before = indexBefore && m_file.seek(0) ? m_file.read(from) : QByteArray();
        if (!bytes || before.size() != (indexBefore ? from : 0)) {
            cannotWrite();
            return;
        }
        const qsizetype whole = bytes->lastIndexOf('\n') + 1;
        const QByteArray cut = bytes->sliced(whole);
        ChainCheck expected;
        if (tail) {
            expected.entries = tail->seq;
            expected.lastHash = tail->hash;
        }
        ChainCheck check = CheckChain(bytes->first(whole), expected);
        if (check.holds() && !cut.isEmpty() && !isStartOfEntry(cut, check.entries + 1)) {
            check.brokenLine = static_cast<int>(check.entries) + 1;
            check.why = QStringLiteral("not JSON");
        }
        if (!check.holds()) {
            // Set aside as it was found, the tail included: it is the evidence.
            m_file.close();
            if (!setAside(check) || !openFile())
                cannotWrite();
            return;
        }
        if (!cut.isEmpty()) {
            if (!keepTornLine(cut, from + whole))
                return;
            torn = true;
            tornBytes = cut.size();
        }
        if (tail) {
            m_unchecked = {from, expected, tail->start};
            m_lastLine = tail->line;
            m_unanswered = tail->unanswered;
            m_historyComplete = indexBefore;
            takeLines(before, 0, false);
        }
        m_knownSize = from;
        takeLines(bytes->first(whole), from, false);
        m_count = check.entries;
    }
    if (torn)
        append("torn", JsonMembers().number("bytes", tornBytes).text("keptIn", QLatin1String(TornFileName)));
    keepTail();
}

// Takes in whole lines (each ending in '\n') that stand at `offset`, right after those
// taken in before; `own` when this program wrote them.
void Journal::takeLines(const QByteArray& whole, qint64 offset, bool own)
{
    m_index.add(whole, offset);
    for (qsizetype start = 0; start < whole.size();) {
        const qsizetype end = whole.indexOf('\n', start);
        const QByteArray line = whole.sliced(start, end - start);
        if (const std::optional<LineHead> head = ReadLineHead(line)) {
            if (head->kind == "write") {
                m_unanswered[head->seq] = {offset + start, line.size()};
            } else if (head->kind == "send") {
                // "write" stands among the first members of a send: the write it answers.
                const qsizetype at = line.indexOf(",\"write\":");
                if (at >= 0)
                    m_unanswered.erase(line.sliced(at + 9, std::min<qsizetype>(19, line.size() - at - 9)).split(',').value(0).toLongLong());
            }
        }
        if (own)
            m_ownLines << line;
        m_lastLine = line;
        start = end + 1;
    }
    m_knownSize = offset + whole.size();
}

void Journal::prependHistory(JournalIndex earlier)
{
    m_index.prepend(std::move(earlier));
    m_historyComplete = true;
}

void Journal::replaceHistory(JournalIndex earlier)
{
    // Whole lines, checked as they were taken in, that nothing rewrites.
    QFile file;
    const qint64 later = m_knownSize - m_unchecked.end;
    const QByteArray bytes = OpenRegularFile(file, m_path) && file.seek(m_unchecked.end) ? file.read(later) : QByteArray();
    if (bytes.size() != later)
        return;
    earlier.add(bytes, m_unchecked.end);
    m_index = std::move(earlier);
}

QList<QByteArray> Journal::linesOfRun(qint64 key) const
{
    const std::optional<JournalRun> run = m_index.run(key);
    QFile file;
    if (!run || !OpenRegularFile(file, m_path) || !file.seek(run->from))
        return {};
    const QByteArray bytes = file.read(run->to - run->from);
    if (bytes.size() != run->to - run->from)
        return {};
    QList<QByteArray> lines;
    for (const QByteArray& line : SplitLines(bytes)) {
        const std::optional<LineHead> head = ReadLineHead(line);
        if (head && (JournalIndex::isStretchWithoutRun(key) ? !head->run : head->run == key))
            lines << line;
    }
    return lines;
}

QList<QByteArray> Journal::unansweredWrites(int64_t upTo) const
{
    QList<QByteArray> writes;
    QFile file;
    if (m_unanswered.empty() || !OpenRegularFile(file, m_path))
        return writes;
    for (const auto& [seq, place] : m_unanswered) {
        if (seq > upTo)
            break;
        const QByteArray line = file.seek(place.first) ? file.read(place.second) : QByteArray();
        const std::optional<LineHead> head = ReadLineHead(line);
        if (head && head->seq == seq && head->kind == "write")
            writes << line;
    }
    return writes;
}

// An exclusive lock had at once means that no other ventdesk holds its shared one. It is
// held while the journal is read, then shared for as long as this program has it open.
void Journal::openRunning()
{
    const QString path = besidePath(m_path, RunningFileName);
    if (!OpenRegularFileForWriting(m_running, path, FileMode::Private, QIODevice::ReadWrite)) {
        TakeWriteFailure(); // the journal goes on; only a crashed write's outcome waits
        return;
    }
    m_runningLock.emplace(m_running, FileLock::Exclusive, FileLock::NotWaiting);
    m_alone = m_runningLock->held();
}

void Journal::shareOpen()
{
    m_runningLock.reset();
    if (m_running.isOpen())
        m_runningLock.emplace(m_running, FileLock::Shared);
}

// The cut bytes are added to journal.torn (an earlier crash's stay there) and put on the
// disk, then the journal loses them. Nothing is cut unless they were kept.
bool Journal::keepTornLine(const QByteArray& cut, qsizetype whole)
{
    QFile torn;
    if (!OpenRegularFileForWriting(torn, tornPath(m_path), FileMode::Private, AppendMode) ||
        torn.write(cut) != cut.size() || !SyncToDisk(torn.handle()) || !SyncFolderToDisk(QFileInfo(m_path).absolutePath()) ||
        !m_file.resize(whole)) {
        cannotWrite();
        return false;
    }
    addProblem(tornProblem(cut));
    return true;
}

bool Journal::setAside(const ChainCheck& check)
{
    const QString aside = asidePath(m_path);
    if (!QFile::rename(m_path, aside))
        return false;
    QFile::remove(tailPath(m_path));
    QFile::remove(indexPath(m_path));
    addProblem(QStringLiteral("The journal does not verify (line %1: %2). It was kept as %3; a new journal begins.")
                   .arg(check.brokenLine)
                   .arg(check.why, QFileInfo(aside).fileName()));
    return true;
}

// What another ventdesk appended since this one last looked, checked as the continuation
// of the chain known here. Under the lock.
bool Journal::takeInNewLines()
{
    const qint64 size = m_file.size();
    if (size == m_knownSize)
        return true;
    const std::optional<QByteArray> bytes = size > m_knownSize ? ReadToSize(m_file, m_knownSize) : std::nullopt;
    ChainCheck before;
    before.entries = m_count;
    before.lastHash = lastHash();
    const ChainCheck check = bytes ? CheckChain(*bytes, before) : ChainCheck{};
    if (!bytes || !check.holds()) {
        addProblem(QStringLiteral("The journal was changed behind ventdesk's back (%1): nothing more is written to it.")
                       .arg(bytes ? QStringLiteral("line %1: %2").arg(check.brokenLine).arg(check.why)
                                  : QStringLiteral("it was cut")));
        m_problemTold = true;
        m_file.close();
        return false;
    }
    takeLines(*bytes, m_knownSize, false);
    m_count = check.entries;
    return true;
}

void Journal::addProblem(const QString& text)
{
    if (!m_problem.isEmpty())
        m_problem += QLatin1Char('\n');
    m_problem += text;
}

void Journal::cannotWrite()
{
    m_file.close();
    const QString reason = TakeWriteFailure().reason; // taken, so that no later box shows it
    if (m_problemTold)
        return;
    m_problemTold = true;
    addProblem(QStringLiteral("Cannot write the journal %1%2: what is done is not journalled.")
                   .arg(QDir::toNativeSeparators(m_path), reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
}

QString Journal::takeProblem() { return std::exchange(m_problem, {}); }

bool Journal::append(const char* kind, const JsonMembers& members)
{
    if (!writeLine(kind, members))
        return false;
    m_sync.request(m_file.handle());
    return true;
}

bool Journal::appendOnDisk(const char* kind, const JsonMembers& members)
{
    if (!writeLine(kind, members))
        return false;
    if (SyncToDisk(m_file.handle()))
        return true;
    cannotWrite();
    return false;
}

bool Journal::writeLine(const char* kind, const JsonMembers& members)
{
    if (!m_file.isOpen())
        return false;
    FileLock lock(m_file);
    if (!takeInNewLines())
        return false;
    const int64_t seq = m_count + 1;
    if (m_run == 0)
        m_run = seq;
    const QByteArray line =
        SealLine(seq, QDateTime::currentDateTimeUtc(), kind, JsonMembers().number("run", m_run).append(members), lastHash());
    const QByteArray whole = line + '\n';
    // At the end as the lock found it (on Windows a write goes where the position stands).
    if (!m_file.seek(m_knownSize) || m_file.write(whole) != whole.size()) {
        // A part may have reached the file: the next start finds it cut short.
        m_sync.wait();
        cannotWrite();
        return false;
    }
    takeLines(whole, m_knownSize, true);
    m_count = seq;
    return true;
}

QByteArray Journal::lastHash() const
{
    return m_lastLine.isEmpty() ? ChainStart : m_lastLine.sliced(m_lastLine.size() - HashHexLength - 2, HashHexLength);
}
