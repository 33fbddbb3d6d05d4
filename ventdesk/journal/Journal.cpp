/*
 * Loads a hash-chained journal from disk and extends it line by line. open() reads the file, cuts
 * off a torn tail, verifies the chain and fills m_lines before the file is opened for appending.
 * From then on m_lines mirrors the file: its size gives the next sequence number and its last line
 * the hash that append() seals into the new one. Until open() has succeeded, append() returns
 * false.
 */
#include "Journal.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <utility>

namespace {

const char TornFileName[] = "journal.torn";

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

} // namespace

QString JournalPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ventrova/journal.jsonl");
}

// m_file is built from m_path because `path` has been moved from by then; this relies on m_path
// being declared before m_file.
Journal::Journal(QString path) : m_path(std::move(path)), m_file(m_path) {}

void Journal::open()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QByteArray bytes;
    if (QFileInfo::exists(m_path)) {
        QFile existing(m_path);
        if (!existing.open(QIODevice::ReadOnly)) {
            cannotWrite();
            return;
        }
        bytes = existing.readAll();
    }
    qint64 tornBytes = 0;
    if (!bytes.isEmpty() && !bytes.endsWith('\n')) {
        // Measured before recoverTornLine() shortens `bytes`. For "abc\nde" the last line end is
        // at 3, so 6 - (3 + 1) = 2 bytes are torn; without a line end lastIndexOf() gives -1 and
        // the whole file counts as torn.
        tornBytes = bytes.size() - (bytes.lastIndexOf('\n') + 1);
        if (!recoverTornLine(bytes))
            return;
    }
    const ChainCheck check = CheckChain(bytes);
    if (!check.holds()) {
        if (!setAside(check))
            return;
        // With no old lines loaded, the new file starts at seq 1 with ChainStart as its "prev".
        bytes.clear();
    }
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype end = bytes.indexOf('\n', start);
        m_lines << bytes.sliced(start, end - start);
        start = end + 1;
    }
    // Unbuffered: each line reaches the system in one write, never split by a buffer.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        cannotWrite();
        return;
    }
    if (tornBytes > 0)
        append("torn", JsonMembers().number("bytes", tornBytes).text("keptIn", QLatin1String(TornFileName)));
}

// The cut bytes are added to journal.torn (an earlier crash's stay there), then the
// journal loses them. Nothing is cut unless they were kept.
bool Journal::recoverTornLine(QByteArray& bytes)
{
    const qsizetype whole = bytes.lastIndexOf('\n') + 1;
    QFile torn(tornPath(m_path));
    const QByteArray cut = bytes.sliced(whole);
    // The order matters: the journal is resized last, and flush() comes before it because a
    // buffered write() can succeed while the bytes are still in memory.
    if (!torn.open(QIODevice::WriteOnly | QIODevice::Append) || torn.write(cut) != cut.size() || !torn.flush() ||
        !QFile::resize(m_path, whole)) {
        cannotWrite();
        return false;
    }
    bytes.truncate(whole);
    return true;
}

bool Journal::setAside(const ChainCheck& check)
{
    const QString aside = asidePath(m_path);
    if (!QFile::rename(m_path, aside)) {
        cannotWrite();
        return false;
    }
    // Both strings go into one arg() call, so a % sequence inside check.why is not taken as the
    // place for the file name.
    addProblem(QStringLiteral("The journal does not verify (line %1: %2). It was kept as %3; a new journal begins.")
                    .arg(check.brokenLine)
                    .arg(check.why, QFileInfo(aside).fileName()));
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
    // Closing the file makes isWritable() false and lets later appends return at once.
    m_file.close();
    if (m_problemTold)
        return;
    m_problemTold = true;
    addProblem(QStringLiteral("Cannot write the journal %1: what is done is not journalled.")
                   .arg(QDir::toNativeSeparators(m_path)));
}

QString Journal::takeProblem() { return std::exchange(m_problem, {}); }

bool Journal::append(const char* kind, const JsonMembers& members)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray line =
        SealLine(m_lines.size() + 1, QDateTime::currentDateTimeUtc(), kind, members, lastHash());
    const QByteArray whole = line + '\n';
    // write() gives -1 or a short count on failure. The sync thread was handed this file's handle,
    // so it is waited for before cannotWrite() closes the file.
    if (m_file.write(whole) != whole.size()) {
        // A part may have reached the file: the next start finds it cut short.
        m_sync.wait();
        cannotWrite();
        return false;
    }
    m_lines << line;
    m_sync.request(m_file.handle());
    return true;
}

QByteArray Journal::lastHash() const
{
    // A line ends in 64 hash digits and "}, so the hash starts 66 bytes before its end: at 234 in
    // a line of 300 bytes.
    return m_lines.isEmpty() ? ChainStart : m_lines.last().sliced(m_lines.last().size() - HashHexLength - 2, HashHexLength);
}
