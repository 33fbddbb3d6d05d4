#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <optional>

// A JSON object read by the letter of the JSON standard and a little stricter, so that
// nothing a careful reader in another language rejects passes here: strings of valid
// UTF-8 without raw control characters, no member named twice in one object, no NaN or
// Infinity, at most MaxJsonDepth levels of nesting. The journal's lines are read so.
constexpr int MaxJsonDepth = 32;

struct StrictJsonObject {
    // The text of the top level's member `key` as it stands in the line, e.g. `12` for
    // "seq":12; empty when there is none.
    QByteArrayView rawMember(QByteArrayView key) const;

    QByteArrayView text;
};

// The object that `text` holds, whole, with nothing but white space around it; none
// when it is not such an object.
std::optional<StrictJsonObject> ReadStrictJsonObject(QByteArrayView text);
