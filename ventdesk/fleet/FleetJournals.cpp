#include "FleetJournals.h"

#include "JournalLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstring>

QString JournalChainId(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return {};
    const QByteArray first = bytes.first(end);
    return ExpectedHash(first).isEmpty() ? QString() : QString::fromLatin1(first.sliced(first.size() - HashHexLength - 2, HashHexLength));
}

QString JournalFileName(const QString& id) { return JournalsFolder + QLatin1Char('/') + id + QStringLiteral(".jsonl"); }

QString JournalIdOfFile(const QString& path)
{
    static const QRegularExpression name(QStringLiteral("^journals/([0-9a-f]{64})\\.jsonl$"));
    const QRegularExpressionMatch match = name.match(path);
    return match.hasMatch() ? match.captured(1) : QString();
}

QByteArray WholeLines(const QByteArray& bytes) { return bytes.first(bytes.lastIndexOf('\n') + 1); }

int LineCount(const QByteArray& bytes)
{
    // memchr finds each line end far faster than a test of every byte: a sync counts journals of tens of MiB.
    int lines = 0;
    const char* end = bytes.constData() + bytes.size();
    for (const char* at = bytes.constData(); (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at)
        ++lines;
    return lines;
}

int FirstLineNotKept(const QByteArray& lines, const QByteArray& other)
{
    // Nearly always `other` holds all of `lines`: memcmp says so at the speed of memory.
    const bool whole = lines.size() <= other.size() && std::memcmp(lines.constData(), other.constData(), size_t(lines.size())) == 0;
    const qsizetype common =
        whole ? lines.size() : std::mismatch(lines.begin(), lines.end(), other.begin(), other.end()).first - lines.begin();
    if (common == lines.size() && (lines.isEmpty() || lines.endsWith('\n')))
        return 0;
    return LineCount(lines.first(common)) + 1;
}

QString JournalEngineer(const QByteArray& bytes)
{
    // Members stand in a fixed order, so an arrival that names an engineer holds both texts.
    for (qsizetype end = bytes.size(); end > 0;) {
        const qsizetype start = bytes.lastIndexOf('\n', end - 2) + 1;
        const QByteArrayView line(bytes.constData() + start, end - start);
        end = start;
        if (!line.contains("\"kind\":\"arrival\"") || !line.contains("\"engineer\":"))
            continue;
        const QString engineer = QJsonDocument::fromJson(line.toByteArray()).object().value(QLatin1String("engineer")).toString();
        if (!engineer.isEmpty())
            return engineer;
    }
    return {};
}

ArrivedJournal CheckArrivedJournal(const QString& id, const QByteArray& arrived, const QByteArray& seen)
{
    ArrivedJournal result;
    // A line of the copy seen that did not come back as it was: the server changed what it had sent.
    if ((result.changedAtLine = FirstLineNotKept(seen, arrived)) > 0)
        return result;
    // The lines seen were checked when they came: the chain goes on from the last of them.
    const int seenLines = LineCount(seen);
    QByteArray prev = seen.isEmpty() ? ChainStart : seen.sliced(seen.size() - HashHexLength - 3, HashHexLength);
    int line = seenLines;
    for (qsizetype start = seen.size(); start < arrived.size();) {
        ++line;
        const qsizetype end = arrived.indexOf('\n', start);
        const QByteArray text = end < 0 ? QByteArray() : arrived.sliced(start, end - start);
        if (end < 0 || !CheckLine(text, line, prev).isEmpty()) {
            result.changedAtLine = line;
            return result;
        }
        prev = text.sliced(text.size() - HashHexLength - 2, HashHexLength);
        start = end + 1;
    }
    if (JournalChainId(arrived) != id) { // a file planted under another chain's name
        result.changedAtLine = 1;
        return result;
    }
    result.usable = true;
    result.newLines = line - seenLines;
    result.lines = line;
    return result;
}

namespace {
QString journalOwner(const QString& engineer, const QString& id)
{
    return engineer.isEmpty() ? QStringLiteral("an unnamed engineer (%1)").arg(id.left(8)) : engineer;
}
} // namespace

QString JournalChangedText(const QString& engineer, const QString& id, int line)
{
    return QStringLiteral("The journal of %1 was changed on the server at line %2; ventdesk keeps the copy it had")
        .arg(journalOwner(engineer, id))
        .arg(line);
}

QString OwnJournalChangedText(const QString& engineer, const QString& id, int line)
{
    return QStringLiteral("The journal of %1 was changed on this laptop at line %2; the fleet keeps the copy it has")
        .arg(journalOwner(engineer, id))
        .arg(line);
}
