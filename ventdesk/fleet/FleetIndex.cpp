/*
 * Keeps an SQLite index of journal files, so that entries are found by unit and kind without
 * reading the journals again. open() has to succeed first; updateFolder() then runs update() on
 * the journals, which either adds the new lines through addLines() or starts over through
 * rebuildJournal(). The journals row of a file remembers how far it was read, its last hash and
 * the unit and engineer in force there, so a later run resumes at that byte. The queries hand out
 * entries whose offset and length lead back to the line in the journal.
 */
#include "FleetIndex.h"

#include "FileAccess.h"
#include "FleetJournals.h"
#include "JournalLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

constexpr int SchemaVersion = 1; // a file of another version is made afresh
constexpr qint64 ReadChunk = 8 << 20; // bytes read at a time when lines are added

// Run in this order on an empty database. The key (journal, seq) makes INSERT OR REPLACE overwrite
// an entry met twice instead of doubling it. A change here needs another SchemaVersion, or
// existing files keep their old tables.
const char* const Schema[] = {
    "CREATE TABLE journals (id TEXT PRIMARY KEY, bytes INTEGER NOT NULL, last_hash TEXT NOT NULL,"
    " unit TEXT NOT NULL, engineer TEXT NOT NULL)",
    "CREATE TABLE entries (journal TEXT NOT NULL, seq INTEGER NOT NULL, time TEXT NOT NULL, kind TEXT NOT NULL,"
    " unit TEXT NOT NULL, engineer TEXT NOT NULL, offset INTEGER NOT NULL, length INTEGER NOT NULL,"
    " PRIMARY KEY (journal, seq))",
    "CREATE INDEX entries_by_unit ON entries (unit, kind, time)",
    "CREATE INDEX entries_by_kind ON entries (kind)",
};

// The text of a member that stands early in every line, without parsing the whole line:
// "seq", "time" and "kind" come first, in this order.
QByteArrayView memberText(QByteArrayView line, QByteArrayView key, qsizetype& from)
{
    // A key that is missing gives an empty text and leaves from where it was, so the next key is
    // still searched for from there.
    const qsizetype at = line.indexOf(key, from);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    qsizetype end = start;
    // A number ends at the comma, a string at its closing quote. For {"seq":12,"time" the key is 7
    // bytes long, so start is 7, end stops at 9 and the text is 12.
    while (end < line.size() && line[end] != '"' && line[end] != ',')
        ++end;
    from = end;
    return line.sliced(start, end - start);
}

// What the chain has named so far, carried from one line to the next.
struct ChainState {
    QString unit;
    QString engineer;
};

struct ParsedLine {
    qint64 seq = 0;
    QString time;
    QString kind;
};

// Updates state before the caller stores the entry, so a line that names a unit is itself filed
// under that unit. False, with state untouched, when the line does not give a number for seq.
bool parseLine(QByteArrayView line, ChainState& state, ParsedLine& parsed)
{
    qsizetype from = 0;
    bool ok = false;
    parsed.seq = memberText(line, "{\"seq\":", from).toLongLong(&ok);
    if (!ok)
        return false;
    parsed.time = QString::fromLatin1(memberText(line, ",\"time\":\"", from));
    parsed.kind = QString::fromLatin1(memberText(line, ",\"kind\":\"", from));
    // The engineer is kept across a start, but the unit is not: later entries have none until a
    // line names one.
    if (parsed.kind == QLatin1String("start"))
        state.unit.clear();
    // Only the entries that name a unit or an engineer are parsed whole.
    const bool namesUnit = line.contains("\"unit\":");
    if (namesUnit || line.contains("\"engineer\":") || parsed.kind == QLatin1String("arrival")) {
        const QJsonObject entry = QJsonDocument::fromJson(line.toByteArray()).object();
        // An arrival without a unit member yields an empty string here, so it clears the previous
        // unit rather than inheriting it.
        if (namesUnit || parsed.kind == QLatin1String("arrival"))
            state.unit = entry.value(QLatin1String("unit")).toString();
        if (entry.contains(QLatin1String("engineer")))
            state.engineer = entry.value(QLatin1String("engineer")).toString();
    }
    return true;
}

IndexedEntry entryFrom(const QSqlQuery& query)
{
    // Positions 0 to 7 follow EntryColumns; that list, this one and the bind order in addLines()
    // must change together.
    return {query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toString(), query.value(3).toString(),
            query.value(4).toString(), query.value(5).toString(), query.value(6).toLongLong(), query.value(7).toInt()};
}

// SQL's NULL for a null QString: the columns want text, empty or not.
QString text(const QString& value) { return value.isNull() ? QStringLiteral("") : value; }

const char EntryColumns[] = "journal, seq, time, kind, unit, engineer, offset, length";

} // namespace

// Qt keeps connections in a global table by name, so the object's address goes into the name to
// hold two live indexes apart.
FleetIndex::FleetIndex(QString path)
    : m_path(std::move(path)), m_connection(QStringLiteral("fleet index %1").arg(quintptr(this)))
{
}

FleetIndex::~FleetIndex()
{
    // The handle is a temporary that is gone after this statement, as removeDatabase() wants no
    // copy left in use. The false keeps Qt from opening a closed database just to close it.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

QString FleetIndex::open()
{
    // A repeated open() takes the existing connection, since adding one under the same name would
    // replace it.
    QSqlDatabase db = QSqlDatabase::contains(m_connection) ? QSqlDatabase::database(m_connection, false)
                                                           : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid())
        return QStringLiteral("Qt's SQLite driver is missing: %1").arg(db.lastError().text());
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // The first pass tries the file as it stands. If that is of no use the file is deleted and the
    // second pass starts from nothing; when this fails too, the error is returned.
    for (int attempt = 0; attempt < 2; ++attempt) {
        db.setDatabaseName(m_path);
        if (db.open()) {
            QSqlQuery query(db);
            // WAL: a window reads while the sync thread writes.
            query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            // SQLite reports 0 for a file whose version was never set; -1 marks a query that
            // failed, as on a file that is not a database.
            const int version = query.exec(QStringLiteral("PRAGMA user_version")) && query.next() ? query.value(0).toInt() : -1;
            if (version == SchemaVersion)
                return {};
            // A new file is given the tables; anything else (another version, not a
            // database at all) is of no use and made afresh from the journals.
            bool made = version == 0 && db.tables().isEmpty();
            for (const char* statement : Schema)
                made = made && query.exec(QLatin1String(statement));
            // The version is set last, so a file whose tables were only partly made still reads 0
            // while holding tables, and is not mistaken for a finished one.
            if (made && query.exec(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion)))
                return {};
        }
        db.close();
        QFile::remove(m_path);
        // These two belong to the deleted database; SQLite could otherwise try to apply a leftover
        // -wal to the new file.
        QFile::remove(m_path + QStringLiteral("-wal"));
        QFile::remove(m_path + QStringLiteral("-shm"));
    }
    return QStringLiteral("Cannot make the fleet's index %1: %2").arg(QDir::toNativeSeparators(m_path), db.lastError().text());
}

// Brings one journal up to date and returns the error text, empty when there is none. A journal
// without a row yet is indexed from its first byte.
QString FleetIndex::update(const QString& id, const QString& path)
{
    QSqlQuery known(QSqlDatabase::database(m_connection));
    known.prepare(QStringLiteral("SELECT bytes, last_hash FROM journals WHERE id = ?"));
    known.addBindValue(id);
    if (!known.exec())
        return known.lastError().text();
    if (!known.next())
        return rebuildJournal(id, path);
    const qint64 bytes = known.value(0).toLongLong();
    const QByteArray lastHash = known.value(1).toByteArray();
    // Still the file indexed when its last indexed line ends as it did.
    QFile file;
    // A file shorter than what was indexed has been cut or replaced, so the stored offsets no
    // longer fit it.
    if (!OpenRegularFile(file, path) || file.size() < bytes)
        return rebuildJournal(id, path);
    // The hash is the last member of a line, followed by a quote, a brace and the newline. The
    // comparison therefore reads the last lastHash.size() + 3 of the indexed bytes, and does not
    // go through the earlier lines again.
    const QByteArray ending = lastHash + "\"}\n";
    if (bytes > 0 && (!file.seek(bytes - ending.size()) || file.read(ending.size()) != ending))
        return rebuildJournal(id, path);
    // An equal size means nothing was added; otherwise reading goes on at the first byte not yet
    // indexed.
    return file.size() == bytes ? QString() : addLines(id, path, bytes);
}

QString FleetIndex::rebuildJournal(const QString& id, const QString& path)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    for (const char* statement : {"DELETE FROM entries WHERE journal = ?", "DELETE FROM journals WHERE id = ?"}) {
        query.prepare(QLatin1String(statement));
        query.addBindValue(id);
        if (!query.exec())
            return query.lastError().text();
    }
    // addLines() takes its starting state from this row and finally updates it, so the row has to
    // exist before the call.
    query.prepare(QStringLiteral("INSERT INTO journals (id, bytes, last_hash, unit, engineer) VALUES (?, 0, '', '', '')"));
    query.addBindValue(id);
    if (!query.exec())
        return query.lastError().text();
    // Without a file the row stays at 0 bytes, which journalCount() leaves out.
    return QFile::exists(path) ? addLines(id, path, 0) : QString();
}

QString FleetIndex::addLines(const QString& id, const QString& path, qint64 from)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery state(db);
    state.prepare(QStringLiteral("SELECT unit, engineer, last_hash FROM journals WHERE id = ?"));
    state.addBindValue(id);
    if (!state.exec() || !state.next())
        return state.lastError().text();
    // The unit and engineer in force where the last run ended apply to the first new line, which
    // may name neither.
    ChainState chain{state.value(0).toString(), state.value(1).toString()};
    QByteArray lastHash = state.value(2).toByteArray();
    state.finish();

    QFile file;
    if (!OpenRegularFile(file, path) || !file.seek(from))
        return QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(path));
    // One transaction spans the entries and the journals row, so after a failure the stored byte
    // count still agrees with the stored entries. It also spares SQLite a commit for every line.
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT OR REPLACE INTO entries (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(QLatin1String(EntryColumns)));
    qint64 offset = from;
    for (QByteArray chunk; !(chunk = file.read(ReadChunk)).isEmpty();) {
        const QByteArray whole = WholeLines(chunk);
        if (whole.isEmpty())
            break; // a line being written: the next update takes it
        // Goes back to the end of the last whole line, so that a line cut by the chunk is read
        // again in full. If 8388000 of 8388608 bytes are whole lines, the next read starts 608
        // bytes earlier than the file position.
        file.seek(offset + whole.size());
        for (qsizetype start = 0; start < whole.size();) {
            const qsizetype end = whole.indexOf('\n', start);
            const QByteArrayView line(whole.constData() + start, end - start);
            ParsedLine parsed;
            // The size test keeps the hash slice below within the line: it takes the HashHexLength
            // characters before the closing quote and brace.
            if (line.size() > HashHexLength + 2 && parseLine(line, chain, parsed)) {
                insert.addBindValue(id);
                insert.addBindValue(parsed.seq);
                insert.addBindValue(text(parsed.time));
                insert.addBindValue(text(parsed.kind));
                insert.addBindValue(text(chain.unit));
                insert.addBindValue(text(chain.engineer));
                // A position in the file, not in the chunk: with offset 5000 and start 120 the
                // entry is at 5120. The length stored next leaves out the newline, which
                // visitSpansOfUnit() adds back.
                insert.addBindValue(offset + start);
                insert.addBindValue(int(line.size()));
                if (!insert.exec()) {
                    db.rollback();
                    return insert.lastError().text();
                }
                lastHash = line.sliced(line.size() - HashHexLength - 2, HashHexLength).toByteArray();
            }
            start = end + 1;
        }
        // Counts whole lines only, so the saved byte count falls on the start of a line, where the
        // next run goes on.
        offset += whole.size();
    }
    QSqlQuery save(db);
    save.prepare(QStringLiteral("UPDATE journals SET bytes = ?, last_hash = ?, unit = ?, engineer = ? WHERE id = ?"));
    for (const QVariant& value : {QVariant(offset), QVariant(QString::fromLatin1(lastHash)), QVariant(text(chain.unit)), QVariant(text(chain.engineer)), QVariant(id)})
        save.addBindValue(value);
    if (!save.exec() || !db.commit()) {
        db.rollback();
        return save.lastError().text();
    }
    return {};
}

// Stops at the first journal with a problem; rows of vanished journals are removed only after all
// those present went through.
QString FleetIndex::updateFolder(const QString& folder)
{
    QStringList present;
    const QDir journals(folder + QLatin1Char('/') + JournalsFolder);
    for (const QString& name : journals.entryList({QStringLiteral("*.jsonl")}, QDir::Files)) {
        const QString id = JournalIdOfFile(JournalsFolder + QLatin1Char('/') + name);
        if (id.isEmpty())
            continue;
        present << id;
        if (QString problem = update(id, journals.filePath(name)); !problem.isEmpty())
            return problem;
    }
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.exec(QStringLiteral("SELECT id FROM journals"));
    // The ids are collected before anything is deleted, so the SELECT is not walking a table that
    // changes under it.
    QStringList gone;
    while (query.next())
        if (!present.contains(query.value(0).toString()))
            gone << query.value(0).toString();
    for (const QString& id : gone)
        for (const char* statement : {"DELETE FROM entries WHERE journal = ?", "DELETE FROM journals WHERE id = ?"}) {
            query.prepare(QLatin1String(statement));
            query.addBindValue(id);
            query.exec();
        }
    return {};
}

// Without kinds, entries of every kind are returned. Journal and seq settle equal times, so the
// order is the same on each call. A failed query gives an empty list, just like no match.
QList<IndexedEntry> FleetIndex::entriesOfUnit(const QString& unit, const QStringList& kinds) const
{
    QString sql = QStringLiteral("SELECT %1 FROM entries WHERE unit = ?").arg(QLatin1String(EntryColumns));
    // One placeholder for each kind: two kinds give kind IN (?,?). They are bound after the unit,
    // in the order the placeholders stand.
    if (!kinds.isEmpty())
        sql += QStringLiteral(" AND kind IN (%1)").arg(QStringList(kinds.size(), QStringLiteral("?")).join(QLatin1Char(',')));
    sql += QStringLiteral(" ORDER BY time, journal, seq");
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(sql);
    query.addBindValue(unit);
    for (const QString& kind : kinds)
        query.addBindValue(kind);
    QList<IndexedEntry> entries;
    if (query.exec())
        while (query.next())
            entries.append(entryFrom(query));
    return entries;
}

std::optional<IndexedEntry> FleetIndex::latestOfUnit(const QString& unit, const QString& kind) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // Among entries of the same time the first journal id in sort order wins, and within it the
    // highest seq.
    query.prepare(QStringLiteral("SELECT %1 FROM entries WHERE unit = ? AND kind = ? ORDER BY time DESC, journal, seq DESC LIMIT 1")
                      .arg(QLatin1String(EntryColumns)));
    query.addBindValue(unit);
    query.addBindValue(kind);
    if (query.exec() && query.next())
        return entryFrom(query);
    return std::nullopt;
}

// For each entry that stands for the unit, looks up the nearest boundary before and after it in
// the same journal and returns the stretch between as byte offsets. The spans follow the time of
// the entry that first gave them.
QList<JournalSpan> FleetIndex::visitSpansOfUnit(const QString& unit, const QString& except) const
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery named(db), before(db), after(db);
    named.prepare(QStringLiteral("SELECT journal, seq, offset FROM entries WHERE unit = ? AND journal <> ?"
                                 " AND kind IN ('arrival', 'departure', 'end', 'unit') ORDER BY time"));
    named.addBindValue(unit);
    named.addBindValue(except);
    // The boundaries a visit cannot cross: a start of the program, the end of a visit.
    before.prepare(QStringLiteral("SELECT offset FROM entries WHERE journal = ? AND seq < ? AND kind IN ('start', 'end')"
                                  " ORDER BY seq DESC LIMIT 1"));
    after.prepare(QStringLiteral("SELECT offset, length, kind FROM entries WHERE journal = ? AND seq > ? AND kind IN ('start', 'end')"
                                 " ORDER BY seq LIMIT 1"));
    QList<JournalSpan> spans;
    if (!named.exec())
        return spans;
    while (named.next()) {
        const QString journal = named.value(0).toString();
        const qint64 seq = named.value(1).toLongLong();
        // from starts as the entry's own offset and moves back only when an earlier boundary is
        // found.
        JournalSpan span{journal, named.value(2).toLongLong(), 0};
        before.addBindValue(journal);
        before.addBindValue(seq);
        if (before.exec() && before.next())
            span.from = before.value(0).toLongLong();
        after.addBindValue(journal);
        after.addBindValue(seq);
        if (!after.exec())
            continue;
        // The 1 covers the newline: a line at offset 900 with length 120 gives 1021, the first
        // byte after it.
        if (after.next()) // an "end" belongs to the visit; the next start does not, but shows it was cut off
            span.to = after.value(0).toLongLong() + after.value(1).toLongLong() + 1;
        else
            span.to = -1; // to the end of the file
        // Both queries are prepared once and run again for the next entry, so their results are
        // released first.
        before.finish();
        after.finish();
        // The arrival and the departure of one visit lead back to the same boundary; the same
        // journal and from mark a span already in the list.
        const bool known = std::any_of(spans.begin(), spans.end(), [&span](const JournalSpan& other) {
            return other.journal == span.journal && other.from == span.from;
        });
        if (!known)
            spans.append(span);
    }
    return spans;
}

QStringList FleetIndex::unitNames() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    QStringList names;
    // Grouping lists a unit once however many entries it has, and its latest entry decides its
    // place, newest first.
    if (query.exec(QStringLiteral("SELECT unit FROM entries WHERE unit <> '' GROUP BY unit ORDER BY MAX(time) DESC")))
        while (query.next())
            names << query.value(0).toString();
    return names;
}

int FleetIndex::journalCount() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    // A row with 0 bytes is a journal of which no whole line has been indexed yet.
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM journals WHERE bytes > 0")) && query.next() ? query.value(0).toInt() : 0;
}

int FleetIndex::entryCount(const QString& kind) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM entries WHERE kind = ?"));
    query.addBindValue(kind);
    // A query that fails counts as 0, as in journalCount().
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}
