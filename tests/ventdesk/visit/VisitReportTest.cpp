// The visit report from journal entries alone: what it says of the visit's end, that its
// values are the controller's (never the working values), the failure history apart, and
// the sheet's numbers.
#include "JournalEntries.h"
#include "ValueStore.h"
#include "VisitReport.h"

#include <QTest>

namespace {

using namespace ParamId;

constexpr int Supply1 = SupplyAirSetpoints[0];
constexpr int Supply3 = SupplyAirSetpoints[2];

// A visit: arrival, a confirmed write, a note; with `departed` also the departure.
Entries visitOfAhu3(bool departed)
{
    Entries entries;
    entries.start().arrival(factoryBlock({{Supply1, 5000}, {Supply3, 7000}, {FailureHistory[0], 3}}), QStringLiteral("AHU-3"));
    entries.send(Supply1, 5000, 5010, true).note(QStringLiteral("Filter F7 changed"));
    if (departed)
        entries.departure(factoryBlock({{Supply1, 5010}, {Supply3, 7000}, {FailureHistory[0], 3}}), QStringLiteral("AHU-3"));
    return entries;
}

QString htmlOf(const ReportContent& content) { return QString::fromUtf8(ReportHtml(content)); }

const QDateTime Now(QDate(2026, 12, 15), QTime(13, 0));

} // namespace

class VisitReportTest final : public QObject {
    Q_OBJECT
private slots:
    // Before its end, a visit has no "End" and nothing "at departure".
    void openVisit_saysItHasNotEnded()
    {
        const QList<VisitRecord> visits = VisitsOfEntries(visitOfAhu3(false).list);
        const ReportContent content = GatherReport(visits, VisitToReport(visits), "hash", Now);
        QCOMPARE(content.end, VisitEnd::Open);
        const QString html = htmlOf(content);
        QVERIFY(!html.contains(QStringLiteral("<th>End</th>")));
        QVERIFY(!html.contains(QStringLiteral("departure")));
        QVERIFY(html.contains(QStringLiteral("Not ended when this report was made, 15-12-2026 13:00")));
        QVERIFY(html.contains(QStringLiteral("Settings that differ from the factory values as the controller last confirmed them")));
        QVERIFY(html.contains(QStringLiteral("Filter F7 changed")));

        const QList<VisitRecord> ended = VisitsOfEntries(visitOfAhu3(true).list);
        const QString endedHtml = htmlOf(GatherReport(ended, VisitToReport(ended), "hash", Now));
        QVERIFY(endedHtml.contains(QStringLiteral("<th>End</th><td>%1</td>").arg(ended[0].endTime().toString(QStringLiteral("dd-MM-yyyy HH:mm")))));
        QVERIFY(endedHtml.contains(QStringLiteral("Settings that differ from the factory values at departure")));
    }

    // M02.03 stepped to 9000 and not sent: the report's lists, sheet and graphs keep the
    // 7000 the controller holds, whatever the working values say.
    void values_comeFromTheJournalsBlocks()
    {
        std::fill(std::begin(ParamValues), std::end(ParamValues), 0);
        ParamValues[Supply3] = 9000; // the factory value is 7000: any other is the working value's
        ParamValues[FailureHistory[0]] = 7;
        const QList<VisitRecord> visits = VisitsOfEntries(visitOfAhu3(false).list);
        const ReportContent content = GatherReport(visits, 0, "hash", Now);
        QVERIFY(std::any_of(content.fromFactory.begin(), content.fromFactory.end(),
                            [](const QString& line) { return line.startsWith(QLatin1String("M02.01")) && line.endsWith(QLatin1String("5010 m3/h")); }));
        const QString html = htmlOf(content);
        QVERIFY(!html.contains(QStringLiteral("9000")));
        QVERIFY(html.contains(QStringLiteral(">8000 m3/h</text>"))); // the airflow axis, 7000 within 8000, its unit whole
        QVERIFY(!html.contains(QStringLiteral("<img"))); // the graphs are vectors
        const QByteArray sheet = ReportSheet(content);
        QVERIFY2(sheet.contains("\r\n\"M02-03\",\"Supply air 3\",\"m3/h\",") && sheet.contains(",7000,7000,\r\n"), sheet.constData());
    }

    // Each write's outcome is its answer's, in the write's entry or one of its own.
    void changes_takeTheControllersAnswer()
    {
        Entries entries = visitOfAhu3(false);
        entries.add("send", {{"changes", QJsonArray{QJsonObject{{"id", Supply3}, {"after", 7100}, {"text", "M02.03 …"}}}}});
        QList<VisitRecord> visits = VisitsOfEntries(entries.list);
        QCOMPARE(GatherReport(visits, 0, "hash", Now).changes.last().outcome, QStringLiteral("no answer journalled"));
        entries.add("answer", {{"confirmed", false}, {"echo", Entries::blockJson(factoryBlock())}});
        visits = VisitsOfEntries(entries.list);
        const ReportContent content = GatherReport(visits, 0, "hash", Now);
        QCOMPARE(content.changes.size(), 2);
        QCOMPARE(content.changes[0].outcome, QStringLiteral("confirmed"));
        QCOMPARE(content.changes[1].outcome, QStringLiteral("NOT confirmed"));
    }

    // The failure codes are the controller's record, not settings.
    void failureHistory_isListedApartFromTheSettings()
    {
        const QList<VisitRecord> visits = VisitsOfEntries(visitOfAhu3(true).list);
        const ReportContent content = GatherReport(visits, 0, "hash", Now);
        QCOMPARE(content.failures.size(), 6);
        QVERIFY(content.failures[0].startsWith(QLatin1String("M20.01 Last1 failure: ")));
        QVERIFY(content.failures[0] != QStringLiteral("M20.01 Last1 failure: ") + content.failures[1].section(QLatin1String(": "), 1));
        for (const QString& line : content.fromFactory)
            QVERIFY2(!line.contains(QLatin1String("failure")), qPrintable(line));
        QCOMPARE(content.software, QStringLiteral("3.04"));
        QCOMPARE(content.ioBoard, QStringLiteral("1.12"));
    }

    // UTF-8 with its byte-order mark; numbers as the row writes them, without the unit;
    // choices and times as quoted texts.
    void sheet_holdsNumbersAsNumbers()
    {
        const QList<VisitRecord> visits = VisitsOfEntries(visitOfAhu3(true).list);
        const QByteArray sheet = ReportSheet(GatherReport(visits, 0, "hash", Now));
        QVERIFY(sheet.startsWith("\xEF\xBB\xBF\"Row\",\"Caption\",\"Unit\",\"Factory\",\"Arrival\",\"Departure\",\"Changed at\"\r\n"));
        const QList<QByteArray> rows = sheet.split('\n');
        auto rowOf = [&rows](const char* code) {
            const auto row = std::find_if(rows.begin(), rows.end(), [code](const QByteArray& r) { return r.startsWith(code); });
            return row == rows.end() ? QByteArray() : *row;
        };
        const QByteArray supply = rowOf("\"M02-01\"");
        QVERIFY2(supply.startsWith("\"M02-01\",\"Supply air 1\",\"m3/h\",") && supply.contains(",5000,5010,\"15-12-2026 "), supply.constData());
        const QByteArray comfort = rowOf("\"M10-99\"");
        QVERIFY2(comfort == "\"M10-99\",\"Comfort Temperature\",\"\xC2\xB0" "C\",20.0,20.0,20.0,\r", comfort.constData());
        const QByteArray mode = rowOf("\"M02-10\"");
        QVERIFY2(mode.startsWith("\"M02-10\",\"Flow control mode\",\"\",\""), mode.constData());
    }
};

#include "VisitReportTest.moc"

QObject* newVisitReportTest() { return new VisitReportTest; }
