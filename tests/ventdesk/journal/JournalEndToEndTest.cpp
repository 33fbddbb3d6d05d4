// The visit journal as ventdesk writes it against ventsim: a visit with a Send, then the
// same unit visited again after a setting was changed on the controller itself.
#include "DeviceLink.h"
#include "EditPanel.h"
#include "Journal.h"
#include "JournalLine.h"
#include "MainWindowFixture.h"
#include "ParamIds.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "VentsimSession.h"
#include "VisitJournal.h"
#include "ComPort.h"
#include "SerialPortEntry.h"
#include "UpDown.h"
#include "VisitWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Changes a setting the way a user does. The field is entered first because the step button is
// found by its caption alone and acts on the field being edited.
void step(const char* name, const QString& caption)
{
    enterField(fieldNamed(name));
    stepButton(caption)->click();
}

// Reads the file anew at each call, so a test sees what has been journalled up to that moment. A
// file that cannot be opened gives an empty list, which the size checks then report.
QList<QJsonObject> journalEntries()
{
    QFile file(JournalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QJsonObject> entries;
    // The line end after the last entry leaves an empty piece behind it, which is skipped.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            entries << JournalEntry(line);
    return entries;
}

// Keeps the order of the journal, so index 0 is the earliest entry of its kind.
QList<QJsonObject> ofKind(const QList<QJsonObject>& entries, const char* kind)
{
    QList<QJsonObject> found;
    for (const QJsonObject& entry : entries)
        if (entry.value(QLatin1String("kind")).toString() == QLatin1String(kind))
            found << entry;
    return found;
}

// The ids come in the order in which the entry lists them, and the comparisons depend on it. An
// entry without "changes" gives an empty list.
QList<int> changedIds(const QJsonObject& entry)
{
    QList<int> ids;
    for (const QJsonValue& change : entry.value(QLatin1String("changes")).toArray())
        ids << change.toObject().value(QLatin1String("id")).toInt();
    return ids;
}

// A journal that cannot be opened counts as not verified, so a missing file cannot pass.
bool verifies()
{
    QFile file(JournalPath());
    return file.open(QIODevice::ReadOnly) && CheckChain(file.readAll()).holds();
}

// Waits for the Get button to be enabled, clicks it, and waits until the control block counts as
// known. A wait that runs out fails the test but returns only from this helper; the statements
// after the call still run.
void getSettings()
{
    QTRY_VERIFY_WITH_TIMEOUT(Form1->BitBtnHaal->isEnabled(), 5000);
    Form1->BitBtnHaal->click();
    QTRY_COMPARE_WITH_TIMEOUT(ControlBlockKnown, 1, 5000);
}

} // namespace

// Each test drives the real windows against one or two ventsim processes and then reads the
// journal file itself. The file is removed before each test and not within one, so a test with two
// visits finds both in the same chain.
class JournalEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QFile::remove(JournalPath()); }
    // Runs after a failed check too, which leaves the test function early; session is a member so
    // that it can be reached here. A test that has stopped it already gets a second stop().
    void cleanup() { session.stop(); }

    // Get, two changes, Send, close: one arrival, one confirmed send naming both, one departure.
    void aVisitWithASend_isJournalledAndVerifies()
    {
        QVERIFY(session.start());
        Form1->Timer1->start();
        getSettings();
        // One "+" is worth 10 m3/h here: Supply air 1 goes from 5000 to 5010, and Supply air 2
        // ends at 6010.
        step("Supply air 1", "+");
        step("Supply air 2", "+");
        ScriptedDialogs script;
        // Queued before the click, so that the question Send asks finds its yes waiting.
        script.answers = {true};
        Form1->BitBtnZend->click();
        QTRY_COMPARE_WITH_TIMEOUT(DeviceValues[ParamId::SupplyAirSetpoints[1]], 6010, 5000);
        // The field turning black again is awaited as well, so that the window is closed only once
        // the change no longer shows as unsent.
        QTRY_COMPARE(textColour(fieldNamed("Supply air 2")), QColor(Qt::black));
        QVERIFY(Form1->close());

        QVERIFY(verifies());
        const QList<QJsonObject> entries = journalEntries();
        QCOMPARE(ofKind(entries, "start").size(), 1);
        const QList<QJsonObject> arrivals = ofKind(entries, "arrival");
        QCOMPARE(arrivals.size(), 1);
        // The block is indexed by parameter id: at(1) is Supply air 1, still 5000 as it was before
        // the steps.
        QCOMPARE(arrivals[0].value(QLatin1String("block")).toArray().size(), ValuesPerBlock);
        QCOMPARE(arrivals[0].value(QLatin1String("block")).toArray().at(1).toInt(), 5000);
        // A lower bound only, as the hours may go on counting while the simulator runs.
        QVERIFY(arrivals[0].value(QLatin1String("powerOnHours")).toInt() >= 12345);
        const QList<QJsonObject> sends = ofKind(entries, "send");
        QCOMPARE(sends.size(), 1);
        QCOMPARE(sends[0].value(QLatin1String("confirmed")), QJsonValue(true));
        QCOMPARE(changedIds(sends[0]), (QList<int>{1, 2}));
        // The change is held twice, as one readable line and as separate members; both must tell
        // the same 5000 to 5010.
        const QJsonObject first = sends[0].value(QLatin1String("changes")).toArray().at(0).toObject();
        QCOMPARE(first.value(QLatin1String("text")).toString(), QStringLiteral("M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h"));
        QCOMPARE(first.value(QLatin1String("row")).toString(), QStringLiteral("M02.01"));
        QCOMPARE(first.value(QLatin1String("caption")).toString(), QStringLiteral("Supply air 1"));
        QCOMPARE(first.value(QLatin1String("before")).toInt(), 5000);
        QCOMPARE(first.value(QLatin1String("after")).toInt(), 5010);
        const QList<QJsonObject> departures = ofKind(entries, "departure");
        QCOMPARE(departures.size(), 1);
        QCOMPARE(changedIds(departures[0]), (QList<int>{1, 2}));
        // The departure holds the block as it was left, so Supply air 2 stands at the 6010 that
        // was sent.
        QCOMPARE(departures[0].value(QLatin1String("block")).toArray().at(2).toInt(), 6010);
        QCOMPARE(entries.last().value(QLatin1String("kind")).toString(), QStringLiteral("end")); // closing ends the visit
        // An ordinary close leaves the member out altogether; it is not written empty.
        QVERIFY(!entries.last().contains(QLatin1String("reason")));
    }

    // Get, then Supply air 3 stepped and not sent: the report's graphs, lists and sheet hold
    // the 7000 m3/h the controller holds; the stepped value stands only among the unsent.
    void report_showsWhatTheControllerHolds_notTheWorkingValues()
    {
        QVERIFY(session.start());
        Form1->Timer1->start();
        getSettings();
        // The checks below rest on the controller holding 7000, so this is made sure of first.
        QCOMPARE(DeviceValues[ParamId::SupplyAirSetpoints[2]], 7000);
        // Steps until the value has passed 9000, whatever one "+++" adds. The limit of 20 ends the
        // loop if the steps have no effect, and the check after it then fails.
        for (int i = 0; i < 20 && ParamValues[ParamId::SupplyAirSetpoints[2]] < 9000; ++i)
            step("Supply air 3", "+++");
        const int32_t stepped = ParamValues[ParamId::SupplyAirSetpoints[2]];
        QVERIFY(stepped >= 9000); // beyond the 8000 m3/h that tops the airflow graph's axis now

        QTemporaryDir temporary;
        // With the variable set the report files stay in that folder to be looked at; otherwise
        // they go with the temporary folder.
        const QString shots = qEnvironmentVariable("VENTROVA_TEST_SHOTS");
        const QString folder = shots.isEmpty() ? temporary.path() : shots;
        QDir().mkpath(folder);
        ScriptedDialogs script;
        script.answers = {true, true}; // files of an earlier run beside the chosen one may be replaced
        // Only the HTML name is chosen. The PDF and the CSV are expected beside it under the same
        // base name.
        script.fileChoices.push_back(folder + QStringLiteral("/report-unsent.html"));
        FormVisit->ButtonReport->click();
        QVERIFY(script.errors.isEmpty());

        QFile htmlFile(folder + QStringLiteral("/report-unsent.html"));
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(htmlFile.readAll());
        // The first section() takes everything after the heading, the second cuts that at the next
        // heading, which leaves just the list of unsent changes.
        const QString unsent = html.section(QStringLiteral("<h2>Changed and not sent</h2>"), 1).section(QStringLiteral("<h2>"), 0, 0);
        QVERIFY2(unsent.contains(QStringLiteral("M02.03 Supply air 3: 7000 m3/h \u2192 %1 m3/h").arg(stepped)), qPrintable(unsent));
        // The report without its unsent list: what stands before that heading, and what follows
        // the "Since the last visit" heading. The stepped number may not occur in either.
        const QString rest = html.section(QStringLiteral("<h2>Changed and not sent</h2>"), 0, 0) +
                             html.section(QStringLiteral("<h2>Since the last visit</h2>"), 1);
        QVERIFY(!rest.contains(QString::number(stepped)));
        // The axis label shows what the graph was scaled to: 8000 suits the 7000 held, while a
        // stepped value of 9000 or more would not fit under it.
        QVERIFY(html.contains(QStringLiteral(">8000 m3/h</text>")));

        QProcess pdftotext;
        // The "-" makes pdftotext write the text to standard output instead of a file.
        pdftotext.start(QStringLiteral(PDFTOTEXT_PROGRAM), {folder + QStringLiteral("/report-unsent.pdf"), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString pdf = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY(pdf.contains(QStringLiteral("8000 m3/h")));
        // Only the text after this heading is searched, since the unsent list rightly holds the
        // stepped number.
        QVERIFY(!pdf.section(QStringLiteral("Since the last visit"), 1).contains(QString::number(stepped)));

        QFile sheet(folder + QStringLiteral("/report-unsent.CSV"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        const QByteArray rows = sheet.readAll();
        // The row shows 7000 in all three number columns, so none of them took the working value.
        // On a failure the whole sheet is printed.
        QVERIFY2(rows.contains("\"M02-03\",\"Supply air 3\",\"m3/h\",7000,7000,7000,\r\n"), rows.constData());
        QVERIFY(!rows.contains(QByteArray::number(stepped)));
    }

    // The clock, a process-block setting, is journalled confirmed when and as the status
    // line calls it confirmed: once the next process reply holds it. Its write stands
    // ahead of it, and each write's outcome names its write.
    void clockSetting_isJournalledConfirmedWhenTheStatusLineSaysSo()
    {
        QVERIFY(session.start());
        Form1->Timer1->start();
        getSettings();
        step("Supply air 1", "+");
        // Steps away from the nearer midnight. A day has 1440 minutes: at 1430 the clock is set
        // back, at 10 it is set forward, so the test does not depend on the hour it runs at.
        step("Real time", ParamValues[ParamId::RealTime] >= 720 ? "- -" : "++");
        ScriptedDialogs script;
        script.answers = {true};
        Form1->BitBtnZend->click();
        // The journal is read right after this text appears, without another wait, so an entry
        // written later than the status line would fail the test.
        QTRY_COMPARE_WITH_TIMEOUT(Form1->LabelInfo->text(), QString::fromLatin1(SendConfirmedText), 10000);

        QVERIFY(verifies());
        const QList<QJsonObject> entries = journalEntries();
        const QList<QJsonObject> writes = ofKind(entries, "write");
        const QList<QJsonObject> sends = ofKind(entries, "send");
        QCOMPARE(writes.size(), 2);
        QCOMPARE(sends.size(), 2);
        // One Send makes two writes, as the two settings belong to different blocks; the supply
        // air goes first and the clock second.
        QCOMPARE(changedIds(writes[1]), QList<int>{ParamId::RealTime});
        for (int i = 0; i < 2; ++i) {
            // The "write" member of the outcome holds the seq of the write it answers, which pairs
            // the two even where other entries stand between them.
            QCOMPARE(sends[i].value(QLatin1String("write")).toInt(), writes[i].value(QLatin1String("seq")).toInt());
            QCOMPARE(sends[i].value(QLatin1String("confirmed")), QJsonValue(true));
            QVERIFY(sends[i].value(QLatin1String("seq")).toInt() > writes[i].value(QLatin1String("seq")).toInt());
        }
        // The clock is confirmed by a later process reply and not by an echo of the write, so its
        // outcome has no "echo" member.
        QVERIFY(!sends[1].contains(QLatin1String("echo")));
    }

    // The unit departed with its settings; someone changed one on the controller; the next
    // arrival under the same name lists it, in the Visit window and the status panel.
    void aSettingChangedBetweenVisits_isShownOnArrival()
    {
        QVERIFY(session.start());
        Form1->Timer1->start();
        FormVisit->EditUnit->setText(QStringLiteral("Block A roof"));
        // setText() does not emit returnPressed, so the Enter key that takes the name over is
        // given by hand.
        emit FormVisit->EditUnit->returnPressed();
        getSettings();
        // Closing writes the departure of "Block A roof" with Supply air 1 at 5000, the state that
        // the next arrival is compared with.
        QVERIFY(Form1->close());
        session.stop();

        // Stands for the same unit after someone set Supply air 1 at the controller: only the
        // start value of id 1 differs, 5500 in place of 5000.
        VentsimSession changed{{"--byte-time", "100", "--set", "1=5500"}};
        QVERIFY(changed.start());
        Form1->Timer1->start();
        getSettings();
        QVERIFY(!Form1->LabelVisitNotice->isVisible()); // no unit named yet in this run
        // The comparison needs a name to look up, so naming the unit after its arrival must still
        // bring up the change.
        FormVisit->EditUnit->setText(QStringLiteral("Block A roof"));
        emit FormVisit->EditUnit->returnPressed();
        // Only the beginning is compared, because the time of the last visit follows it.
        QVERIFY(FormVisit->LabelSince->text().startsWith(QStringLiteral("1 setting changed outside ventdesk since ")));
        QCOMPARE(FormVisit->MemoSince->toPlainText(), QStringLiteral("M02.01 Supply air 1: 5000 m3/h \u2192 5500 m3/h"));
        QVERIFY(Form1->LabelVisitNotice->isVisible());
        QCOMPARE(Form1->LabelVisitNotice->text(), FormVisit->LabelSince->text());
        changed.stop();
        QVERIFY(verifies());
    }

    // AHU-3 read on port 1; on port 2 another unit answers: its arrival names no unit, no
    // outside change is claimed, both windows ask, and the departure at close is the other
    // unit's block under no name.
    void anotherUnitOnAnotherPort_isAnUnnamedArrival()
    {
        QVERIFY(session.start());
        // Three supply airs differ from those of the first simulator, so the block read on port 2
        // cannot pass for that of AHU-3.
        VentsimProcess other({"--port", "2", "--byte-time", "100", "--set", "1=5500", "--set", "2=6500", "--set", "3=7100"});
        QVERIFY(other.waitReady());
        // Named before the first read, so the first arrival carries the name and the second has
        // one it could wrongly inherit.
        FormVisit->EditUnit->setText(QStringLiteral("AHU-3"));
        emit FormVisit->EditUnit->returnPressed();
        session.readSettings();
        Form1->UpDown1->setPosition(2);
        session.readSettings();
        // Proves that the second read came from the simulator on port 2, without which the checks
        // below would mean nothing.
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5500);
        QCOMPARE(Form1->LabelVisitNotice->text(), QStringLiteral("Which unit is this?"));
        QVERIFY(Form1->LabelVisitNotice->isVisible());
        QVERIFY(Form1->ButtonKeepUnit->isVisible());
        QVERIFY(FormVisit->LabelSince->text().startsWith(QStringLiteral("Which unit is this?")));
        QVERIFY(Form1->close());
        other.stop();

        QVERIFY(verifies());
        const QList<QJsonObject> entries = journalEntries();
        const QList<QJsonObject> arrivals = ofKind(entries, "arrival");
        QCOMPARE(arrivals.size(), 2);
        QCOMPARE(arrivals[0].value(QLatin1String("unit")).toString(), QStringLiteral("AHU-3"));
        QVERIFY(!arrivals[1].contains(QLatin1String("unit")));
        QCOMPARE(ofKind(entries, "device").size(), 1);
        const QList<QJsonObject> departures = ofKind(entries, "departure");
        // Changing the port writes no departure for AHU-3; the single one comes from the close and
        // belongs to the unit read last.
        QCOMPARE(departures.size(), 1);
        QVERIFY(!departures[0].contains(QLatin1String("unit")));
        QCOMPARE(departures[0].value(QLatin1String("block")).toArray().at(1).toInt(), 5500);
    }

    // Find finds the controller on port 2: tying port 1 to it is a change of device, leaving
    // the port as it was is nothing; neither is a loss.
    void find_journalsAChangeOfDeviceOrNothing_data()
    {
        QTest::addColumn<bool>("tie");
        QTest::newRow("port 1 tied to the controller found") << true;
        QTest::newRow("port 1 left as it was") << false;
    }
    void find_journalsAChangeOfDeviceOrNothing()
    {
        QFETCH(bool, tie);
        QVERIFY(session.start());
        VentsimProcess other({"--port", "2", "--byte-time", "100"});
        QVERIFY(other.waitReady());
        // Resolved while COM2 still exists, since its link is removed in the next step and the
        // device behind it could no longer be found through it.
        const QString otherDevice = QFileInfo(ComPort::portsFolder() + QStringLiteral("/COM2")).canonicalFilePath();
        QVERIFY(QFile::remove(ComPort::portsFolder() + QStringLiteral("/COM2"))); // no number names it: Find ties one
        // Replaces the search for ports, so that Find is offered the second simulator's device
        // alone, whatever ports the machine has.
        Form1->findPorts = [&] { return QList<SerialPortEntry>{{otherDevice, "other", {}, {}, {}, {}, {}}}; };
        FormVisit->EditUnit->setText(QStringLiteral("AHU-3"));
        emit FormVisit->EditUnit->returnPressed();
        session.readSettings();
        // Counted after the read, so that mid(before) below holds only what Find and the polling
        // after it add.
        const qsizetype before = journalEntries().size();

        ScriptedDialogs script;
        script.answers = {tie}; // "COM1 names … now. Make it name … instead?"
        Form1->ButtonFind->click();
        // Both outcomes are told through the same list of messages; the text awaited depends on
        // the answer given.
        QTRY_VERIFY_WITH_TIMEOUT(script.errors.join(QString()).contains(tie ? QStringLiteral("Port 1 now names") : QStringLiteral("Port 1 was left as it was.")), 10000);
        // Polls until the link is live again before reading the journal, so that a loss noted on
        // the way would show up among the kinds.
        session.pollUntilLive();
        QStringList kinds;
        for (const QJsonObject& entry : journalEntries().mid(before))
            kinds << entry.value(QLatin1String("kind")).toString();
        // Compared as a whole list, so an extra entry of any kind fails as well.
        QCOMPARE(kinds, tie ? QStringList{"device"} : QStringList{});
        QCOMPARE(Visit->unitAsked(), tie);
        // Tying the port to another controller makes the settings read before unknown, hence 0;
        // leaving the port as it was keeps them known.
        QCOMPARE(ControlBlockKnown, tie ? 0 : 1);
        other.stop();
    }

private:
    VentsimSession session;
};

int main(int argc, char** argv) { return runTestClasses<JournalEndToEndTest>(argc, argv); }

#include "JournalEndToEndTest.moc"
