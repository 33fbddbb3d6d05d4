/*
 * Turns journal lines into a map of the bytes each run spans, the runs that name each unit and the
 * run that last ended a visit. Lines go in file order through add and take, which read a line's
 * head and file it under the key from keyOf: the line's own "run", or else the current stretch, 0
 * at first and then minus the seq of the latest "start" without "run". prepend joins the index of
 * earlier bytes onto one of later bytes. encode and decode carry this state to text and back, and
 * the remaining methods answer from it.
 */
#include "JournalIndex.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

// The digits at `at` as a number, `at` moved past them; nothing without one.
std::optional<qint64> numberAt(QByteArrayView line, qsizetype& at)
{
    const qsizetype start = at;
    // At most 18 digits are read, so the value fits in a qint64 and toLongLong cannot overflow. A
    // sign counts as no digit.
    while (at < line.size() && at - start < 18 && line[at] >= '0' && line[at] <= '9')
        ++at;
    if (at == start)
        return std::nullopt;
    return line.sliced(start, at - start).toLongLong();
}

// Moves `at` past `text` only on a match, so that a caller can try an optional member and go on
// from the same place when it is not there.
bool skip(QByteArrayView line, qsizetype& at, QByteArrayView text)
{
    // sliced() needs a position within the view, so one past the end is held to the end, where no
    // text but an empty one matches.
    if (!line.sliced(std::min(at, line.size())).startsWith(text))
        return false;
    at += text.size();
    return true;
}

// The closing quote of the JSON string whose text begins at `at`; -1 when there is none.
qsizetype stringEnd(QByteArrayView line, qsizetype at)
{
    for (; at < line.size(); ++at) {
        if (line[at] == '\\')
            ++at; // the escaped character
        else if (line[at] == '"')
            return at;
    }
    return -1;
}

bool endsAVisit(QByteArrayView kind) { return kind == "departure" || kind == "end"; }

} // namespace

// Matches the members byte by byte in the order seq, time, kind, run, without a JSON parse, which
// keeps indexing a large journal cheap. A line with another order or with spaces between members
// has no head, so the order in which entries are written must stay in step with this.
std::optional<LineHead> ReadLineHead(QByteArrayView line)
{
    LineHead head;
    qsizetype at = 0;
    if (!skip(line, at, "{\"seq\":"))
        return std::nullopt;
    const std::optional<qint64> seq = numberAt(line, at);
    if (!seq || !skip(line, at, ",\"time\":\""))
        return std::nullopt;
    head.seq = *seq;
    const qsizetype timeEnd = stringEnd(line, at);
    if (timeEnd < 0)
        return std::nullopt;
    at = timeEnd + 1;
    if (!skip(line, at, ",\"kind\":\""))
        return std::nullopt;
    const qsizetype kindEnd = stringEnd(line, at);
    if (kindEnd < 0)
        return std::nullopt;
    head.kind = line.sliced(at, kindEnd - at); // as written, escapes and all
    at = kindEnd + 1;
    // "run" is optional: without it, or without digits after it, head.run stays empty and keyOf
    // falls back on the stretch.
    if (skip(line, at, ",\"run\":"))
        head.run = numberAt(line, at);
    return head;
}

// May start a new stretch, so it is called once for each line, in file order. A "start" with seq
// 40 and no "run" gives key -40, and the lines after it without "run" share that key. Being
// negative, it cannot meet the key of a run, which is read without a sign.
qint64 JournalIndex::keyOf(const LineHead& head)
{
    if (head.run)
        return *head.run;
    if (head.kind == "start") {
        // A new start means the stretch before it has no more lines. When that stretch has no line
        // in this index, it can only lie in earlier bytes, so the cut is noted for prepend to
        // apply.
        if (const auto before = m_runs.find(m_stretch); before != m_runs.end())
            before->second.cutOff = true;
        else if (m_stretch == 0)
            m_cutsStretchBefore = true;
        m_stretch = -head.seq;
    }
    return m_stretch;
}

// `offset` is where the line begins in the file. `line` comes without its line end, which the end
// of the run counts: 120 bytes at offset 1000 end at 1121.
void JournalIndex::take(QByteArrayView line, qint64 offset)
{
    const std::optional<LineHead> head = ReadLineHead(line);
    if (!head)
        return;
    const qint64 key = keyOf(*head);
    const qint64 end = offset + line.size() + 1;
    // The first line of a run fixes `from`, and each later one only moves `to`. Two programs
    // writing at once interleave their lines, so the ranges of their runs can overlap and a range
    // can hold lines of another run.
    const auto [run, added] = m_runs.try_emplace(key, JournalRun{offset, end, false});
    run->second.to = end;
    m_stretches += added && isStretchWithoutRun(key);
    if (endsAVisit(head->kind))
        m_lastEnd = {head->seq, key};
    // Most lines name no unit: only those are parsed whole.
    if (!line.contains("\"unit\":"))
        return;
    const QString unit = QJsonDocument::fromJson(line.toByteArray()).object().value(QLatin1String("unit")).toString();
    // A "unit" inside a nested object passes the search above but is not found at the top level.
    // It gives an empty name here, as does a value that is not a string or a line that does not
    // parse.
    if (unit.isEmpty())
        return;
    QList<qint64>& runs = m_unitRuns[unit];
    if (!runs.contains(key))
        runs << key;
    m_lastNamed[unit] = head->seq;
}

// `offset` is the place of the first byte of `lines` in the file. A last piece without a line end
// is taken as a line too, and an empty line has no head and leaves no trace.
void JournalIndex::add(QByteArrayView lines, qint64 offset)
{
    for (qsizetype start = 0; start < lines.size();) {
        qsizetype end = lines.indexOf('\n', start);
        if (end < 0)
            end = lines.size();
        take(lines.sliced(start, end - start), offset + start);
        start = end + 1;
    }
}

// The result is built in `earlier` and then moved over this index. With `earlier` ending in
// stretch -40, a range [900, 1200) kept here under key 0 extends the range of -40 to 1200.
void JournalIndex::prepend(JournalIndex earlier)
{
    // Lines here without "run" before any start of their own go on the stretch the earlier
    // lines ended in.
    const auto remap = [&earlier](qint64 key) { return key == 0 ? earlier.m_stretch : key; };
    if (m_cutsStretchBefore)
        if (const auto last = earlier.m_runs.find(earlier.m_stretch); last != earlier.m_runs.end())
            last->second.cutOff = true;
    for (const auto& [key, run] : m_runs) {
        const auto [merged, added] = earlier.m_runs.try_emplace(remap(key), run);
        // A run found on both sides keeps its earlier `from`; where it ends and whether it was cut
        // off is known from the later lines.
        if (!added) {
            merged->second.to = run.to;
            merged->second.cutOff = run.cutOff;
        }
    }
    for (auto unit = m_unitRuns.cbegin(); unit != m_unitRuns.cend(); ++unit) {
        QList<qint64>& runs = earlier.m_unitRuns[unit.key()];
        // Key 0 can turn into a key the unit already has from the earlier lines, so the test is
        // made on the key after remapping.
        for (const qint64 key : unit.value())
            if (!runs.contains(remap(key)))
                runs << remap(key);
    }
    for (auto named = m_lastNamed.cbegin(); named != m_lastNamed.cend(); ++named)
        earlier.m_lastNamed[named.key()] = named.value();
    if (m_lastEnd)
        earlier.m_lastEnd = std::pair(m_lastEnd->first, remap(m_lastEnd->second));
    // Comes after the last use of remap, which reads earlier.m_stretch by reference: set sooner,
    // it would send key 0 to the wrong stretch.
    if (m_stretch != 0)
        earlier.m_stretch = m_stretch;
    // Counted anew, since a stretch under key 0 may have merged into an earlier one. The loop
    // stops at the first key that is no stretch, which relies on the zero and negative keys
    // standing first in m_runs.
    earlier.m_stretches = 0;
    for (auto run = earlier.m_runs.begin(); run != earlier.m_runs.end() && isStretchWithoutRun(run->first); ++run)
        ++earlier.m_stretches;
    *this = std::move(earlier);
}

QList<qint64> JournalIndex::runsNaming(const QString& unit) const
{
    QList<qint64> runs = m_unitRuns.value(unit);
    // Ordered by where each run begins in the file. at() needs each key listed for a unit to stand
    // in m_runs, which take, prepend and decode all see to.
    std::sort(runs.begin(), runs.end(), [this](qint64 a, qint64 b) { return m_runs.at(a).from < m_runs.at(b).from; });
    return runs;
}

std::optional<JournalRun> JournalIndex::run(qint64 key) const
{
    const auto found = m_runs.find(key);
    return found == m_runs.end() ? std::nullopt : std::optional(found->second);
}

std::optional<qint64> JournalIndex::runOfLastEnd() const
{
    return m_lastEnd ? std::optional(m_lastEnd->second) : std::nullopt;
}

// Three stretches and one run with a key give 4 - 3 + 1 = 2, so true; three stretches alone give 3
// - 3 + 1 = 1, so false.
bool JournalIndex::severalRuns() const
{
    // The stretches of lines without "run" count as one run.
    return m_runs.size() - m_stretches + (m_stretches > 0 ? 1 : 0) > 1;
}

QStringList JournalIndex::unitNames() const
{
    QList<std::pair<qint64, QString>> named;
    for (auto unit = m_lastNamed.cbegin(); unit != m_lastNamed.cend(); ++unit)
        named.append({unit.value(), unit.key()});
    // The unit named most recently comes first.
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList names;
    for (const auto& [seq, unit] : named)
        names << unit;
    return names;
}

// A line of the encoded index each: "stretch <key now> <cuts the stretch before: 0|1>", then
// "end <seq> <run key>" when a visit ended, "run <key> <from> <to> <cut off: 0|1>" for each
// run, "unit <seq named last> <name, percent-encoded UTF-8> <run key>,<run key>..." for each unit.
QByteArray JournalIndex::encode() const
{
    const auto number = [](qint64 value) { return QByteArray::number(value); };
    QByteArray text = "stretch " + number(m_stretch) + (m_cutsStretchBefore ? " 1\n" : " 0\n");
    if (m_lastEnd)
        text += "end " + number(m_lastEnd->first) + ' ' + number(m_lastEnd->second) + '\n';
    for (const auto& [key, run] : m_runs)
        text += "run " + number(key) + ' ' + number(run.from) + ' ' + number(run.to) + (run.cutOff ? " 1\n" : " 0\n");
    QStringList units = m_unitRuns.keys();
    units.sort(); // the same index gives the same file
    for (const QString& unit : units) {
        QList<QByteArray> keys;
        for (const qint64 key : m_unitRuns.value(unit))
            keys << number(key);
        // Percent-encoding leaves no space or line end in a name, so that both can separate
        // fields: "AHU 3" becomes "AHU%203".
        text += "unit " + number(m_lastNamed.value(unit)) + ' ' + unit.toUtf8().toPercentEncoding() + ' ' + keys.join(',') + '\n';
    }
    return text;
}

namespace {

// Keeps empty fields, so two separators in a row change the number of fields and decode's size
// checks refuse the line. The views point into `line` and last only as long as its bytes.
QList<QByteArrayView> fieldsOf(QByteArrayView line, char separator)
{
    QList<QByteArrayView> fields;
    for (qsizetype start = 0;;) {
        const qsizetype end = line.indexOf(separator, start);
        fields << line.sliced(start, (end < 0 ? line.size() : end) - start);
        if (end < 0)
            return fields;
        start = end + 1;
    }
}

// The digits of `field` as a number in [min, max]; nothing otherwise.
std::optional<qint64> numberIn(QByteArrayView field, qint64 min, qint64 max)
{
    // Refuses the spaces and plus sign that toLongLong would accept. A lone "-" or a 19-digit
    // number too large for a qint64 gets through here and is then caught by `ok`.
    const bool digits = !field.isEmpty() && field.size() <= 19 &&
                        std::all_of(field.begin() + (field.front() == '-' ? 1 : 0), field.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool ok = false;
    const qint64 value = digits ? field.toLongLong(&ok) : 0;
    return ok && value >= min && value <= max ? std::optional(value) : std::nullopt;
}

std::optional<bool> flagOf(QByteArrayView field)
{
    return field == "1" ? std::optional(true) : field == "0" ? std::optional(false) : std::nullopt;
}

} // namespace

// Takes the text whole or not at all: one line out of form, repeated or out of range gives
// nothing. `end` and `lastSeq` bound the offsets and seqs, so that no range reaches past the bytes
// the index is to cover.
std::optional<JournalIndex> JournalIndex::decode(QByteArrayView text, qint64 end, qint64 lastSeq)
{
    // encode ends each line with a line end, so a text without one at its end was cut short.
    if (!text.endsWith('\n'))
        return std::nullopt;
    JournalIndex index;
    std::optional<qint64> stretch;
    for (const QByteArrayView line : fieldsOf(text.chopped(1), '\n')) {
        const QList<QByteArrayView> fields = fieldsOf(line, ' ');
        const QByteArrayView item = fields.value(0);
        if (item == "stretch" && fields.size() == 3 && !stretch) {
            // Zero, or minus the seq of a "start", hence never above 0.
            stretch = numberIn(fields[1], -lastSeq, 0);
            const std::optional<bool> cuts = flagOf(fields[2]);
            if (!stretch || !cuts)
                return std::nullopt;
            index.m_stretch = *stretch;
            index.m_cutsStretchBefore = *cuts;
        } else if (item == "end" && fields.size() == 3 && !index.m_lastEnd) {
            const std::optional<qint64> seq = numberIn(fields[1], 1, lastSeq);
            const std::optional<qint64> key = numberIn(fields[2], -lastSeq, lastSeq);
            if (!seq || !key)
                return std::nullopt;
            index.m_lastEnd = {*seq, *key};
        } else if (item == "run" && fields.size() == 5) {
            const std::optional<qint64> key = numberIn(fields[1], -lastSeq, lastSeq);
            const std::optional<qint64> from = numberIn(fields[2], 0, end - 1);
            const std::optional<qint64> to = numberIn(fields[3], 1, end);
            const std::optional<bool> cutOff = flagOf(fields[4]);
            // A range must hold at least one byte, and a key that stands there already makes
            // try_emplace report false.
            if (!key || !from || !to || *to <= *from || !cutOff || !index.m_runs.try_emplace(*key, JournalRun{*from, *to, *cutOff}).second)
                return std::nullopt;
            // The number of stretches is not in the text; it is counted again from the keys.
            index.m_stretches += isStretchWithoutRun(*key);
        } else if (item == "unit" && fields.size() == 4) {
            const std::optional<qint64> seq = numberIn(fields[1], 1, lastSeq);
            const QByteArray name = QByteArray::fromPercentEncoding(fields[2].toByteArray());
            const QString unit = QString::fromUtf8(name);
            // Bytes that are not valid UTF-8 would be replaced in the conversion, so the name must
            // turn back into the very same bytes.
            if (!seq || unit.isEmpty() || unit.toUtf8() != name || index.m_unitRuns.contains(unit))
                return std::nullopt;
            QList<qint64>& runs = index.m_unitRuns[unit];
            for (const QByteArrayView field : fieldsOf(fields[3], ',')) {
                const std::optional<qint64> key = numberIn(field, -lastSeq, lastSeq);
                if (!key || !index.m_runs.contains(*key) || runs.contains(*key))
                    return std::nullopt;
                runs << *key;
            }
            index.m_lastNamed.insert(unit, *seq);
        } else {
            return std::nullopt;
        }
    }
    // Every run named stands in the index (runs come before the units that name them).
    if (!stretch || (*stretch != 0 && !index.m_runs.contains(*stretch)) ||
        (index.m_lastEnd && !index.m_runs.contains(index.m_lastEnd->second)))
        return std::nullopt;
    return index;
}
