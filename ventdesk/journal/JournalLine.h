#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <span>

// One line of the journal: a compact JSON object whose members stand in a fixed order,
// "seq", "time", "kind", the kind's own members, "prev" and "hash". "hash" is the
// lowercase hex SHA-256 of the line's bytes with its final ,"hash":"<64 hex digits>"}
// replaced by }, and "prev" is the hash of the line before (64 zeros for the first), so
// that any change, removal or insertion of a line breaks the chain after it.

constexpr int HashHexLength = 64;
inline const QByteArray ChainStart(HashHexLength, '0');

// Compact JSON members written in the order they are added, since the hash is taken
// over the bytes as written and readers in any language see the same order.
class JsonMembers {
public:
    JsonMembers& number(const char* key, int64_t value);
    JsonMembers& text(const char* key, const QString& value);
    JsonMembers& flag(const char* key, bool value);
    JsonMembers& numbers(const char* key, std::span<const int32_t> values);
    // `json` must already be a compact JSON value.
    JsonMembers& raw(const char* key, const QByteArray& json);
    // `more`'s members after these.
    JsonMembers& append(const JsonMembers& more);

    bool isEmpty() const { return m_bytes.isEmpty(); }
    const QByteArray& members() const { return m_bytes; } // "a":1,"b":"x"
    QByteArray object() const { return '{' + m_bytes + '}'; }

private:
    QByteArray& key(const char* name);
    QByteArray m_bytes;
};

// `value` as a JSON string: UTF-8, with quotes, backslashes and control characters escaped.
QByteArray JsonString(const QString& value);
// [a,b,c] from compact JSON values.
QByteArray JsonArray(const QList<QByteArray>& values);

// "2026-12-15T12:00:00.000Z"
QByteArray JournalTime(const QDateTime& time);

// The whole line for entry `seq` (without the line end), its hash sealed in.
QByteArray SealLine(int64_t seq, const QDateTime& time, const char* kind, const JsonMembers& members,
                    const QByteArray& prev);

// The hash a line must carry: the SHA-256 of its bytes with the final hash member cut
// out. Empty when the line does not end in a hash member of 64 lowercase hex digits.
QByteArray ExpectedHash(const QByteArray& line);

// Checks one line (without its line end) against the line before it. Empty when it
// holds; otherwise why not: "not JSON", "bad hash", "bad prev", "gap in seq".
QString CheckLine(const QByteArray& line, int64_t expectedSeq, const QByteArray& expectedPrev);

// What a check of a whole journal found.
struct ChainCheck {
    int64_t entries = 0;           // whole lines that verified
    QByteArray lastHash = ChainStart; // the hash of the last of them
    int brokenLine = 0;            // 1-based; 0 when the chain holds
    QString why;                   // what broke it
    bool holds() const { return brokenLine == 0; }
};

// Checks every line of `bytes`: each must end in a line end (a last line without one
// was cut short) and verify against the one before. `before` is what the lines before
// `bytes` gave, for bytes that continue a chain already checked; line numbers count them.
ChainCheck CheckChain(const QByteArray& bytes, const ChainCheck& before = {});

// The lines of `bytes`, each without its line end (a last one without an end included).
QList<QByteArray> SplitLines(const QByteArray& bytes);
