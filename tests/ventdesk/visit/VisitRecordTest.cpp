// Visits as the journal's entries tell them, without a journal file or a window: where a
// visit begins and ends, what the controller is known to hold, and what changed outside
// ventdesk between two visits of a unit.
#include "JournalEntries.h"
#include "VisitRecord.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <tuple>

namespace {

using namespace ParamId;

constexpr int Supply1 = SupplyAirSetpoints[0];

Entries story(const QStringList& kinds)
{
    Entries entries;
    for (const QString& kind : kinds) {
        if (kind == QLatin1String("arrival"))
            entries.arrival(factoryBlock());
        else if (kind == QLatin1String("departure"))
            entries.departure(factoryBlock());
        else
            entries.add(qPrintable(kind));
    }
    return entries;
}

} // namespace

using Ends = QList<std::pair<int, VisitEnd>>; // entries of each visit, and how it ended
Q_DECLARE_METATYPE(Ends)

class VisitRecordTest final : public QObject {
    Q_OBJECT
private slots:
    void visits_beginAndEndWhereTheJournalSays_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<Ends>("visits");
        QTest::newRow("a departure ends it, an end right after belongs to it")
            << QStringList{"start", "arrival", "note", "departure", "end", "start", "arrival"}
            << Ends{{5, VisitEnd::Ended}, {2, VisitEnd::Open}};
        QTest::newRow("an end without a departure")
            << QStringList{"start", "arrival", "end", "arrival"} << Ends{{3, VisitEnd::Ended}, {1, VisitEnd::Open}};
        QTest::newRow("End visit, then more in the same run")
            << QStringList{"start", "arrival", "departure", "note"} << Ends{{3, VisitEnd::Ended}, {1, VisitEnd::Open}};
        QTest::newRow("the next start cuts it off") << QStringList{"start", "arrival", "lost", "start"}
                                                    << Ends{{3, VisitEnd::CutOff}};
        QTest::newRow("runs that met no controller are no visits")
            << QStringList{"start", "lost", "start", "torn", "start"} << Ends{};
    }
    void visits_beginAndEndWhereTheJournalSays()
    {
        QFETCH(QStringList, kinds);
        QFETCH(Ends, visits);
        Ends found;
        for (const VisitRecord& visit : VisitsOfEntries(story(kinds).list))
            found << std::pair(int(visit.entries.size()), visit.end);
        QCOMPARE(found, visits);
    }

    // Two ventdesks at once, one per unit, interleave their entries in one journal: each
    // program's run makes visits of its own, with its own unit and notes.
    void interleavedRuns_makeVisitsOfTheirOwn()
    {
        Entries entries;
        const auto inRun = [](Entries& added, int run) { added.list.last().insert(QStringLiteral("run"), run); };
        inRun(entries.start(), 1);
        inRun(entries.start(), 2);
        inRun(entries.arrival(factoryBlock(), QStringLiteral("AHU-3")), 1);
        inRun(entries.arrival(factoryBlock(), QStringLiteral("AHU-7")), 2);
        inRun(entries.note(QStringLiteral("left's note")), 1);
        inRun(entries.note(QStringLiteral("right's note")), 2);
        const QList<VisitRecord> visits = VisitsOfEntries(entries.list);
        QCOMPARE(visits.size(), 2);
        QCOMPARE(visits[0].unit, QStringLiteral("AHU-3"));
        QCOMPARE(visits[1].unit, QStringLiteral("AHU-7"));
        for (const VisitRecord& visit : visits) {
            QCOMPARE(visit.entries.size(), 3);
            for (const QJsonObject& entry : visit.entries)
                QCOMPARE(entry.value(QLatin1String("run")).toInteger(), visit.run);
        }
        // Each program reports its own open visit, never the other's.
        QCOMPARE(VisitToReport(visits, 1), 0);
        QCOMPARE(VisitToReport(visits, 2), 1);
        QCOMPARE(VisitToReport(visits, 9), -1); // a third, before its first visit: both are open elsewhere
    }

    // A unit's visits read through the journal's index are those of all the lines parsed at
    // once: an older journal without runs, then two ventdesks interleaved, a clock set back,
    // two visits starting at the same time.
    void journalHistory_readsTheVisitsThatAllTheLinesHold()
    {
        Entries entries;
        const auto inRun = [&entries](int run) { entries.list.last().insert(QStringLiteral("run"), run); };
        const auto at = [&entries](int minute) {
            entries.list.last().insert(QStringLiteral("time"), QDateTime(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC)
                                                                   .addSecs(60 * minute).toString(Qt::ISODateWithMs));
        };
        entries.start().arrival(factoryBlock(), QStringLiteral("AHU-1")).departure(factoryBlock()).add("end");
        entries.start(), inRun(5);
        entries.arrival(factoryBlock(), QStringLiteral("AHU-3")), inRun(5);
        entries.start(), inRun(7);
        entries.arrival(factoryBlock(), QStringLiteral("AHU-7")), inRun(7);
        entries.note(QStringLiteral("left")), inRun(5);
        entries.departure(factoryBlock()), inRun(5);
        entries.add("end"), inRun(5);
        entries.arrival(factoryBlock(), QStringLiteral("AHU-3")), inRun(5), at(2); // the clock set back
        entries.note(QStringLiteral("right")), inRun(7);
        entries.start(), inRun(20), at(30);
        entries.arrival(factoryBlock(), QStringLiteral("AHU-9")), inRun(20), at(30);
        entries.start(), inRun(21), at(30);
        entries.arrival(factoryBlock(), QStringLiteral("AHU-4")), inRun(21), at(30); // starts with run 20's visit
        entries.note(QStringLiteral("later")), inRun(20), at(31);
        // Sealed into a journal file as ventdesk writes its lines ("run" first of the members).
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        QByteArray bytes;
        QByteArray prev = ChainStart;
        for (const QJsonObject& entry : entries.list) {
            JsonMembers members;
            if (entry.contains(QLatin1String("run")))
                members.number("run", entry.value(QLatin1String("run")).toInteger());
            for (auto member = entry.begin(); member != entry.end(); ++member)
                if (!QStringList{"seq", "time", "kind", "run"}.contains(member.key()))
                    members.raw(member.key().toLatin1().constData(),
                                QJsonDocument(QJsonArray{member.value()}).toJson(QJsonDocument::Compact).chopped(1).sliced(1));
            const QByteArray line = SealLine(entry.value(QLatin1String("seq")).toInteger(), EntryTime(entry),
                                             entry.value(QLatin1String("kind")).toString().toLatin1().constData(), members, prev);
            prev = line.right(HashHexLength + 2).first(HashHexLength);
            bytes += line + '\n';
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        using Row = std::tuple<QDateTime, qint64, QString, qsizetype, VisitEnd>;
        const auto rows = [](const QList<VisitRecord>& visits, const QString& unit) {
            QList<Row> found;
            for (const VisitRecord& visit : visits)
                if (unit.isNull() || visit.unit == unit)
                    found << Row{visit.start, visit.run, visit.unit, visit.entries.size(), visit.end};
            return found;
        };
        Journal journal(path);
        journal.open();
        QVERIFY(journal.historyComplete());
        QCOMPARE(journal.index().unitNames(), (QStringList{"AHU-4", "AHU-9", "AHU-3", "AHU-7", "AHU-1"}));
        JournalHistory history(journal);
        const QList<VisitRecord> all = VisitsOfEntries(EntriesOfLines(SplitLines(bytes)));
        for (const QString& unit : journal.index().unitNames())
            QVERIFY2(rows(history.visitsFor(unit), unit) == rows(all, unit), qPrintable(unit));
        // A program that has no visit yet reports the one ended last, as among all the visits.
        QVERIFY(journal.append("start"));
        const QList<VisitRecord> withStart = VisitsOfEntries(EntriesOfLines(SplitLines(bytes + journal.lastLine() + '\n')));
        const QList<VisitRecord>& listed = history.visitsFor(QString());
        const qsizetype chosen = VisitToReport(listed, journal.run());
        QVERIFY(chosen >= 0);
        QCOMPARE(rows({listed[chosen]}, {}), rows({withStart[VisitToReport(withStart, journal.run())]}, {}));

        // The index made in two parts, the earlier put in front as the check in the background
        // does, is the index made at once, wherever the parts meet.
        for (qsizetype at = 0; at < bytes.size(); at = bytes.indexOf('\n', at) + 1) {
            JournalIndex whole, earlier, later;
            whole.add(bytes, 0);
            earlier.add(QByteArrayView(bytes).first(at), 0);
            later.add(QByteArrayView(bytes).sliced(at), at);
            later.prepend(std::move(earlier));
            QCOMPARE(later.unitNames(), whole.unitNames());
            QCOMPARE(later.runOfLastEnd(), whole.runOfLastEnd());
            for (const QString& unit : whole.unitNames()) {
                QCOMPARE(later.runsNaming(unit), whole.runsNaming(unit));
                for (const qint64 key : whole.runsNaming(unit)) {
                    QCOMPARE(later.run(key)->from, whole.run(key)->from);
                    QCOMPARE(later.run(key)->to, whole.run(key)->to);
                    QCOMPARE(later.run(key)->cutOff, whole.run(key)->cutOff);
                }
            }
        }
    }

    // What the controller holds as far as the journal knows: a confirmed write, the values
    // it echoed, nothing after a write that got no answer, until a block is read again.
    void knownBlock_followsConfirmedWritesAndEchoes()
    {
        Entries entries;
        entries.start().arrival(factoryBlock({{Supply1, 5000}}), QStringLiteral("AHU-3"));
        entries.send(Supply1, 5000, 5010, true);
        QCOMPARE((*VisitsOfEntries(entries.list).last().known)[Supply1], 5010);

        QJsonArray echo = Entries::blockJson(factoryBlock({{Supply1, 5021}}));
        entries.send(Supply1, 5010, 5020, false, echo);
        QCOMPARE((*VisitsOfEntries(entries.list).last().known)[Supply1], 5021);

        entries.add("send", {{"changes", QJsonArray{QJsonObject{{"id", RealTime}, {"after", 600}}}}, {"confirmed", false}});
        QCOMPARE((*VisitsOfEntries(entries.list).last().known)[Supply1], 5021); // a process-block setting

        entries.send(Supply1, 5021, 5030, false, QJsonValue::Null);
        QVERIFY(!VisitsOfEntries(entries.list).last().known);

        entries.arrival(factoryBlock({{Supply1, 5030}}), QStringLiteral("AHU-3"));
        const VisitRecord visit = VisitsOfEntries(entries.list).last();
        QCOMPARE((*visit.known)[Supply1], 5030);
        QCOMPARE((*visit.arrival)[Supply1], 5000); // the visit's arrival stays the first
        QCOMPARE(visit.unit, QStringLiteral("AHU-3"));
        QCOMPARE(visit.version, QStringLiteral("Ventrova XL Control Center v3.04"));

        // A write journalled ahead, its answer in an entry of its own, whatever its kind.
        entries.add("send", {{"changes", QJsonArray{QJsonObject{{"id", Supply1}, {"after", 5040}}}}});
        QCOMPARE((*VisitsOfEntries(entries.list).last().known)[Supply1], 5030);
        entries.add("answer", {{"confirmed", true}});
        QCOMPARE((*VisitsOfEntries(entries.list).last().known)[Supply1], 5040);
    }

    // ventdesk's own confirmed write is no change made outside, even when no departure was
    // journalled; a visit of another unit in between does not count.
    void sinceVisitBefore_comparesWithTheUnitsLastKnownState()
    {
        Entries entries;
        entries.start().arrival(factoryBlock({{Supply1, 5000}}), QStringLiteral("AHU-3"), 1000);
        entries.send(Supply1, 5000, 5010, true);
        entries.start().arrival(factoryBlock({{Supply1, 7000}}), QStringLiteral("AHU-9"), 50).departure(factoryBlock(), QStringLiteral("AHU-9"), 50);
        entries.start().arrival(factoryBlock({{Supply1, 5010}, {ExhaustAirSetpoints[0], 4000}}), QStringLiteral("AHU-3"), 1200);
        const QList<VisitRecord> visits = VisitsOfEntries(entries.list);
        QCOMPARE(visits.size(), 3);
        QCOMPARE(visits[0].end, VisitEnd::CutOff);
        std::optional<SinceLastVisit> since = SinceVisitBefore(visits, 2);
        QVERIFY(since);
        QCOMPARE(since->changes.size(), size_t(1));
        QCOMPARE(since->changes[0].id, ExhaustAirSetpoints[0]);
        QVERIFY(!since->otherController);
        QCOMPARE(since->departedAt, visits[0].last);

        entries.list.removeLast();
        entries.arrival(factoryBlock({{Supply1, 5010}}), QStringLiteral("AHU-3"), 10);
        since = SinceVisitBefore(VisitsOfEntries(entries.list), 2);
        QVERIFY(since && since->otherController); // fewer power-on hours: another controller
        QVERIFY(!SinceVisitBefore(VisitsOfEntries(entries.list), 0));
    }
};

#include "VisitRecordTest.moc"

QObject* newVisitRecordTest() { return new VisitRecordTest; }
