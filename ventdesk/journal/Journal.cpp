#include "Journal.h"

#include "FileAccess.h"
#include "FileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>
#include <utility>

namespace {

const char TornFileName[] = "journal.torn";
const char RunningFileName[] = "journal.running";
// Unbuffered: each line reaches the system in one write, never split by a buffer.
constexpr QIODevice::OpenMode AppendMode = QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered;

QString tornPath(const QString& journalPath) { return QFileInfo(journalPath).dir().filePath(QLatin1String(TornFileName)); }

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
        ChainCheck check = CheckChain(bytes->first(whole));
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
}

// An exclusive lock had at once means that no other ventdesk holds its shared one. It is
// held while the journal is read, then shared for as long as this program has it open.
void Journal::openRunning()
{
    const QString path = QFileInfo(m_path).dir().filePath(QLatin1String(RunningFileName));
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
