// Visits as the journal's entries tell them, without a journal file or a window: where a
// visit begins and ends, what the controller is known to hold, and what changed outside
// ventdesk between two visits of a unit.
#include "JournalEntries.h"
#include "VisitRecord.h"

#include <QTest>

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
