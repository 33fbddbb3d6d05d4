// The index kept beside the journal: a start takes the history of a large journal from it
// without reading the earlier lines, refuses one it cannot use, and has the check of those
// lines replace one that parses but lies.
#include "FileAccess.h"
#include "Journal.h"
#include "JournalLine.h"
#include "TestFiles.h"
#include "VisitJournal.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace {

const QDateTime Begun = QDateTime::fromString(QStringLiteral("2026-12-15T10:40:00.000Z"), Qt::ISODateWithMs);
const QString Unit = QStringLiteral("AHU-3");

// More than a start indexes at once: a visit to the unit, whose departure leaves the
// controller as ParamValues holds it now, then a run of long notes. A run of the program
// then opens it, reads its history and closes, leaving its tail and index.
void writeLargeJournal(const QString& path)
{
    QByteArray bytes;
    QByteArray prev = ChainStart;
    int64_t seq = 0;
    int64_t run = 1;
    std::array<int32_t, 200> block{};
    std::copy(ParamValues, ParamValues + block.size(), block.begin());
    const auto add = [&](const char* kind, const JsonMembers& members) {
        ++seq;
        const QByteArray line = SealLine(seq, Begun.addSecs(seq), kind, JsonMembers().number("run", run).append(members), prev);
        prev = line.right(HashHexLength + 2).first(HashHexLength);
        bytes += line + '\n';
    };
    add("start", JsonMembers().text("version", QStringLiteral("3.04")));
    add("arrival", JsonMembers().numbers("block", block).number("powerOnHours", 1000).text("unit", Unit));
    add("departure", JsonMembers().numbers("block", block).number("powerOnHours", 1000).text("unit", Unit));
    add("end", JsonMembers().text("unit", Unit));
    run = seq + 1;
    add("start", JsonMembers().text("version", QStringLiteral("3.04")));
    while (bytes.size() < 3 * (1 << 20) / 2)
        add("note", JsonMembers().text("text", QString(400, QLatin1Char('n'))));
    writeAll(path, bytes);
    VisitJournal lastRun(path);
    lastRun.open(QStringLiteral("test"));
    lastRun.waitForHistory();
}

// The index of the lines a start of the journal at `path` leaves to the check, made by
// checking them: what a saved index must equal.
JournalIndex checkedIndex(const QString& path, const Journal::Unchecked& unchecked)
{
    QFile file;
    JournalIndex index;
    if (!OpenRegularFile(file, path) || !CheckChainOfFile(file, unchecked.end, nullptr, &index).holds())
        qWarning("the journal does not verify");
    return index;
}

// The saved index for the lines a start of the journal at `path` leaves unchecked, as a
// start reads it; nothing when it cannot be used.
std::optional<JournalIndex> savedIndex(const QString& path)
{
    Journal journal(path);
    journal.open();
    QFile file;
    if (journal.historyComplete() || !OpenRegularFile(file, path))
        return std::nullopt;
    std::optional<JournalIndex> saved = ReadSavedIndex(file, path, journal.unchecked());
    if (saved && *saved != checkedIndex(path, journal.unchecked()))
        qWarning("the saved index differs from the one its lines make");
    return saved;
}

QByteArray indexFile(const QTemporaryDir& folder) { return readAll(folder.filePath(QStringLiteral("journal.index"))); }

// The first line of the index file that begins with `item`.
QList<QByteArray> itemOf(const QByteArray& index, const QByteArray& item)
{
    for (const QByteArray& line : index.split('\n'))
        if (line.startsWith(item + ' '))
            return line.split(' ');
    return {};
}

QByteArray replaced(QByteArray index, const QList<QByteArray>& from, const QList<QByteArray>& to)
{
    return index.replace('\n' + from.join(' ') + '\n', '\n' + to.join(' ') + '\n');
}

enum class Spoil { Garbage, Torn, OtherVersion, StaleHash, RangeBeyondEnd, RangeReversed, UnknownRun, RunTwice, ReachesFurther, HidesUnit, MovesRun };

// The index file as `spoil` leaves it.
QByteArray spoiled(const QByteArray& index, Spoil spoil)
{
    const QList<QByteArray> head = index.first(index.indexOf('\n')).split(' ');
    const QList<QByteArray> run = itemOf(index, "run");
    const QList<QByteArray> unit = itemOf(index, "unit");
    QList<QByteArray> changed = spoil == Spoil::StaleHash ? head : spoil == Spoil::UnknownRun || spoil == Spoil::HidesUnit ? unit : run;
    switch (spoil) {
    case Spoil::Garbage:
        return QByteArray("\0\x01\xff not an index\n", 18);
    case Spoil::Torn:
        return index.first(index.size() * 2 / 3);
    case Spoil::OtherVersion:
        return QByteArray(index).replace("journal index 1 ", "journal index 2 ");
    case Spoil::StaleHash:
        changed[7] = QByteArray(HashHexLength, 'a');
        return QByteArray(index).replace(head.join(' ') + '\n', changed.join(' ') + '\n');
    case Spoil::RangeBeyondEnd:
        changed[3] = QByteArray::number(head[5].toLongLong() + 1000);
        break;
    case Spoil::RangeReversed:
        std::swap(changed[2], changed[3]);
        break;
    case Spoil::UnknownRun:
        changed[3] += ",2"; // an arrival's seq: no run's key
        break;
    case Spoil::RunTwice:
        return QByteArray(index).replace(run.join(' ') + '\n', run.join(' ') + '\n' + run.join(' ') + '\n');
    case Spoil::HidesUnit:
        return QByteArray(index).replace(unit.join(' ') + '\n', "");
    case Spoil::MovesRun:
        changed[2] = QByteArray::number(changed[3].toLongLong() - 1); // its last line end alone
        break;
    case Spoil::ReachesFurther:
        return index;
    }
    return replaced(index, spoil == Spoil::UnknownRun ? unit : run, changed);
}

} // namespace

class SavedIndexTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        std::fill(ParamValues, ParamValues + ParamIdCount, 0);
        ParamValues[2] = 40;
        ControlBlockKnown = 0;
    }

    // The index a run left stands for the lines before the tail, as checking them indexes
    // them, whether it ends at the tail or, left by a run before the last, before it (the
    // lines between are read).
    void savedIndex_standsForTheEarlierLines_data()
    {
        QTest::addColumn<bool>("fromRunBefore");
        QTest::newRow("left by the last run") << false;
        QTest::newRow("left by the run before") << true;
    }
    void savedIndex_standsForTheEarlierLines()
    {
        QFETCH(bool, fromRunBefore);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        writeLargeJournal(path);
        const QByteArray before = indexFile(folder);
        QVERIFY(before.startsWith("ventdesk journal index 1 "));
#ifdef Q_OS_UNIX
        QVERIFY(isPrivate(folder.filePath(QStringLiteral("journal.index"))));
#endif
        {
            VisitJournal later(path);
            later.open(QStringLiteral("test"));
            later.setUnit(QStringLiteral("AHU-4"));
            later.addNote(QStringLiteral("later"));
            later.waitForHistory();
        }
        QVERIFY(indexFile(folder) != before);
        if (fromRunBefore)
            writeAll(folder.filePath(QStringLiteral("journal.index")), before);
        const std::optional<JournalIndex> saved = savedIndex(path);
        QVERIFY(saved);
        QCOMPARE(saved->unitNames(), (QStringList{QStringLiteral("AHU-4"), Unit}));
    }

    // Until the check of the earlier lines ends, the saved index stands for them: the
    // history and "Since the last visit" come from it at once. Where it told them other
    // than they are, the check's index replaces it, the readers read again, and the file
    // is written again.
    void savedIndex_isTakenAtOnce_andOneThatLiesIsReplaced_data()
    {
        QTest::addColumn<int>("spoil"); // -1: as the last run left it
        // Whether "Since the last visit" was found, at each of its changes once the history stood.
        QTest::addColumn<QList<bool>>("sinceFound");
        QTest::newRow("as left") << -1 << QList<bool>{true};
        QTest::newRow("hides the unit") << int(Spoil::HidesUnit) << QList<bool>{false, true};
        QTest::newRow("moves the unit's run") << int(Spoil::MovesRun) << QList<bool>{false, true};
    }
    void savedIndex_isTakenAtOnce_andOneThatLiesIsReplaced()
    {
        QFETCH(int, spoil);
        QFETCH(QList<bool>, sinceFound);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        writeLargeJournal(path);
        const QByteArray honest = indexFile(folder);
        if (spoil >= 0)
            writeAll(folder.filePath(QStringLiteral("journal.index")), spoiled(honest, Spoil(spoil)));

        VisitJournal visit(path);
        QList<bool> found;
        connect(&visit, &VisitJournal::sinceLastVisitChanged, this, [&] {
            if (visit.historyComplete())
                found << visit.sinceLastVisit().has_value();
        });
        visit.open(QStringLiteral("test"));
        QVERIFY(!visit.historyComplete());
        ParamValues[2] = 47; // changed at the controller since the departure
        ControlBlockKnown = 1;
        visit.setUnit(Unit);
        visit.controlBlockRead();
        QTRY_VERIFY(visit.sinceLastVisit());
        visit.waitForHistory();
        QCOMPARE(found, sinceFound);
        QCOMPARE(visit.sinceLastVisit()->changes.size(), size_t(1));
        QCOMPARE(visit.unitNames(), QStringList{Unit});
        QCOMPARE(indexFile(folder), honest);
    }

    // An index that cannot be used is not read: the history comes from the check of the
    // lines, which writes the index again.
    void savedIndexThatCannotBeUsed_isIgnored_data()
    {
        QTest::addColumn<int>("spoil");
        QTest::newRow("garbage") << int(Spoil::Garbage);
        QTest::newRow("cut short") << int(Spoil::Torn);
        QTest::newRow("another version") << int(Spoil::OtherVersion);
        QTest::newRow("its last line's hash no longer there") << int(Spoil::StaleHash);
        QTest::newRow("a run beyond its end") << int(Spoil::RangeBeyondEnd);
        QTest::newRow("a run's range reversed") << int(Spoil::RangeReversed);
        QTest::newRow("a unit naming a run not there") << int(Spoil::UnknownRun);
        QTest::newRow("a run twice") << int(Spoil::RunTwice);
        QTest::newRow("reaching further than the journal, cut back") << int(Spoil::ReachesFurther);
    }
    void savedIndexThatCannotBeUsed_isIgnored()
    {
        QFETCH(int, spoil);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        const QString indexPath = folder.filePath(QStringLiteral("journal.index"));
        writeLargeJournal(path);
        if (Spoil(spoil) == Spoil::ReachesFurther) {
            // Another ventdesk went further; then the journal was put back as it stood before.
            const QByteArray journal = readAll(path);
            const QByteArray tail = readAll(folder.filePath(QStringLiteral("journal.tail")));
            {
                VisitJournal further(path);
                further.open(QStringLiteral("test"));
                further.waitForHistory();
            }
            writeAll(path, journal);
            writeAll(folder.filePath(QStringLiteral("journal.tail")), tail);
        } else {
            writeAll(indexPath, spoiled(indexFile(folder), Spoil(spoil)));
        }
        const QByteArray spoiledIndex = readAll(indexPath);
        QVERIFY(!savedIndex(path));

        VisitJournal visit(path);
        QSignalSpy read(&visit, &VisitJournal::historyRead);
        visit.open(QStringLiteral("test"));
        QVERIFY(read.wait());
        QCOMPARE(read.size(), 1);
        QVERIFY(visit.historyComplete());
        QCOMPARE(visit.unitNames(), QStringList{Unit});
        QVERIFY(readAll(indexPath) != spoiledIndex);
        QVERIFY(savedIndex(path));
    }

    // Two ventdesks at once, each taking in the other's lines, each keeping the index as it
    // closes: the next start can use it, whichever closed last, and after lines that other
    // processes appended beyond it.
    void twoInstances_leaveAnIndexTheNextStartUses()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        writeLargeJournal(path);
        for (const bool firstClosesFirst : {true, false}) {
            auto first = std::make_unique<VisitJournal>(path);
            auto second = std::make_unique<VisitJournal>(path);
            first->open(QStringLiteral("test"));
            second->open(QStringLiteral("test"));
            first->waitForHistory();
            second->waitForHistory();
            first->setUnit(QStringLiteral("AHU-5"));
            second->setUnit(QStringLiteral("AHU-6"));
            first->addNote(QStringLiteral("first"));
            (firstClosesFirst ? first : second).reset();
            (firstClosesFirst ? second : first)->addNote(QStringLiteral("after"));
            first.reset();
            second.reset();
            const std::optional<JournalIndex> saved = savedIndex(path);
            QVERIFY(saved);
            QVERIFY(saved->unitNames().contains(QStringLiteral("AHU-5")) && saved->unitNames().contains(QStringLiteral("AHU-6")));
        }
        QProcess writers[2];
        for (QProcess& writer : writers)
            writer.start(QStringLiteral(JOURNAL_APPENDER), {path, QStringLiteral("50"), QStringLiteral("note")});
        for (QProcess& writer : writers) {
            QVERIFY(writer.waitForFinished(60000));
            QCOMPARE(writer.exitCode(), 0);
        }
        QVERIFY(savedIndex(path));
    }
};

QTEST_GUILESS_MAIN(SavedIndexTest)
#include "SavedIndexTest.moc"
