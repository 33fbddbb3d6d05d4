/*
 * Writes journal lines and checks them again, byte for byte. SealLine joins the members, hashes
 * the closed object and puts the hash in as its last member; ExpectedHash undoes that step to
 * compute the hash anew. CheckLine sets one line against the number and hash due to it, and
 * CheckChain runs it over many lines, handing each line's hash on as the next one's "prev".
 * Sealing and checking must keep the same layout of the line's tail, or lines already written no
 * longer verify.
 */
#include "JournalLine.h"

#include "StrictJson.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// With the digits and the closing quote and brace this makes a tail of fixed length, 9 + 64 + 2 =
// 75 bytes, so the hash is found by counting from the line's end.
const QByteArray HashKey = QByteArrayLiteral(",\"hash\":\"");
// ,"hash":"<64 hex digits>"}
constexpr qsizetype HashSuffixLength = 9 + HashHexLength + 2;

bool isLowerHex(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

QByteArray sha256Hex(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

} // namespace

// Hands back the buffer so that the caller appends the value straight after the colon. The name
// goes in unescaped, so it must hold nothing that JSON would escape.
QByteArray& JsonMembers::key(const char* name)
{
    if (!m_bytes.isEmpty())
        m_bytes += ',';
    m_bytes += '"';
    m_bytes += name;
    m_bytes += "\":";
    return m_bytes;
}

JsonMembers& JsonMembers::number(const char* name, int64_t value)
{
    key(name) += QByteArray::number(static_cast<qlonglong>(value));
    return *this;
}

JsonMembers& JsonMembers::text(const char* name, const QString& value)
{
    key(name) += JsonString(value);
    return *this;
}

JsonMembers& JsonMembers::flag(const char* name, bool value)
{
    key(name) += value ? "true" : "false";
    return *this;
}

JsonMembers& JsonMembers::numbers(const char* name, std::span<const int32_t> values)
{
    QByteArray& bytes = key(name);
    bytes += '[';
    for (size_t i = 0; i < values.size(); ++i) {
        if (i != 0)
            bytes += ',';
        bytes += QByteArray::number(values[i]);
    }
    bytes += ']';
    return *this;
}

JsonMembers& JsonMembers::raw(const char* name, const QByteArray& json)
{
    key(name) += json;
    return *this;
}

JsonMembers& JsonMembers::append(const JsonMembers& more)
{
    // The comma is needed only between two filled lists; with either one empty the other stands
    // unchanged.
    if (!more.isEmpty() && !m_bytes.isEmpty())
        m_bytes += ',';
    m_bytes += more.m_bytes;
    return *this;
}

QByteArray JsonString(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        // Unsigned, so that the bytes of non-ASCII characters (0x80 and up) are not taken for
        // negative values below 0x20 and escaped.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20)
                out += "\\u00" + QByteArray::number(byte, 16).rightJustified(2, '0');
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

QByteArray JsonArray(const QList<QByteArray>& values) { return '[' + values.join(',') + ']'; }

QByteArray JournalTime(const QDateTime& time)
{
    // The pattern's Z is plain text, so the time must be turned to UTC first.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toLatin1();
}

QByteArray SealLine(int64_t seq, const QDateTime& time, const char* kind, const JsonMembers& members,
                    const QByteArray& prev)
{
    JsonMembers head;
    head.number("seq", seq).raw("time", '"' + JournalTime(time) + '"').raw("kind", JsonString(QLatin1String(kind)));
    QByteArray body = '{' + head.members();
    if (!members.isEmpty())
        body += ',' + members.members();
    body += ",\"prev\":\"" + prev + "\"}";
    // The hash covers the object closed right after "prev", which ties it to the line before. The
    // brace is then taken off to make room for the hash member.
    const QByteArray hash = sha256Hex(body);
    body.chop(1);
    return body + HashKey + hash + "\"}";
}

QByteArray ExpectedHash(const QByteArray& line)
{
    // At least 76 bytes: the tail and one byte before it. This also keeps the slices below within
    // the line.
    if (line.size() < HashSuffixLength + 1 || !line.endsWith("\"}"))
        return {};
    const qsizetype suffix = line.size() - HashSuffixLength;
    if (QByteArrayView(line).sliced(suffix, HashKey.size()) != HashKey)
        return {};
    if (!isLowerHex(line.sliced(suffix + HashKey.size(), HashHexLength)))
        return {};
    // Restores the bytes that SealLine hashed: everything before the hash member, then the brace.
    QByteArray sealed = line.first(suffix);
    sealed += '}';
    return sha256Hex(sealed);
}

// The first failure is the one told. As "prev" is compared before the number, a line missing from
// the middle shows as "bad prev" in the line after it; a gap is told only where the hashes do link
// up.
QString CheckLine(const QByteArray& line, int64_t expectedSeq, const QByteArray& expectedPrev)
{
    const std::optional<StrictJsonObject> object = ReadStrictJsonObject(line);
    if (!object)
        return QStringLiteral("not JSON");
    // A whole number as written ("1", never "1.0" or "1e0"), compared as it stands.
    const QByteArrayView seq = object->rawMember("seq");
    if (seq.isEmpty() || !std::all_of(seq.begin(), seq.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return QStringLiteral("not JSON");
    const QJsonObject entry = QJsonDocument::fromJson(line).object();
    const QByteArray hash = ExpectedHash(line);
    if (hash.isEmpty() || entry.value(QLatin1String("hash")).toString().toLatin1() != hash)
        return QStringLiteral("bad hash");
    if (entry.value(QLatin1String("prev")).toString().toLatin1() != expectedPrev)
        return QStringLiteral("bad prev");
    if (seq != QByteArray::number(static_cast<qlonglong>(expectedSeq)))
        return QStringLiteral("gap in seq (%1 where %2 was due)").arg(QString::fromLatin1(seq)).arg(expectedSeq);
    return {};
}

ChainCheck CheckChain(const QByteArray& bytes, const ChainCheck& before)
{
    // On a break the count and last hash stay those of the last line that verified.
    ChainCheck check = before;
    qsizetype start = 0;
    int lineNumber = static_cast<int>(before.entries);
    while (start < bytes.size()) {
        ++lineNumber;
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            check.brokenLine = lineNumber;
            check.why = QStringLiteral("not JSON (the last line is cut short)");
            return check;
        }
        const QByteArray line = bytes.sliced(start, end - start);
        const QString why = CheckLine(line, check.entries + 1, check.lastHash);
        if (!why.isEmpty()) {
            check.brokenLine = lineNumber;
            check.why = why;
            return check;
        }
        ++check.entries;
        // The digits end two bytes before the line's end, ahead of the quote and brace; CheckLine
        // has just confirmed that they stand there.
        check.lastHash = line.sliced(line.size() - HashHexLength - 2, HashHexLength);
        start = end + 1;
    }
    return check;
}

QList<QByteArray> SplitLines(const QByteArray& bytes)
{
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        // An empty line between two line ends is kept, but a final line end adds none: "a\n\nb\n"
        // gives "a", "" and "b".
        lines << bytes.sliced(start, end - start);
        start = end + 1;
    }
    return lines;
}
