/*
 * Checks JSON text by recursive descent, building no tree: each step moves one shared position
 * forward or returns false, and a false ends the whole reading. ReadStrictJsonObject runs the full
 * check and wraps the text; rawMember then walks the top level afresh with a Reader of its own.
 * Both the object and the member values are views into the caller's bytes, which must outlive
 * them.
 */
#include "StrictJson.h"

#include <cstdint>
#include <set>
#include <string>

namespace {

class Reader {
public:
    explicit Reader(QByteArrayView text) : m_text(text) {}

    bool wholeObject()
    {
        skipSpace();
        if (!object(1))
            return false;
        skipSpace();
        // Anything left after the closing brace, a second object for instance, makes the text
        // fail.
        return m_at == m_text.size();
    }

    // Where the top level's members' values stand, for rawMember.
    bool findTopLevel(QByteArrayView key, QByteArrayView& value)
    {
        skipSpace();
        if (!take('{'))
            return false;
        skipSpace();
        if (take('}'))
            return false;
        // The search stops at the first match and leaves the rest unread; names given twice and
        // faults further on are found by wholeObject alone.
        for (;;) {
            std::string name;
            skipSpace();
            if (!string(&name))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            const qsizetype start = m_at;
            // The top object is level 1, so its members' values are at level 2, as in object().
            if (!this->value(2))
                return false;
            if (QByteArrayView(name.data(), static_cast<qsizetype>(name.size())) == key) {
                value = m_text.sliced(start, m_at - start);
                return true;
            }
            skipSpace();
            if (!take(','))
                return false;
        }
    }

private:
    bool object(int depth)
    {
        // Only objects and arrays count as levels: 32 nested ones pass and a 33rd fails, while a
        // plain value inside the 32nd still passes. The limit also bounds the recursion.
        if (depth > MaxJsonDepth || !take('{'))
            return false;
        skipSpace();
        if (take('}'))
            return true;
        // One set for each object, so a nested object may reuse a name of the one around it.
        std::set<std::string> names;
        for (;;) {
            std::string name;
            skipSpace();
            if (!string(&name) || !names.insert(std::move(name)).second)
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            skipSpace();
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (take('}'))
                return true;
            // After a comma the loop demands another name, so {"a":1,} fails.
            if (!take(','))
                return false;
        }
    }

    bool array(int depth)
    {
        if (depth > MaxJsonDepth || !take('['))
            return false;
        skipSpace();
        if (take(']'))
            return true;
        for (;;) {
            skipSpace();
            if (!value(depth + 1))
                return false;
            skipSpace();
            if (take(']'))
                return true;
            if (!take(','))
                return false;
        }
    }

    bool value(int depth)
    {
        if (m_at >= m_text.size())
            return false;
        switch (m_text[m_at]) {
        case '{': return object(depth);
        case '[': return array(depth);
        case '"': return string(nullptr);
        case 't': return word("true");
        case 'f': return word("false");
        case 'n': return word("null");
        // A number must begin with a minus or a digit, so NaN, Infinity, a leading plus and stray
        // characters all fail here.
        default: return number();
        }
    }

    bool number()
    {
        take('-');
        // Nothing more is read after a leading 0: in 012 the 12 is left over, and the caller fails
        // on it when it looks for a comma or a closing bracket.
        if (take('0')) {
            // no leading zeros
        } else if (!digits()) {
            return false;
        }
        if (take('.') && !digits())
            return false;
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            if (!digits())
                return false;
        }
        return true;
    }

    bool digits()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9')
            ++m_at;
        return m_at > start;
    }

    bool word(const char* expected)
    {
        const QByteArrayView w(expected);
        // The length is cut to what is left, so a text ending in "tr" compares unequal and is not
        // read past its end.
        if (m_text.sliced(m_at).first(std::min(w.size(), m_text.size() - m_at)) != w)
            return false;
        m_at += w.size();
        return true;
    }

    // A string; its bytes as written (escapes resolved for comparing names) into `out`.
    bool string(std::string* out)
    {
        if (!take('"'))
            return false;
        while (m_at < m_text.size()) {
            const auto byte = static_cast<unsigned char>(m_text[m_at]);
            if (byte == '"') {
                ++m_at;
                return true;
            }
            if (byte < 0x20)
                return false;
            if (byte == '\\') {
                if (!escape(out))
                    return false;
            } else if (!utf8Character(out)) {
                return false;
            }
        }
        return false;
    }

    bool escape(std::string* out)
    {
        // Steps over the backslash, on which the caller left the position.
        ++m_at;
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at++];
        if (c == 'u') {
            uint32_t code = 0;
            if (!hex4(code))
                return false;
            // A surrogate pair is one character; a lone surrogate stands for itself.
            if (code >= 0xD800 && code <= 0xDBFF && m_text.sliced(m_at).startsWith("\\u")) {
                const qsizetype at = m_at;
                m_at += 2;
                uint32_t low = 0;
                // Each half gives ten bits: D83D and DE00 make 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. If the second escape is no low half, the position goes back so that it
                // is read again as a character of its own.
                if (hex4(low) && low >= 0xDC00 && low <= 0xDFFF)
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                else
                    m_at = at;
            }
            if (out)
                appendUtf8(*out, code);
            return true;
        }
        // The two strings run in parallel, the letter after the backslash and the character it
        // means. The search length of 8 keeps the terminating zero from counting as an escape.
        const char* const escaped = "\"\\/bfnrt";
        const char* const meant = "\"\\/\b\f\n\r\t";
        const char* found = std::char_traits<char>::find(escaped, 8, c);
        if (!found)
            return false;
        if (out)
            out->push_back(meant[found - escaped]);
        return true;
    }

    // `code` must be 0 on entry, as the digits are shifted into it: "00e9" gives 0xE9. The
    // position moves only once all four digits are good.
    bool hex4(uint32_t& code)
    {
        if (m_at + 4 > m_text.size())
            return false;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_at + i];
            const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (digit < 0)
                return false;
            code = code * 16 + static_cast<uint32_t>(digit);
        }
        m_at += 4;
        return true;
    }

    static void appendUtf8(std::string& out, uint32_t code)
    {
        // The ranges choose one to four bytes: U+00E9 becomes C3 A9. A lone surrogate from an
        // escape takes the three-byte form, which utf8Character refuses when it stands raw in the
        // text.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    // One character of UTF-8: shortest form, no surrogate, at most U+10FFFF.
    bool utf8Character(std::string* out)
    {
        const auto lead = static_cast<unsigned char>(m_text[m_at]);
        int length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (m_at + length > m_text.size())
            return false;
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(m_text[m_at + i]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // The smallest code that needs each length, indexed by length. C0 AF decodes to 0x2F in
        // two bytes, below 0x80, and is refused as an overlong form.
        constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < shortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (out)
            out->append(m_text.sliced(m_at, length).data(), static_cast<size_t>(length));
        m_at += length;
        return true;
    }

    // Moves only on a match, so callers can try one character after another at the same place.
    bool take(char c)
    {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    void skipSpace()
    {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
};

} // namespace

QByteArrayView StrictJsonObject::rawMember(QByteArrayView key) const
{
    QByteArrayView value;
    // The result can be ignored: `value` is set only when the member is found and stays empty
    // otherwise.
    Reader(text).findTopLevel(key, value);
    return value;
}

std::optional<StrictJsonObject> ReadStrictJsonObject(QByteArrayView text)
{
    if (!Reader(text).wholeObject())
        return std::nullopt;
    return StrictJsonObject{text};
}
