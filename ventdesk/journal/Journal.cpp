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
#include <memory>
#include <utility>

namespace {

const char TornFileName[] = "journal.torn";
const char RunningFileName[] = "journal.running";
const char TailFileName[] = "journal.tail";
// A line of the journal is far shorter; a tail naming a longer one is not the journal's.
constexpr qint64 MaxTailLine = 1 << 20;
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

// journal.tail: "<offset of the line> <offset after its end> <seq> <hash>".
struct Tail {
    qint64 start = 0;
    qint64 end = 0;
    qint64 seq = 0;
    QByteArray hash;
};

std::optional<Tail> readTail(const QString& journalPath)
{
    const std::optional<QByteArray> bytes = ReadRegularFile(tailPath(journalPath), 256);
    if (!bytes)
        return std::nullopt;
    const QList<QByteArray> parts = bytes->trimmed().split(' ');
    if (parts.size() != 4)
        return std::nullopt;
    Tail tail;
    bool ok[3] = {};
    tail.start = parts[0].toLongLong(&ok[0]);
    tail.end = parts[1].toLongLong(&ok[1]);
    tail.seq = parts[2].toLongLong(&ok[2]);
    tail.hash = parts[3];
    const bool hex = std::all_of(tail.hash.begin(), tail.hash.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!ok[0] || !ok[1] || !ok[2] || tail.start < 0 || tail.end <= tail.start || tail.end - tail.start > MaxTailLine ||
        tail.seq < 1 || tail.hash.size() != HashHexLength || !hex)
        return std::nullopt;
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
}

// Where the journal's last line stands, for the next start. Only a shortcut: a tail that
// cannot be written costs the next start a whole check.
void Journal::keepTail()
{
    if (m_lines.isEmpty())
        return;
    const qint64 start = m_knownSize - m_lines.last().size() - 1;
    const QByteArray text = QByteArray::number(start) + ' ' + QByteArray::number(m_knownSize) + ' ' +
                            QByteArray::number(m_lines.size()) + ' ' + lastHash() + '\n';
    if (!WriteFileSafely(tailPath(m_path), text, FileMode::Private))
        TakeWriteFailure();
}

// The chain as the tail says it stood, when its last line still stands there with its seq
// and hash, and [0, end) holds as many lines: then only what follows is checked now.
// Otherwise the chain's start, for a check of every line. Under the lock.
ChainCheck Journal::checkedTail(const QByteArray& bytes)
{
    m_unchecked = {};
    const std::optional<Tail> tail = readTail(m_path);
    if (!tail || tail->end > bytes.size() || bytes.at(tail->end - 1) != '\n' ||
        (tail->start > 0 && bytes.at(tail->start - 1) != '\n'))
        return {};
    const QByteArray line = bytes.sliced(tail->start, tail->end - tail->start - 1);
    const QByteArray head = "{\"seq\":" + QByteArray::number(tail->seq) + ',';
    if (line.contains('\n') || !line.startsWith(head) || ExpectedHash(line) != tail->hash ||
        line.sliced(line.size() - HashHexLength - 2, HashHexLength) != tail->hash ||
        bytes.first(tail->end).count('\n') != tail->seq)
        return {};
    ChainCheck before;
    before.entries = tail->seq;
    before.lastHash = tail->hash;
    m_unchecked = {tail->end, before};
    return before;
}

void Journal::uncheckedFoundBroken(const ChainCheck& check)
{
    QFile::remove(tailPath(m_path));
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

ChainCheck CheckChainOfFile(QFile& file, qint64 end, const std::atomic<bool>* stop)
{
    ChainCheck check;
    QByteArray rest; // a line begun in the piece before
    for (qint64 at = 0; at < end;) {
        if (stop && stop->load()) {
            check.brokenLine = static_cast<int>(check.entries) + 1;
            check.why = QStringLiteral("not checked to its end");
            return check;
        }
        QByteArray piece;
        {
            const FileLock lock(file, FileLock::Shared);
            if (file.seek(at))
                piece = file.read(std::min(CheckPiece, end - at));
        }
        if (piece.isEmpty()) {
            check.brokenLine = static_cast<int>(check.entries) + 1;
            check.why = QStringLiteral("cannot be read");
            return check;
        }
        at += piece.size();
        rest += piece;
        const qsizetype whole = at < end ? rest.lastIndexOf('\n') + 1 : rest.size();
        check = CheckChain(rest.first(whole), check);
        if (!check.holds())
            return check;
        rest.remove(0, whole);
    }
    return check;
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
        std::optional<QByteArray> bytes = ReadToSize(m_file);
        if (!bytes) {
            cannotWrite();
            return;
        }
        const qsizetype whole = bytes->lastIndexOf('\n') + 1;
        const QByteArray cut = bytes->sliced(whole);
        const ChainCheck before = checkedTail(*bytes);
        ChainCheck check = CheckChain(bytes->sliced(m_unchecked.end, whole - m_unchecked.end), before);
        if (check.holds() && !cut.isEmpty() && !isStartOfEntry(cut, check.entries + 1)) {
            check.brokenLine = static_cast<int>(check.entries) + 1;
            check.why = QStringLiteral("not JSON");
        }
        if (!check.holds()) {
            // Set aside as it was found, the tail included: it is the evidence.
            m_unchecked = {};
            m_file.close();
            if (!setAside(check) || !openFile())
                cannotWrite();
            return;
        }
        if (!cut.isEmpty()) {
            if (!keepTornLine(cut, whole))
                return;
            torn = true;
            tornBytes = cut.size();
        }
        m_lines = SplitLines(bytes->first(whole));
        m_own = QList<bool>(m_lines.size(), false);
        m_knownSize = whole;
    }
    if (torn)
        append("torn", JsonMembers().number("bytes", tornBytes).text("keptIn", QLatin1String(TornFileName)));
    keepTail();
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
    before.entries = m_lines.size();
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
    const QList<QByteArray> added = SplitLines(*bytes);
    m_lines << added;
    m_own << QList<bool>(added.size(), false);
    m_knownSize = size;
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
    const int64_t seq = m_lines.size() + 1;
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
    m_lines << line;
    m_own << true;
    m_knownSize += whole.size();
    return true;
}

QByteArray Journal::lastHash() const
{
    return m_lines.isEmpty() ? ChainStart : m_lines.last().sliced(m_lines.last().size() - HashHexLength - 2, HashHexLength);
}
