// The Visit and Compare windows in the real program's windows, the link driven by hand:
// names and notes into the journal, a journal that cannot be written, and comparing a
// controls file with the controller.
#include "CompareWindow.h"
#include "ControlsFile.h"
#include "FileAccess.h"
#include "Journal.h"
#include "JournalLine.h"
#include "LinkState.h"
#include "MainWindowFixture.h"
#include "ParamIds.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "TestShots.h"
#include "TestMain.h"
#include "VisitJournal.h"
#include "PageRows.h"
#include "SerialPortEntry.h"
#include "UpDown.h"
#include "VisitWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QXmlStreamReader>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

namespace {

// The journal's lines as its file holds them.
QList<QByteArray> journalLines()
{
    QFile file(Visit->journal().path());
    return file.open(QIODevice::ReadOnly) ? SplitLines(file.readAll()) : QList<QByteArray>();
}

QJsonObject lastEntry() { return JournalEntry(journalLines().last()); }
QString kindOf(const QJsonObject& entry) { return entry.value(QLatin1String("kind")).toString(); }

// Sends real key events after clearing the field, but no Enter: the text counts as entered only
// when the caller adds Key_Return.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The controller's settings as a "Get" leaves them: the working values and the device's
// copy alike, the block known.
void readSettings()
{
    ControlBlockKnown = 1;
    ValuesStale = 0;
    ParamValues[ParamId::SupplyAirSetpoints[0]] = 5000;
    ParamValues[ParamId::SupplyAirSetpoints[1]] = 6000;
    ParamValues[ParamId::ComfortTemperature] = 210;
    // Copying last makes both arrays equal over all ParamIdCount entries, the process block
    // included. If a test then puts 5010 over the 5000 in ParamValues, that is the one difference
    // from the device's copy.
    std::copy(ParamValues, ParamValues + ParamIdCount, DeviceValues);
}

// "Get" through the scripted line, answered with the control block that the store holds.
void getThroughLink()
{
    Form1->BitBtnHaal->click();
    receiveReply(ControlsReply);
    QCOMPARE(ControlBlockKnown, 1);
}

// Through the scripted line: a process reply from the controller with `hours` on its
// clock, then "Get" and its controls reply: the arrival.
void arriveThroughLink(int32_t hours = 12345)
{
    ParamValues[ParamId::SoftwareVersion] = 304;
    ParamValues[ParamId::IoBoardVersion] = 21;
    ParamValues[ParamId::PowerOnTime] = hours;
    receiveProcessReply();
    ParamValues[ParamId::SupplyAirSetpoints[0]] = 5000;
    getThroughLink();
}

// "Supply air 1" stepped to `sent`, "Send", the read before it and the question's OK.
void startSendOfSupplyAir1(int32_t sent)
{
    ScriptedDialogs script;
    script.answers = {true};
    ParamValues[ParamId::SupplyAirSetpoints[0]] = sent;
    Form1->BitBtnZend->click();
    answerSendRead();
}

// "Supply air 1" stepped to `sent` and sent; the controller echoes `echoed`.
void sendSupplyAir1(int32_t sent, int32_t echoed)
{
    startSendOfSupplyAir1(sent);
    FrameValues echo = storedValues(WriteEcho);
    echo[ParamId::SupplyAirSetpoints[0]] = echoed;
    receiveFrame(WriteEcho, echo);
}

void nameUnit(const QString& name)
{
    FormVisit->EditUnit->setText(name);
    emit FormVisit->EditUnit->returnPressed();
}

QList<QJsonObject> entriesOfKind(const char* kind)
{
    QList<QJsonObject> found;
    for (const QByteArray& line : journalLines())
        if (kindOf(JournalEntry(line)) == QLatin1String(kind))
            found << JournalEntry(line);
    return found;
}

// "Supply air 1" stepped to `sent` and sent; the controller never answers the write.
void sendUnanswered(int32_t sent)
{
    startSendOfSupplyAir1(sent);
    FakeSerialLine& line = windowsLine();
    line.takeWritten();
    for (int tick = 0; tick <= PollPeriodTicks && line.takeWritten().isEmpty(); ++tick)
        Form1->Timer1Timer(); // the write goes out
    for (int tick = 0; tick <= PollPeriodTicks && LinkState != Poll; ++tick)
        Form1->Timer1Timer(); // its echo is not waited for past the next request
}

QStringList kindsFrom(qsizetype first)
{
    QStringList kinds;
    const QList<QByteArray>& lines = journalLines();
    for (qsizetype i = first; i < lines.size(); ++i)
        kinds << kindOf(JournalEntry(lines[i]));
    return kinds;
}

bool gridHolds(const QString& text)
{
    for (int row = 0; row < FormVisit->GridEntries->rowCount(); ++row)
        if (FormVisit->GridEntries->item(row, 2)->text().contains(text))
            return true;
    return false;
}

} // namespace

class VisitWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The journal file outlives the windows, so it is removed before they start: row 0 of the
        // list is then this run's "start" entry, and no name or note of an earlier test is read
        // in.
        QFile::remove(JournalPath());
        startWindows();
    }
    void cleanup() { stopWindows(); }

    // A journal beyond what a start indexes at once: the window opens at once, says that it
    // reads the unit's earlier visits while the thread that checks the lines has them (or
    // the index kept beside the journal), and then lists the earlier visit and what changed
    // since it; also where the index kept put the visit's lines elsewhere than they are,
    // once the check's index replaced it.
    void largeJournal_earlierVisitsAppearOnceRead_data()
    {
        QTest::addColumn<bool>("indexKept");
        QTest::addColumn<bool>("indexMovesTheVisit");
        QTest::newRow("no index kept") << false << false;
        QTest::newRow("index kept") << true << false;
        QTest::newRow("index kept that moves the visit") << true << true;
    }
    void largeJournal_earlierVisitsAppearOnceRead()
    {
        QFETCH(bool, indexKept);
        QFETCH(bool, indexMovesTheVisit);
        stopWindows();
        IdValues departed{};
        departed[ParamId::SupplyAirSetpoints[0]] = 4800;
        QByteArray bytes;
        QByteArray prev = ChainStart;
        int64_t seq = 0;
        const auto add = [&](const char* kind, const JsonMembers& members) {
            ++seq;
            const QByteArray line = SealLine(seq, QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addSecs(seq), kind,
                                             JsonMembers().number("run", seq < 5 ? 1 : 5).append(members), prev);
            prev = line.right(HashHexLength + 2).first(HashHexLength);
            bytes += line + '\n';
        };
        add("start", JsonMembers().text("version", QStringLiteral("3.04")));
        add("arrival", JsonMembers().numbers("block", departed).number("powerOnHours", 12000).text("unit", QStringLiteral("AHU-3")));
        add("departure", JsonMembers().numbers("block", departed).number("powerOnHours", 12000).text("unit", QStringLiteral("AHU-3")));
        add("end", JsonMembers().text("unit", QStringLiteral("AHU-3")));
        add("start", JsonMembers().text("version", QStringLiteral("3.04")));
        while (bytes.size() < 2 * (1 << 20))
            add("note", JsonMembers().text("text", QString(400, QLatin1Char('n'))));
        QVERIFY(MakePrivateFolder(QFileInfo(JournalPath()).absolutePath()));
        const QString indexPath = QFileInfo(JournalPath()).dir().filePath(QStringLiteral("journal.index"));
        QFile file(JournalPath());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        {
            Journal lastRun(JournalPath()); // leaves the tail a start reads from, and the index
            lastRun.open();
        }
        QVERIFY(QFile::exists(indexPath));
        if (!indexKept)
            QFile::remove(indexPath);
        if (indexMovesTheVisit) {
            // The visit's run ends where it did, but begins at its own last line end.
            QByteArray index = readAll(indexPath);
            const qsizetype at = index.indexOf("\nrun 1 ") + 1;
            QList<QByteArray> run = index.mid(at, index.indexOf('\n', at) - at).split(' ');
            const QByteArray honest = run.join(' ');
            run[2] = QByteArray::number(run[3].toLongLong() - 1);
            writeAll(indexPath, index.replace(honest, run.join(' ')));
        }

        startWindows();
        arriveThroughLink();
        nameUnit(QStringLiteral("AHU-3"));
        if (!Visit->historyComplete()) {
            QCOMPARE(FormVisit->LabelSince->text(), QStringLiteral("Reading the journal's earlier visits of this unit\u2026"));
            QVERIFY(!FormVisit->ButtonReport->isEnabled());
        }
        QTRY_COMPARE(FormVisit->LabelSince->text(), QStringLiteral("1 setting changed outside ventdesk since 01-12-2026"));
        QVERIFY(Visit->historyComplete());
        QVERIFY(FormVisit->ButtonReport->isEnabled());
        QCOMPARE(FormVisit->GridVisits->rowCount(), 2); // this visit and the earlier one
        saveShot(FormVisit, QStringLiteral("visit-large-journal-%1").arg(QLatin1String(QTest::currentDataTag())).replace(QLatin1Char(' '), QLatin1Char('-')));
    }

    // Keyboard alone: the button beside Graph opens the window; the unit's name, a note
    // with Enter, each written once and listed with the newest last.
    void unitAndNote_areJournalledAndListed()
    {
        QVERIFY(Form1->BitBtnJournal->focusPolicy() & Qt::TabFocus);
        Form1->BitBtnJournal->setFocus();
        QTest::keyClick(Form1->BitBtnJournal, Qt::Key_Space);
        QTRY_VERIFY(FormVisit->isVisible());
        QCOMPARE(FormVisit->windowTitle(), QStringLiteral("Visit"));

        QApplication::setActiveWindow(FormVisit);
        typeInto(FormVisit->EditUnit, QStringLiteral("Block A roof"));
        QTest::keyClick(FormVisit->EditUnit, Qt::Key_Return);
        QCOMPARE(kindOf(lastEntry()), QStringLiteral("unit"));
        QCOMPARE(lastEntry().value(QLatin1String("unit")).toString(), QStringLiteral("Block A roof"));
        emit FormVisit->EditUnit->returnPressed(); // the same name again writes nothing
        QCOMPARE(kindOf(lastEntry()), QStringLiteral("unit"));
        // A name half typed and left is not journalled, and the window says so.
        const qsizetype lines = journalLines().size();
        typeInto(FormVisit->EditUnit, QStringLiteral("AHU"));
        FormVisit->EditNote->setFocus();
        QCOMPARE(journalLines().size(), lines);
        QCOMPARE(Visit->unit(), QStringLiteral("Block A roof"));
        QVERIFY(FormVisit->LabelUnitQuestion->isVisible());
        QCOMPARE(FormVisit->LabelUnitQuestion->text(), QStringLiteral("Not journalled yet: Enter confirms the name."));
        // A name picked from those offered is confirmed.
        emit FormVisit->EditUnit->completer()->activated(QStringLiteral("Block A roof"));
        QCOMPARE(FormVisit->EditUnit->text(), QStringLiteral("Block A roof"));
        QVERIFY(!FormVisit->LabelUnitQuestion->isVisible());

        typeInto(FormVisit->EditNote, QStringLiteral("Filter F7 changed"));
        QTest::keyClick(FormVisit->EditNote, Qt::Key_Return);
        QCOMPARE(kindOf(lastEntry()), QStringLiteral("note"));
        QCOMPARE(FormVisit->EditNote->text(), QString());
        const int rows = FormVisit->GridEntries->rowCount();
        QCOMPARE(FormVisit->GridEntries->item(rows - 1, 1)->text(), QStringLiteral("note"));
        QCOMPARE(FormVisit->GridEntries->item(rows - 1, 2)->text(), QStringLiteral("Filter F7 changed"));
        QCOMPARE(FormVisit->GridEntries->item(0, 1)->text(), QStringLiteral("start"));

        // the next run offers the name again
        stopWindows();
        startWindows();
        FormVisit->EditUnit->completer()->setCompletionPrefix(QStringLiteral("roof"));
        QCOMPARE(FormVisit->EditUnit->completer()->currentCompletion(), QStringLiteral("Block A roof"));
    }

    // After a differing echo nobody knows what the controller holds: "End visit" asks, and
    // whatever is chosen, the visit's entries stay on the window; an ended visit is journalled.
    void endVisit_withSettingsUnknown_offersGetFirstEndOrCancel_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("Cancel") << -1 << QStringList{};
        QTest::newRow("Get first: read, then the departure") << 0 << QStringList{"arrival", "departure", "end"};
        QTest::newRow("End without departure") << 1 << QStringList{"end"};
    }
    void endVisit_withSettingsUnknown_offersGetFirstEndOrCancel()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, written);
        arriveThroughLink();
        sendSupplyAir1(5010, 5011);
        QCOMPARE(ControlBlockKnown, 0);
        receiveProcessReply(); // polling goes on: "Get" can run
        const qsizetype before = journalLines().size();

        ScriptedDialogs script;
        script.choices = {choice};
        FormVisit->ButtonEndVisit->click();
        QCOMPARE(script.questions.size(), 1);
        QVERIFY2(script.questions[0].startsWith(
                     QStringLiteral("End visit: No departure can be written: the controller confirmed other values than sent")),
                 qPrintable(script.questions[0]));
        QCOMPARE(script.choiceButtons[0], (QStringList{"&Get first", "&End without departure"}));
        QVERIFY(script.errors.isEmpty());
        if (choice == 0) {
            QCOMPARE(kindsFrom(before), QStringList{}); // not before the settings came
            FrameValues held = storedValues(ControlsReply);
            held[ParamId::SupplyAirSetpoints[0]] = 5011; // what the controller took
            receiveFrame(ControlsReply, held);
        }
        written.removeAll(QStringLiteral("arrival")); // the visit's arrival stands: a read is no new one
        QCOMPARE(kindsFrom(before), written);
        if (choice == 0) {
            const QList<QByteArray>& lines = journalLines();
            const QJsonObject departure = JournalEntry(lines[lines.size() - 2]);
            QCOMPARE(departure.value(QLatin1String("block")).toArray().at(1).toInt(), 5011);
            QVERIFY(!lastEntry().contains(QLatin1String("reason")));
        } else if (choice == 1) {
            QCOMPARE(lastEntry().value(QLatin1String("reason")).toString(),
                     QStringLiteral("the controller confirmed other values than sent"));
        }
        QVERIFY(gridHolds(QStringLiteral("(NOT confirmed)")));
        QCOMPARE(FormVisit->ButtonEndVisit->isEnabled(), choice < 0);
        if (choice >= 0) {
            QCOMPARE(FormVisit->GridEntries->item(FormVisit->GridEntries->rowCount() - 1, 1)->text(), QStringLiteral("end"));
            Visit->addNote(QStringLiteral("next visit")); // the next visit begins with its first entry
            QCOMPARE(FormVisit->GridEntries->rowCount(), 1);
            QVERIFY(FormVisit->ButtonEndVisit->isEnabled());
        }
    }

    // "Get first" whose read brings no settings: the visit stays open, and a "Get" later on
    // is a Get, not the end of the visit.
    void endVisit_getFirstWithoutAnswer_leavesTheVisitOpen()
    {
        arriveThroughLink();
        sendSupplyAir1(5010, 5011);
        receiveProcessReply();
        ScriptedDialogs script;
        script.choices = {0};
        FormVisit->ButtonEndVisit->click();
        FakeSerialLine& line = windowsLine();
        for (int tick = 0; tick < 10 * PollPeriodTicks && LinkState != Poll; ++tick)
            Form1->Timer1Timer(); // the controls requests go out, unanswered
        for (int tick = 0; tick < 10 * PollPeriodTicks && !Form1->BitBtnHaal->isEnabled(); ++tick) {
            line.takeWritten();
            receiveProcessReply(); // asked again, then polling again
        }
        QVERIFY(Form1->BitBtnHaal->isEnabled());
        const qsizetype before = journalLines().size();
        Form1->BitBtnHaal->click();
        receiveReply(ControlsReply);
        QCOMPARE(kindsFrom(before), QStringList{});
        QVERIFY(Visit->visitOpen());
    }

    // With nothing read there is no departure; a visit that only started still ends in the
    // journal, and "Get first" with no controller answering says so and keeps the visit open.
    void endVisit_withNothingRead_endsWithTheReason()
    {
        ScriptedDialogs script;
        script.choices = {0, 1};
        FormVisit->ButtonEndVisit->click();
        QCOMPARE(script.errors, QStringList{"End visit: Get cannot run now: no controller answers, or a transfer is under way. The visit stays open."});
        QVERIFY(FormVisit->ButtonEndVisit->isEnabled());
        FormVisit->ButtonEndVisit->click();
        QCOMPARE(kindOf(lastEntry()), QStringLiteral("end"));
        QCOMPARE(lastEntry().value(QLatin1String("reason")).toString(), QStringLiteral("no settings were read"));
        for (const QByteArray& line : journalLines())
            QVERIFY(!line.contains("\"kind\":\"departure\""));
    }

    // A change of device, or another controller after a loss, makes the next arrival one of
    // an unnamed unit: both windows ask, and one key keeps the name given before.
    void anotherDevice_makesTheUnitUnnamedUntilTheEngineerSays_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("software");
        QTest::addColumn<int>("ioBoard");
        QTest::addColumn<int>("hours");
        QTest::addColumn<bool>("asked");
        QTest::newRow("another port number") << "number" << 304 << 21 << 12345 << true;
        QTest::newRow("the port reopened on another device") << "reopen" << 304 << 21 << 12345 << true;
        QTest::newRow("after a loss: other software") << "loss" << 305 << 21 << 12346 << true;
        QTest::newRow("after a loss: another I/O board") << "loss" << 304 << 22 << 12346 << true;
        QTest::newRow("after a loss: fewer power-on hours") << "loss" << 304 << 21 << 900 << true;
        QTest::newRow("after a loss: the same controller, an hour on") << "loss" << 304 << 21 << 12346 << false;
    }
    void anotherDevice_makesTheUnitUnnamedUntilTheEngineerSays()
    {
        QFETCH(QString, change);
        QFETCH(int, software);
        QFETCH(int, ioBoard);
        QFETCH(int, hours);
        QFETCH(bool, asked);
        nameUnit(QStringLiteral("AHU-3 Rooftop"));
        arriveThroughLink();
        QVERIFY(gridHolds(QStringLiteral("Settings read; software 3.04, I/O board 0.21, 12345 Hrs")));
        if (change == QLatin1String("number")) {
            Form1->UpDown1->setPosition(2);
        } else if (change == QLatin1String("reopen")) {
            windowsLine().namesAnother = true;
            Form1->PortControl->reopenIfLost();
        } else {
            loseLink();
        }
        ParamValues[ParamId::SoftwareVersion] = software;
        ParamValues[ParamId::IoBoardVersion] = ioBoard;
        ParamValues[ParamId::PowerOnTime] = hours;
        receiveProcessReply();
        Form1->BitBtnHaal->click();
        receiveReply(ControlsReply);

        const QJsonObject arrival = entriesOfKind("arrival").last();
        QCOMPARE(arrival.value(QLatin1String("unit")).toString(), asked ? QString() : QStringLiteral("AHU-3 Rooftop"));
        QCOMPARE(Visit->unitAsked(), asked);
        QCOMPARE(FormVisit->EditUnit->text(), asked ? QString() : QStringLiteral("AHU-3 Rooftop"));
        QCOMPARE(FormVisit->ButtonKeepUnit->isVisibleTo(FormVisit), asked);
        QCOMPARE(Form1->ButtonKeepUnit->isVisible(), asked);
        if (!asked)
            return;
        QVERIFY(FormVisit->LabelUnitQuestion->text().startsWith(QStringLiteral("Which unit is this?")));
        QCOMPARE(Form1->LabelVisitNotice->text(), QStringLiteral("Which unit is this?"));
        QVERIFY(Form1->LabelVisitNotice->isVisible());
        QCOMPARE(FormVisit->ButtonKeepUnit->text(), QStringLiteral("&Keep \u201CAHU-3 Rooftop\u201D"));
        QCOMPARE(Form1->ButtonKeepUnit->text(), FormVisit->ButtonKeepUnit->text());
        QCOMPARE(Form1->ButtonKeepUnit->accessibleName(), QStringLiteral("Keep the unit AHU-3 Rooftop"));
        QVERIFY(Form1->ButtonKeepUnit->focusPolicy() & Qt::TabFocus);
        QVERIFY(Form1->Panel1->contentsRect().contains(Form1->ButtonKeepUnit->geometry()));
        QVERIFY(!Form1->ButtonKeepUnit->geometry().intersects(Form1->LabelVisitNotice->geometry()));
        QCOMPARE(FormVisit->LabelSince->text(), QStringLiteral("Which unit is this? Name it to compare with its last visit."));
        QCOMPARE(FormVisit->EditUnit->completer()->model()->index(0, 0).data().toString(), QStringLiteral("AHU-3 Rooftop"));

        // Alt+K in the Visit window keeps the name: journalled, and the question is gone.
        FormVisit->show();
        QApplication::setActiveWindow(FormVisit);
        QVERIFY(QTest::qWaitForWindowActive(FormVisit));
        FormVisit->EditUnit->setFocus();
        QTest::keyClick(FormVisit->EditUnit, Qt::Key_K, Qt::AltModifier);
        QTRY_COMPARE(kindOf(lastEntry()), QStringLiteral("unit")); // a mnemonic clicks as an animated click
        QCOMPARE(lastEntry().value(QLatin1String("unit")).toString(), QStringLiteral("AHU-3 Rooftop"));
        QVERIFY(!Visit->unitAsked());
        QCOMPARE(FormVisit->EditUnit->text(), QStringLiteral("AHU-3 Rooftop"));
        QVERIFY(!FormVisit->ButtonKeepUnit->isVisible());
        QVERIFY(!Form1->ButtonKeepUnit->isVisible());
    }

    // A name confirmed lists that unit's visits at once, the ended ones too.
    void confirmingAName_listsThatUnitsVisits()
    {
        nameUnit(QStringLiteral("AHU-3"));
        arriveThroughLink();
        FormVisit->ButtonEndVisit->click();
        nameUnit(QStringLiteral("AHU-4"));
        QCOMPARE(FormVisit->GridVisits->rowCount(), 1); // the open visit only
        nameUnit(QStringLiteral("AHU-3"));
        QCOMPARE(FormVisit->GridVisits->rowCount(), 2);
    }

    // Moved to another port where another unit answers: the departure at close is that
    // unit's, unnamed; with nothing read there, no departure at all.
    void departureAtClose_holdsOnlyTheBlockOfTheArrivalItCloses_data()
    {
        QTest::addColumn<bool>("readThere");
        QTest::newRow("read on the new port") << true;
        QTest::newRow("nothing read on the new port") << false;
    }
    void departureAtClose_holdsOnlyTheBlockOfTheArrivalItCloses()
    {
        QFETCH(bool, readThere);
        nameUnit(QStringLiteral("AHU-3"));
        arriveThroughLink();
        Form1->UpDown1->setPosition(2);
        QCOMPARE(kindOf(lastEntry()), QStringLiteral("device"));
        QCOMPARE(lastEntry().value(QLatin1String("port")).toInt(), 2);
        const qsizetype lines = journalLines().size();
        windowsLine().namesAnother = true; // the retry opens the port again and again, nothing answering
        Form1->PortControl->reopenIfLost();
        Form1->PortControl->reopenIfLost();
        QCOMPARE(journalLines().size(), lines);
        if (readThere) {
            receiveProcessReply();
            Form1->BitBtnHaal->click();
            FrameValues other = storedValues(ControlsReply);
            other[ParamId::SupplyAirSetpoints[0]] = 5555;
            receiveFrame(ControlsReply, other);
        }
        QVERIFY(Form1->close());
        const QList<QJsonObject> departures = entriesOfKind("departure");
        QCOMPARE(departures.size(), readThere ? 1 : 0);
        if (readThere) {
            QVERIFY(!departures[0].contains(QLatin1String("unit")));
            QCOMPARE(departures[0].value(QLatin1String("block")).toArray().at(1).toInt(), 5555);
        } else {
            QCOMPARE(lastEntry().value(QLatin1String("reason")).toString(), QStringLiteral("the port changed"));
        }
    }

    // What ventdesk wrote and the controller confirmed or echoed is the unit's last state:
    // the next arrival lists only what changed on the controller itself since.
    void sinceLastVisit_leavesOutWhatVentdeskWrote_data()
    {
        QTest::addColumn<int>("echoed");  // 0: no Send
        QTest::addColumn<bool>("lost");   // the link lost before the visit ended
        QTest::newRow("the last departure") << 0 << false;
        QTest::newRow("a confirmed send, then the link lost") << 5010 << true;
        QTest::newRow("a send echoed otherwise") << 5011 << false;
        QTest::newRow("a send that got no echo, then the link lost") << -5010 << true;
    }
    void sinceLastVisit_leavesOutWhatVentdeskWrote()
    {
        QFETCH(int, echoed);
        QFETCH(bool, lost);
        nameUnit(QStringLiteral("AHU-3"));
        arriveThroughLink();
        if (echoed > 0)
            sendSupplyAir1(5010, echoed);
        if (echoed < 0)
            sendUnanswered(5010);
        if (lost)
            loseLink();
        ScriptedDialogs script;
        script.choices = {1}; // without a departure where none can be written
        FormVisit->ButtonEndVisit->click();
        QCOMPARE(FormVisit->LabelSince->text(), QStringLiteral("Read the settings with Get to compare them with this unit's last visit."));

        // Next visit: the controller holds what ventdesk left, and Supply air 2 set on it.
        receiveProcessReply();
        Form1->BitBtnHaal->click();
        FrameValues held = storedValues(ControlsReply);
        held[ParamId::SupplyAirSetpoints[0]] = echoed != 0 ? std::abs(echoed) : 5000;
        held[ParamId::SupplyAirSetpoints[1]] = 6100;
        receiveFrame(ControlsReply, held);
        QVERIFY2(FormVisit->LabelSince->text().startsWith(QStringLiteral("1 setting changed outside ventdesk since ")),
                 qPrintable(FormVisit->LabelSince->text()));
        QVERIFY2(FormVisit->MemoSince->toPlainText().startsWith(QStringLiteral("M02.02 Supply air 2: ")),
                 qPrintable(FormVisit->MemoSince->toPlainText()));
        QCOMPARE(Form1->LabelVisitNotice->text(), FormVisit->LabelSince->text());
        if (echoed < 0) // ventdesk's write, which the controller holds, is said apart
            QVERIFY2(FormVisit->MemoSince->toPlainText().endsWith(
                         QStringLiteral("M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h (written by ventdesk, no answer came)")),
                     qPrintable(FormVisit->MemoSince->toPlainText()));
        else
            QCOMPARE(FormVisit->MemoSince->toPlainText().count(QLatin1Char('\n')), 0);
    }

    // A visit that moved to another unit's port and departed there: the next visit of the
    // first unit compares with that unit's own last state, in the window and in the report.
    void sinceLastVisit_afterAVisitThatChangedDevice_isOfTheUnitAlone()
    {
        nameUnit(QStringLiteral("AHU-3"));
        arriveThroughLink();
        Form1->UpDown1->setPosition(2);
        receiveProcessReply();
        Form1->BitBtnHaal->click();
        FrameValues other = storedValues(ControlsReply);
        other[ParamId::SupplyAirSetpoints[0]] = 5555;
        receiveFrame(ControlsReply, other);
        FormVisit->ButtonEndVisit->click(); // the other unit's departure, unnamed

        Form1->UpDown1->setPosition(1);
        Visit->keepPreviousUnit();
        arriveThroughLink(); // AHU-3 as it was left: 5000
        QVERIFY2(FormVisit->LabelSince->text().startsWith(QStringLiteral("No setting changed outside ventdesk since ")),
                 qPrintable(FormVisit->LabelSince->text()));
        QTemporaryDir folder;
        ScriptedDialogs script;
        script.fileChoices.push_back(folder.filePath(QStringLiteral("visit.html")));
        FormVisit->ButtonReport->click();
        QFile html(folder.filePath(QStringLiteral("visit.html")));
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(html.readAll());
        QVERIFY(report.contains(FormVisit->LabelSince->text().toHtmlEscaped()));
        QVERIFY(!report.contains(QStringLiteral("5555")));
    }

    // While Find searches, the link rests: every value shown is stale, the Overview greys;
    // a search that leaves the port as it was journals nothing and keeps unit and settings.
    void find_restsTheLink_andLeavingThePortJournalsNothing()
    {
        nameUnit(QStringLiteral("AHU-3"));
        arriveThroughLink();
        QLineEdit* software = fieldNamed("Version number software");
        QCOMPARE(textColour(software), QColor(Qt::black));
        const qsizetype lines = journalLines().size();
        bool searched = false;
        Form1->findPorts = [&] {
            searched = true;
            [&] {
                QCOMPARE(ProcessValuesStale, 1);
                QCOMPARE(textColour(software), StaleGrey);
            }();
            return QList<SerialPortEntry>{};
        };
        ScriptedDialogs script;
        Form1->ButtonFind->click();
        QVERIFY(searched);
        QVERIFY(!QTest::currentTestFailed());
        Form1->Timer1Timer(); // a search of no port ends at its first tick
        QTRY_COMPARE(script.errors.size(), 1);
        QVERIFY2(script.errors[0].startsWith(QStringLiteral("Find: No serial port found.\n")), qPrintable(script.errors[0]));
        QCOMPARE(kindsFrom(lines), QStringList{});
        QCOMPARE(Visit->unit(), QStringLiteral("AHU-3"));
        QVERIFY(!Visit->unitAsked());
        QCOMPARE(ControlBlockKnown, 1);
        receiveProcessReply(); // polling goes on where it rested
        QCOMPARE(textColour(software), QColor(Qt::black));
        QCOMPARE(kindsFrom(lines), QStringList{});
    }

    // ventdesk works on and says once, in a box and the status panel, that it cannot journal.
    void unwritableDataFolder_isSaidOnce()
    {
        stopWindows();
        QTemporaryDir folder;
        const QString notAFolder = folder.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", notAFolder.toLocal8Bit());
        ScriptedDialogs script;
        startWindows();
        qputenv("XDG_DATA_HOME", dataHome);
        QTRY_COMPARE(script.errors.size(), 1);
        QVERIFY(script.errors[0].startsWith(QStringLiteral("Warning: Cannot write the journal ")));
        QVERIFY(Form1->LabelVisitNotice->isVisible());
        QVERIFY(Form1->LabelVisitNotice->text().startsWith(QStringLiteral("Cannot write the journal ")));

        typeInto(FormVisit->EditNote, QStringLiteral("a note"));
        QTest::keyClick(FormVisit->EditNote, Qt::Key_Return);
        arriveThroughLink();
        QCoreApplication::processEvents();
        QCOMPARE(script.errors.size(), 1);
    }

    // A last line cut short by a crash is said once at start, in a box and the status
    // panel, naming what was cut; the chain goes on.
    void tornLastLineAtStart_isSaidOnce()
    {
        stopWindows();
        const QDateTime at = QDateTime::currentDateTimeUtc();
        const QByteArray departure =
            SealLine(1, at, "departure", JsonMembers().text("unit", QStringLiteral("AHU-3")), ChainStart);
        QFile file(JournalPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(departure.chopped(20));
        file.close();
        ScriptedDialogs script;
        startWindows();
        QTRY_COMPARE(script.errors.size(), 1);
        const QString said = QStringLiteral("The journal's last entry, a departure of AHU-3 at %1, was cut short; its bytes are kept in journal.torn.")
                                 .arg(at.toLocalTime().toString(QStringLiteral("HH:mm")));
        QCOMPARE(script.errors[0], QStringLiteral("Warning: ") + said);
        QCOMPARE(Form1->LabelVisitNotice->text(), said);
        QVERIFY(Form1->LabelVisitNotice->isVisible());
        QFile::remove(QFileInfo(JournalPath()).dir().filePath(QStringLiteral("journal.torn")));

        typeInto(FormVisit->EditNote, QStringLiteral("a note"));
        QTest::keyClick(FormVisit->EditNote, Qt::Key_Return);
        QCOMPARE(script.errors.size(), 1);
        QCOMPARE(kindOf(JournalEntry(journalLines().at(0))), QStringLiteral("torn"));
    }

    // A file against the controller: the rows that differ, all rows, a filter, the sheet,
    // and its values as working values that only "Send" would write.
    void fileAgainstController_differs_filters_savesAndFillsWorkingValues()
    {
        readSettings();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("unit.dat"));
        int32_t file[ValuesPerBlock];
        // The file starts as a copy of the control block, so the two values changed below are its
        // only differences: 5500 against 5000 and 225 against 210, hence the two rows expected.
        std::copy(ControlValues, ControlValues + ValuesPerBlock, file);
        file[ParamId::SupplyAirSetpoints[0]] = 5500;
        file[ParamId::ComfortTemperature] = 225;
        QVERIFY(SaveControlsFile(path, file));

        QVERIFY(FormCompare->addFile(path));
        QCOMPARE(FormCompare->ComboLeft->currentText(), QStringLiteral("File unit.dat"));
        QCOMPARE(FormCompare->ComboRight->currentText(), QStringLiteral("Controller now"));
        QTableWidget* grid = FormCompare->GridRows;
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("M02.01"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Supply air 1"));
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("5500 m3/h"));
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("5000 m3/h"));

        FormCompare->CheckAllRows->setChecked(true);
        QVERIFY(grid->rowCount() > 100);
        // The lower-case filter has to find "Supply air 1" as well. The counts are bounds because
        // they depend on how many controls carry such a caption.
        FormCompare->EditFilter->setText(QStringLiteral("supply air"));
        QVERIFY(grid->rowCount() >= 4 && grid->rowCount() < 40);
        // The filter still applies: of the two rows that differ, the comfort temperature does not
        // match it, so one is left.
        FormCompare->CheckAllRows->setChecked(false);
        QCOMPARE(grid->rowCount(), 1);

        ScriptedDialogs script;
        const QString sheet = folder.filePath(QStringLiteral("compare.csv"));
        // The next file dialog is answered with this path. The sheet then holds the rows on
        // screen, here one, and writes the row as M02-01 where the grid has M02.01.
        script.fileChoices.push_back(sheet);
        FormCompare->ButtonSaveSheet->click();
        QFile saved(sheet);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("\"Row\",\"Caption\",\"File unit.dat\",\"Controller now\"\r\n"
                                             "\"M02-01\",\"Supply air 1\",\"5500 m3/h\",\"5000 m3/h\"\r\n"));

        // Only the row shown goes into the working values; nothing is written.
        QVERIFY(FormCompare->ButtonSendDifferences->isEnabled());
        FormCompare->ButtonSendDifferences->click();
        // The filter hides the comfort temperature, so it stays at 210 although the file has 225.
        // The setpoint's 5500 against the device's 5000 is now a change not yet sent, which is why
        // its field is red.
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5500);
        QCOMPARE(ParamValues[ParamId::ComfortTemperature], 210);
        QCOMPARE(DeviceValues[ParamId::SupplyAirSetpoints[0]], 5000);
        QCOMPARE(LinkState, int32_t(Poll));
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(Qt::red));

        // Against the factory values no working value can be filled.
        FormCompare->ComboRight->setCurrentText(QStringLiteral("Factory values"));
        QVERIFY(!FormCompare->ButtonSendDifferences->isEnabled());
    }

    void compare_closesWithEscape()
    {
        FormCompare->show();
        QApplication::setActiveWindow(FormCompare);
        QVERIFY(QTest::qWaitForWindowActive(FormCompare));
        FormCompare->EditFilter->setFocus();
        QTest::keyClick(FormCompare->EditFilter, Qt::Key_Escape);
        QTRY_VERIFY(!FormCompare->isVisible());
    }

    // A file whose values lie outside their rows' limits is asked about as "Load" asks, and
    // the Send question then marks each such value.
    void sendDifferences_outsideTheLimits_asksFirst_andTheSendQuestionMarksThem()
    {
        receiveProcessReply();
        Form1->BitBtnHaal->click();
        ParamValues[ParamId::SupplyAirSetpoints[0]] = 5000;
        ParamValues[ParamId::SupplyAirSetpoints[1]] = 6000;
        receiveReply(ControlsReply);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("unit.dat"));
        int32_t file[ValuesPerBlock];
        std::copy(ControlValues, ControlValues + ValuesPerBlock, file);
        file[ParamId::SupplyAirSetpoints[0]] = 25000; // limits 0 to 20000
        file[ParamId::SupplyAirSetpoints[1]] = -50;
        QVERIFY(SaveControlsFile(path, file));
        QVERIFY(FormCompare->addFile(path));
        const QString question = QStringLiteral(
            "Warning: 2 settings in this file lie outside their limits:\n"
            "M02.01 Supply air 1: 25000 m3/h, limits 0 m3/h to 20000 m3/h\n"
            "M02.02 Supply air 2: -50 m3/h, limits 0 m3/h to 20000 m3/h\n\n"
            "Take these values all the same?");

        ScriptedDialogs script;
        script.choices = {-1}; // Cancel, the default
        FormCompare->ButtonSendDifferences->click();
        QCOMPARE(script.questions, QStringList{question});
        QCOMPARE(script.choiceButtons[0], QStringList{"OK"});
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 5000);
        QVERIFY(script.errors.isEmpty()); // no "working values now hold" either

        script.questions.clear();
        script.choices = {0};
        FormCompare->ButtonSendDifferences->click();
        QCOMPARE(script.questions, QStringList{question});
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[0]], 25000);

        script.questions.clear();
        script.answers = {false};
        Form1->BitBtnZend->click();
        answerSendRead();
        QCOMPARE(script.questions.size(), 1);
        QCOMPARE(script.questions[0].split('\n').mid(2),
                 (QStringList{"M02.01 Supply air 1: 5000 m3/h \u2192 25000 m3/h (outside the limits 0 m3/h to 20000 m3/h)",
                              "M02.02 Supply air 2: 6000 m3/h \u2192 -50 m3/h (outside the limits 0 m3/h to 20000 m3/h)"}));
    }

    // Each write is journalled ahead, on the disk before the link sends it; its outcome
    // follows as a "send" of its own: a differing echo keeps the values echoed, a missing
    // one says so, and process-block settings are confirmed as the status line confirms
    // them, by the next process reply that holds them, or not.
    void writesAheadAndTheirOutcomes_areJournalledAsTheyHappen()
    {
        arriveThroughLink();
        const qsizetype first = journalLines().size();
        ParamValues[ParamId::RealTime] = DeviceValues[ParamId::RealTime] + 60;
        ChangedFlags[ParamId::RealTime] = 1;
        sendUnanswered(5010); // the control block's echo never comes; the settings frame follows
        QCOMPARE(kindsFrom(first), (QStringList{QStringLiteral("write"), QStringLiteral("send"), QStringLiteral("write")}));
        const QList<QByteArray>& lines = journalLines();
        const QJsonObject unanswered = JournalEntry(lines[lines.size() - 2]);
        QCOMPARE(unanswered.value(QLatin1String("echo")), QJsonValue(QJsonValue::Null));
        QCOMPARE(unanswered.value(QLatin1String("changes")).toArray().at(0).toObject().value(QLatin1String("id")).toInt(),
                 ParamId::SupplyAirSetpoints[0]);
        QJsonObject write = lastEntry();
        QCOMPARE(write.value(QLatin1String("frame")).toString(), QStringLiteral("settings"));
        QCOMPARE(write.value(QLatin1String("changes")).toArray().at(0).toObject().value(QLatin1String("id")).toInt(), ParamId::RealTime);

        receiveProcessReply(); // holds the settings written
        QJsonObject send = lastEntry();
        QCOMPARE(send.value(QLatin1String("write")).toInt(), write.value(QLatin1String("seq")).toInt());
        QCOMPARE(send.value(QLatin1String("confirmed")), QJsonValue(true));
        QVERIFY(!send.contains(QLatin1String("echo")));
        const int rows = FormVisit->GridEntries->rowCount();
        QVERIFY2(FormVisit->GridEntries->item(rows - 1, 2)->text().endsWith(QStringLiteral("(confirmed)")),
                 qPrintable(FormVisit->GridEntries->item(rows - 1, 2)->text()));

        // Bytes already on the line when the journal takes the write, and the file then.
        QList<qsizetype> writtenAtEntry;
        QByteArray fileAtEntry;
        QObject listener;
        QObject::connect(Visit, &VisitJournal::entryAdded, &listener, [&] {
            writtenAtEntry << windowsLine().takeWritten().size();
            fileAtEntry = readAll(JournalPath());
        });
        startSendOfSupplyAir1(5020);
        writtenAtEntry.clear();
        FakeSerialLine& line = windowsLine();
        line.takeWritten();
        QByteArray sent;
        for (int tick = 0; tick <= PollPeriodTicks && sent.isEmpty(); ++tick) {
            Form1->Timer1Timer(); // the write goes out
            sent = line.takeWritten();
        }
        write = lastEntry();
        QCOMPARE(kindOf(write), QStringLiteral("write"));
        QCOMPARE(write.value(QLatin1String("frame")).toString(), QStringLiteral("controls"));
        QCOMPARE(write.value(QLatin1String("changes")).toArray().at(0).toObject().value(QLatin1String("after")).toInt(), 5020);
        QCOMPARE(writtenAtEntry, QList<qsizetype>{0}); // journalled before the first byte went out
        QVERIFY(fileAtEntry.endsWith(journalLines().last() + '\n')); // in the file, not only in memory
        QCOMPARE(sent.size(), FrameLength);

        FrameValues echo = storedValues(WriteEcho); // the controller echoes other values than sent
        echo[ParamId::SupplyAirSetpoints[0]] = 5000;
        const Frame frame = BuildFrame(WriteEcho, echo);
        line.inject(QByteArray(reinterpret_cast<const char*>(frame.data()), FrameLength));
        Form1->Timer1Timer(); // takes the echo
        Form1->Timer1Timer(); // a whole tick without bytes: the echo is examined
        send = lastEntry();
        QCOMPARE(kindOf(send), QStringLiteral("send"));
        QCOMPARE(send.value(QLatin1String("write")).toInt(), write.value(QLatin1String("seq")).toInt());
        QCOMPARE(send.value(QLatin1String("confirmed")), QJsonValue(false));
        QCOMPARE(send.value(QLatin1String("echo")).toArray().size(), ValuesPerBlock);
        QCOMPARE(send.value(QLatin1String("echo")).toArray().at(1).toInt(), 5000);
        QVERIFY(CheckChain(journalLines().join('\n') + '\n').holds());
    }

    // Whatever was connected to the news first, an arrival and a confirmed write are on
    // record before anything else hears of the block.
    void controlBlockNews_isOnRecordBeforeAnyoneElseHearsIt()
    {
        stopWindows();
        QObject first;
        QStringList lastKindHeard;
        QObject::connect(&News(), &ValueNews::controlBlockStored, &first,
                         [&](ControlsSource) { lastKindHeard << kindOf(lastEntry()); });
        startWindows(); // the journal listens after it
        arriveThroughLink();
        sendSupplyAir1(5010, 5010);
        QCOMPARE(lastKindHeard, (QStringList{QStringLiteral("arrival"), QStringLiteral("send")}));
    }

    // One name, three files: the HTML read back as a document with its graphs inside as
    // SVG, the PDF's text as pdftotext reads it, the settings sheet.
    void report_writesHtmlPdfAndSheetWithTheJournalsLastHash()
    {
        readSettings();
        nameUnit(QStringLiteral("Block A <roof> & co"));
        arriveThroughLink();
        sendSupplyAir1(5010, 5010);
        Visit->addNote(QStringLiteral("Filter F7 changed"));
        const QByteArray hash = Visit->journal().lastHash();

        QTemporaryDir folder;
        ScriptedDialogs script;
        script.fileChoices.push_back(folder.filePath(QStringLiteral("visit.pdf")));
        FormVisit->ButtonReport->click();
        QCOMPARE(script.fileDialogs.front().title, QStringLiteral("Save report:"));
        QVERIFY(script.errors.isEmpty());

        // HTML: well-formed, self-contained, each picture an embedded PNG.
        QFile html(folder.filePath(QStringLiteral("visit.html")));
        QVERIFY(html.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(html.readAll());
        QStringList headings;
        QString text;
        int graphs = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("img"))
                QFAIL("a picture where the graphs should be vectors");
            if (reader.isStartElement() && reader.name() == QLatin1String("svg")) {
                QCOMPARE(reader.attributes().value(QLatin1String("viewBox")), QLatin1String("0 0 700 440"));
                ++graphs;
            }
            if (reader.isStartElement() && reader.name() == QLatin1String("link"))
                QFAIL("the report refers to another file");
            if (reader.isStartElement() && reader.name() == QLatin1String("h2"))
                headings << reader.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (reader.isCharacters())
                text += reader.text();
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(graphs, 4);
        for (const char* heading : {"Changes made during the visit", "Since the last visit", "Failure history", "Notes", "Graphs"})
            QVERIFY2(std::any_of(headings.begin(), headings.end(), [heading](const QString& h) { return h.startsWith(QLatin1String(heading)); }), heading);
        QVERIFY(text.contains(QStringLiteral("Block A <roof> & co")));
        QVERIFY(text.contains(QStringLiteral("M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h")));
        QVERIFY(text.contains(QStringLiteral("confirmed")));
        QVERIFY(text.contains(QStringLiteral("Filter F7 changed")));
        QVERIFY(text.contains(QString::fromLatin1(hash)));

        // PDF: A4 pages, each numbered and carrying the hash.
        QProcess pdftotext;
        pdftotext.start(QStringLiteral(PDFTOTEXT_PROGRAM), {QStringLiteral("-layout"), folder.filePath(QStringLiteral("visit.pdf")), QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString pdf = QString::fromUtf8(pdftotext.readAllStandardOutput());
        const QStringList pages = pdf.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QVERIFY(pages.size() >= 2);
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
            QVERIFY(pages[page].contains(QString::fromLatin1(hash)));
        }
        QVERIFY(pdf.contains(QStringLiteral("Block A <roof> & co")));
        QVERIFY(pdf.contains(QStringLiteral("Supply air 1: 5000 m3/h")));
        QVERIFY(pdf.contains(QStringLiteral("Speed"))); // the graphs' texts are text
        QFile pdfFile(folder.filePath(QStringLiteral("visit.pdf")));
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        QVERIFY(!pdfFile.readAll().contains("/Subtype /Image")); // and their lines no picture
        // Two graphs to a page, each under its heading: one at the top, one halfway down.
        QProcess boxes;
        boxes.start(QStringLiteral(PDFTOTEXT_PROGRAM), {QStringLiteral("-bbox"), folder.filePath(QStringLiteral("visit.pdf")), QStringLiteral("-")});
        QVERIFY(boxes.waitForFinished(30000));
        QXmlStreamReader words(boxes.readAllStandardOutput());
        double pageHeight = 0;
        int page = 0;
        QStringList graphHeadings;
        QList<int> headingPages;
        while (!words.atEnd()) {
            words.readNext();
            if (words.isStartElement() && words.name() == QLatin1String("page")) {
                pageHeight = words.attributes().value(QLatin1String("height")).toDouble();
                ++page;
            }
            if (!words.isStartElement() || words.name() != QLatin1String("word"))
                continue;
            const double top = words.attributes().value(QLatin1String("yMin")).toDouble();
            const QString word = words.readElementText();
            if (QStringList{"M2", "M10", "M60", "M70"}.contains(word)) {
                const double wanted = graphHeadings.size() % 2 == 0 ? 0 : pageHeight * 0.4; // the page's margin above
                graphHeadings << word;
                headingPages << page;
                QVERIFY2(top > wanted && top < wanted + pageHeight / 8,
                         qPrintable(QStringLiteral("%1 at %2 of %3").arg(word).arg(top).arg(pageHeight)));
            }
        }
        QVERIFY2(!words.hasError(), qPrintable(words.errorString()));
        QCOMPARE(graphHeadings, (QStringList{"M2", "M10", "M60", "M70"}));
        QCOMPARE(headingPages[0], headingPages[1]);
        QCOMPARE(headingPages[2], headingPages[1] + 1);
        QCOMPARE(headingPages[3], headingPages[2]);

        // CSV, spelt as the exports are: a row per control, the change with its time.
        QFile sheet(folder.filePath(QStringLiteral("visit.CSV")));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = sheet.readAll().split('\n');
        QCOMPARE(rows[0], QByteArray("\xEF\xBB\xBF\"Row\",\"Caption\",\"Unit\",\"Factory\",\"Arrival\",\"Last confirmed\",\"Changed at\"\r"));
        const QByteArray supply = *std::find_if(rows.begin(), rows.end(), [](const QByteArray& row) { return row.startsWith("\"M02-01\""); });
        QVERIFY2(supply.startsWith("\"M02-01\",\"Supply air 1\",\"m3/h\",5000,5000,5010,\""), supply.constData());
        QVERIFY(supply.contains(QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy")).toLatin1()));
    }

    // After "End visit" the report is of the visit that was, from the journal; the window
    // lists the unit's visits, and any of them can be reported.
    void report_afterEndVisit_isOfTheVisitThatWas_andAnyVisitListedCanBeReported()
    {
        QTemporaryDir folder;
        ScriptedDialogs script;
        auto report = [&](const QString& name) {
            script.fileChoices.push_back(folder.filePath(name + QStringLiteral(".html")));
            FormVisit->ButtonReport->click();
            QFile html(folder.filePath(name + QStringLiteral(".html")));
            return html.open(QIODevice::ReadOnly) ? QString::fromUtf8(html.readAll()) : QString();
        };
        readSettings();
        nameUnit(QStringLiteral("AHU-3"));
        arriveThroughLink();
        Visit->addNote(QStringLiteral("Filter F7 changed"));
        FormVisit->ButtonEndVisit->click();
        QVERIFY(script.errors.isEmpty());
        const QString ended = report(QStringLiteral("ended"));
        QVERIFY(ended.contains(QStringLiteral("Filter F7 changed")));
        QVERIFY(ended.contains(QStringLiteral("<th>End</th>")));
        QVERIFY(ended.contains(QStringLiteral("Settings that differ from the factory values at departure")));

        ParamValues[ParamId::SupplyAirSetpoints[0]] = 5100; // changed outside
        getThroughLink();
        Visit->addNote(QStringLiteral("Second visit"));
        QCOMPARE(FormVisit->GridVisits->rowCount(), 2);
        QCOMPARE(FormVisit->GridVisits->item(0, 3)->text(), QStringLiteral("open"));
        QCOMPARE(FormVisit->GridVisits->item(1, 3)->text(), QStringLiteral("ended"));
        QCOMPARE(FormVisit->GridVisits->item(1, 4)->text(), QStringLiteral("Filter F7 changed"));
        QCOMPARE(FormVisit->GridVisits->currentRow(), 0);
        const QString open = report(QStringLiteral("open"));
        QVERIFY(open.contains(QStringLiteral("1 setting changed outside ventdesk since")));
        QVERIFY(open.contains(QStringLiteral("Second visit")) && !open.contains(QStringLiteral("Filter F7 changed")));

        FormVisit->GridVisits->setCurrentCell(1, 0);
        const QString earlier = report(QStringLiteral("earlier"));
        QVERIFY(earlier.contains(QStringLiteral("Filter F7 changed")) && !earlier.contains(QStringLiteral("Second visit")));
        QVERIFY(earlier.contains(QStringLiteral("<th>End</th>")));
    }

    // One name is asked for three files: the two not named are replaced only after a question.
    void report_asksBeforeReplacingTheFilesBesideTheChosenOne_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question"); // with %1 for the folder; empty: none asked
        QTest::newRow("none there") << QStringList{} << true << QString();
        QTest::newRow("the chosen one only: the dialog asked") << QStringList{"visit.html"} << true << QString();
        QTest::newRow("one beside, OK") << QStringList{"visit.CSV"} << true
                                        << QStringLiteral("Warning: %1/visit.CSV already exists. Replace it?");
        QTest::newRow("two beside, Cancel") << QStringList{"visit.pdf", "visit.CSV"} << false
                                            << QStringLiteral("Warning: %1/visit.pdf and %1/visit.CSV already exist. Replace them?");
    }
    void report_asksBeforeReplacingTheFilesBesideTheChosenOne()
    {
        QFETCH(QStringList, present);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        Visit->addNote(QStringLiteral("A visit to report"));
        QTemporaryDir folder;
        for (const QString& name : present)
            writeAll(folder.filePath(name), "old");
        ScriptedDialogs script;
        script.fileChoices.push_back(folder.filePath(QStringLiteral("visit.html")));
        script.answers.push_back(answer);
        FormVisit->ButtonReport->click();
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(script.questions, question.isEmpty() ? QStringList{} : QStringList{question.arg(folder.path())});
        for (const char* name : {"visit.html", "visit.pdf", "visit.CSV"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            if (answer) {
                QVERIFY(file.open(QIODevice::ReadOnly));
                QVERIFY(file.readAll() != "old");
            } else {
                QCOMPARE(file.exists(), present.contains(QLatin1String(name))); // nothing written
                QVERIFY(!file.exists() || (file.open(QIODevice::ReadOnly) && file.readAll() == "old"));
            }
        }
    }
};

int main(int argc, char** argv) { return runTestClasses<VisitWindowTest>(argc, argv); }

#include "VisitWindowTest.moc"
