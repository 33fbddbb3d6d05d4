/*
 * Holds an INI file as a list of raw lines, so that what is not edited goes back as it was read,
 * apart from line ends. value() and setValue() both locate a key through find(), which scans from
 * the top; changes stay in memory until save() joins the lines again.
 */
#include "IniFile.h"
#include "FileAccess.h"


namespace {

bool isSectionLine(const QByteArray& line) { return line.startsWith('['); }

QByteArray sectionName(const QByteArray& line)
{
    // "[Main] x" has close = 5 and gives the 4 bytes "Main"; without a closing bracket, -1 takes
    // the rest of the line.
    const int close = line.indexOf(']');
    return line.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool sameName(const QByteArray& a, const QByteArray& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

bool IniFile::load(const QString& path)
{
    m_lines.clear();
    const std::optional<QByteArray> text = ReadRegularFile(path, IniFileMaxSize, LongFile::Refuse);
    if (!text)
        return false;
    for (QByteArray line : text->split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines.append(line);
    }
    // "a\n" splits into "a" and an empty piece, which would otherwise add a blank line at each
    // save.
    if (!m_lines.isEmpty() && m_lines.constLast().isEmpty())
        m_lines.removeLast(); // the final line end
    return true;
}

int IniFile::find(const QByteArray& section, const QByteArray& key, int* insertAt) const
{
    if (insertAt)
        *insertAt = -1;
    bool inSection = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QByteArray line = m_lines[i].trimmed();
        if (isSectionLine(line)) {
            inSection = sameName(sectionName(line), section);
            if (inSection && insertAt)
                *insertAt = i + 1;
            continue;
        }
        const int equals = line.indexOf('=');
        if (!inSection || equals < 0)
            continue;
        // Blank lines and others without '=' do not move this, so a new key lands before the blank
        // lines that end a section.
        if (insertAt)
            *insertAt = i + 1;
        if (sameName(line.left(equals).trimmed(), key))
            return i;
    }
    return -1;
}

QByteArray IniFile::value(const QByteArray& section, const QByteArray& key, const QByteArray& fallback) const
{
    const int i = find(section, key);
    if (i < 0)
        return fallback;
    const QByteArray& line = m_lines[i];
    // Only the first '=' divides the line: "a=b=c" has the value "b=c".
    return line.mid(line.indexOf('=') + 1).trimmed();
}

void IniFile::setValue(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    int insertAt = -1;
    const int i = find(section, key, &insertAt);
    const QByteArray line = key + '=' + value;
    if (i >= 0) {
        m_lines[i] = line;
    } else if (insertAt >= 0) {
        m_lines.insert(insertAt, line);
    } else {
        m_lines.append('[' + section + ']');
        m_lines.append(line);
    }
}

bool IniFile::save(const QString& path, FileMode mode) const
{
    QByteArray text;
    for (const QByteArray& line : m_lines)
        text += line + "\r\n";
    return WriteFileSafely(path, text, mode);
}
