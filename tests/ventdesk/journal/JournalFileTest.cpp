// The journal's hash chain and its file: lines sealed as an outside script seals them,
// every way a chain breaks, and what opening does with a torn line, a broken chain and a
// folder that cannot be written.
#include "Journal.h"
#include "JournalLine.h"
#include "PlantedFiles.h"
#include "VerifyJournal.h"
#include "VisitJournal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace {

// Made by make_chain_fixture.py beside it, with Python's json and hashlib: four entries
// with non-ASCII text, quotes, a backslash, a tab and a control character. Its last hash
// is what the script printed.
const QString FixturePath = QStringLiteral(VENTROVA_TEST_SOURCE_DIR "/journal/chain-fixture.jsonl");
// Belongs to the fixture file: if that is made again with other content, this value has to be
// replaced with it. The torn line test also expects it as the prev of the entry that follows the
// fixture.
const QByteArray FixtureLastHash = "239177a48a861fc380ba84704dbe97d8de283e7171b45afdd64369e2af4ad6e8";

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes without the Text flag, so line ends stay a bare LF on Windows too and the bytes checked
// are the bytes given. The file is closed on return, so a test can read it at once. A short write
// counts as failure.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The fixture's lines without their line ends. Four lines that each end in LF split into five
// pieces, the last one empty, which is dropped.
QList<QByteArray> fixtureLines()
{
    QList<QByteArray> lines = readAll(FixturePath).split('\n');
    lines.removeLast(); // after the last line end
    return lines;
}

// The reverse of fixtureLines: it puts back the last line end too, without which the last line
// would count as cut short.
QByteArray joinLines(const QList<QByteArray>& lines) { return lines.join('\n') + '\n'; }

QJsonObject entryOf(const QByteArray& line) { return QJsonDocument::fromJson(line).object(); }

// `body` ({... ,"prev":"..."}) sealed with its hash as the rule says, whatever it holds:
// for lines that only a strict reader refuses.
QByteArray sealBody(QByteArray body)
{
    const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    body.chop(1);
    return body + ",\"hash\":\"" + hash + "\"}";
}

QByteArray firstBody(const QByteArray& seq, const QByteArray& members)
{
    return "{\"seq\":" + seq + ",\"time\":\"2026-12-15T12:00:00.000Z\",\"kind\":\"note\"," + members +
           ",\"prev\":\"" + ChainStart + "\"}";
}

const QDateTime CutTime = QDateTime::fromString(QStringLiteral("2026-12-15T10:40:00.000Z"), Qt::ISODateWithMs);

// The local time of CutTime as the engineer reads it.
QString cutClock() { return CutTime.toLocalTime().toString(QStringLiteral("HH:mm")); }

// README.md's Python check of the rule, as it stands there (without the list's indent).
QString readmePythonCheck()
{
    const QList<QByteArray> readme = readAll(QStringLiteral(VENTROVA_TEST_SOURCE_DIR "/../../README.md")).split('\n');
    QString script;
    qsizetype indent = -1;
    for (const QByteArray& line : readme) {
        if (indent < 0) {
            if (line.trimmed() == "```python")
                indent = line.indexOf('`');
        } else if (line.trimmed() == "```") {
            break;
        } else {
            script += QString::fromUtf8(line.mid(indent)) + QLatin1Char('\n');
        }
    }
    return script;
}

} // namespace

class JournalFileTest : public QObject {
    Q_OBJECT

    // README.md's Python check of the rule gives the same verdict on the journal at `path`
    // as ventdesk (scripts/packages.txt brings python3; a Windows machine has none).
    static void compareWithReadmeCheck(const QString& path, bool verifies)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
#ifdef Q_OS_WIN
        if (python.isEmpty())
            return;
#endif
        QVERIFY2(!python.isEmpty(), "python3 runs the README's check");
        const QString script = readmePythonCheck();
        QVERIFY(script.contains(QLatin1String("hashlib")));
        QTemporaryDir folder;
        QVERIFY(QFile::copy(path, folder.filePath(QStringLiteral("journal.jsonl"))));
        QProcess check;
        check.setWorkingDirectory(folder.path());
        check.start(python, {QStringLiteral("-c"), script});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2((check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0) == verifies,
                 check.readAllStandardError().constData());
    }

    // A write of control 1, 10 above the device's copy, echoed `echoOff` from what was written.
    static void writeAndEcho(VisitJournal& visit, int echoOff)
    {
        ParamValues[1] = DeviceValues[1] + 10;
        visit.controlsWriteGoingOut();
        std::array<int32_t, 200> echo{};
        std::copy(ParamValues, ParamValues + echo.size(), echo.begin());
        echo[1] += echoOff;
        visit.writeEchoChecked(echo, echoOff == 0);
    }

private slots:
    // The value store as a test found it.
    void cleanup()
    {
        std::fill(ParamValues, ParamValues + ParamIdCount, 0);
        std::fill(DeviceValues, DeviceValues + ParamIdCount, 0);
        ControlBlockKnown = 0;
    }

    // A unit's last state, from the entries as ventdesk writes them: what each kind of
    // entry makes of it, and what another unit's stretch leaves alone.
    void lastKnownState_followsWritesAndTheirOutcomes_data()
    {
        // Entries in a short form: "arrival A 5000" (unit A, Supply air 1 at 5000; "-" for no
        // unit), "write 5010", "send confirmed", "send echo 5011", "send unanswered",
        // "departure A 5100", "device", "start".
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("value");      // Supply air 1 in the state found; 0: none found
        QTest::addColumn<int>("unanswered"); // a write of it that no answer confirmed; 0: none
        QTest::newRow("an arrival") << QStringList{"arrival A 5000"} << 5000 << 0;
        QTest::newRow("its departure") << QStringList{"arrival A 5000", "departure A 5100"} << 5100 << 0;
        QTest::newRow("a write confirmed") << QStringList{"arrival A 5000", "write 5010", "send confirmed"} << 5010 << 0;
        QTest::newRow("a write echoed otherwise") << QStringList{"arrival A 5000", "write 5010", "send echo 5011"} << 5011 << 0;
        QTest::newRow("a write without an echo") << QStringList{"arrival A 5000", "write 5010", "send unanswered"} << 5000 << 5010;
        QTest::newRow("a write whose ventdesk ended first")
            << QStringList{"arrival A 5000", "write 5010", "start", "send unanswered"} << 5000 << 5010;
        QTest::newRow("another unit read after a change of device")
            << QStringList{"arrival A 5000", "device", "arrival - 5555", "write 5600", "send confirmed", "departure - 5600"} << 5000 << 0;
        QTest::newRow("the unit named after its arrival") << QStringList{"arrival - 5000", "unit A", "departure A 5100"} << 5100 << 0;
        QTest::newRow("no entry of the unit") << QStringList{"arrival B 5000", "departure B 5000"} << 0 << 0;
    }
    void lastKnownState_followsWritesAndTheirOutcomes()
    {
        QFETCH(QStringList, entries);
        QFETCH(int, value);
        QFETCH(int, unanswered);
        auto block = [](int supplyAir1) {
            QJsonArray values;
            for (int id = 0; id < ValuesPerBlock; ++id)
                values << (id == 1 ? supplyAir1 : 0);
            return values;
        };
        QList<QJsonObject> parsed;
        for (const QString& text : entries) {
            const QStringList word = text.split(QLatin1Char(' '));
            const QString unit = word.value(1) == QLatin1String("-") ? QString() : word.value(1);
            QJsonObject entry{{"kind", word[0]}, {"time", "2026-12-15T12:00:00.000Z"}};
            if (word[0] == QLatin1String("arrival") || word[0] == QLatin1String("departure")) {
                entry.insert(QStringLiteral("block"), block(word[2].toInt()));
                entry.insert(QStringLiteral("powerOnHours"), 12345);
                if (!unit.isEmpty())
                    entry.insert(QStringLiteral("unit"), unit);
            } else if (word[0] == QLatin1String("unit")) {
                entry.insert(QStringLiteral("unit"), unit);
            } else if (word[0] == QLatin1String("write")) {
                entry.insert(QStringLiteral("changes"), QJsonArray{QJsonObject{{"id", 1}, {"after", word[1].toInt()}}});
            } else if (word[0] == QLatin1String("send")) {
                entry.insert(QStringLiteral("changes"), parsed.last().value(QLatin1String("changes")));
                entry.insert(QStringLiteral("confirmed"), word[1] == QLatin1String("confirmed"));
                if (word[1] == QLatin1String("echo"))
                    entry.insert(QStringLiteral("echo"), block(word[2].toInt()));
                else if (word[1] == QLatin1String("unanswered"))
                    entry.insert(QStringLiteral("echo"), QJsonValue::Null);
            }
            if (word[0] == QLatin1String("send") && parsed.last().value(QLatin1String("kind")) == QLatin1String("start"))
                entry.insert(QStringLiteral("changes"), parsed[parsed.size() - 2].value(QLatin1String("changes")));
            parsed << entry;
        }
        const std::optional<KnownState> last = LastKnownState(parsed, QStringLiteral("A"));
        QCOMPARE(last.has_value(), value != 0);
        if (!last)
            return;
        QCOMPARE(last->block[1], value);
        QCOMPARE(last->unanswered.contains(1) ? last->unanswered.at(1) : 0, unanswered);
    }


    // The same entries sealed here come out byte for byte as the script wrote them.
    void sealedLines_matchTheOutsideScript()
    {
        const QList<QByteArray> expected = fixtureLines();
        QCOMPARE(expected.size(), 4);
        const QDateTime times[] = {
            QDateTime::fromString(QStringLiteral("2026-12-15T12:00:00.000Z"), Qt::ISODateWithMs),
            QDateTime::fromString(QStringLiteral("2026-12-15T12:00:05.250Z"), Qt::ISODateWithMs),
            QDateTime::fromString(QStringLiteral("2026-12-15T12:01:00.000Z"), Qt::ISODateWithMs),
            QDateTime::fromString(QStringLiteral("2026-12-15T12:02:00.999Z"), Qt::ISODateWithMs)};
        const JsonMembers members[] = {
            JsonMembers().text("version", QStringLiteral("3.04")).text("localTime", QStringLiteral("2026-12-15T13:00:00.000+01:00")),
            JsonMembers().text("unit", QStringLiteral("B\u00fcro Nord")).text("previous", QString()),
            JsonMembers().text("text", QStringLiteral("Filter \"F7\" \u2192 changed\\checked\ttab\u0001")),
            JsonMembers()};
        const char* kinds[] = {"start", "unit", "note", "lost"};
        QByteArray prev = ChainStart;
        for (int i = 0; i < 4; ++i) {
            const QByteArray line = SealLine(i + 1, times[i], kinds[i], members[i], prev);
            QCOMPARE(line, expected[i]);
            prev = ExpectedHash(line);
        }
        QCOMPARE(prev, FixtureLastHash);

        const ChainCheck check = CheckChain(readAll(FixturePath));
        QVERIFY(check.holds());
        QCOMPARE(check.entries, 4);
        QCOMPARE(check.lastHash, FixtureLastHash);
        compareWithReadmeCheck(FixturePath, true);
    }

    void brokenChains_nameTheLineAndWhy_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("why");
        const QList<QByteArray> lines = fixtureLines();

        QList<QByteArray> tampered = lines;
        tampered[1].replace("Nord", "Sued");
        QTest::newRow("tampered value") << joinLines(tampered) << 2 << QStringLiteral("bad hash");

        QList<QByteArray> missing = lines;
        missing.removeAt(1);
        QTest::newRow("missing line") << joinLines(missing) << 2 << QStringLiteral("bad prev");

        // A line re-sealed after its value was changed still breaks the next line's prev.
        QList<QByteArray> resealed = lines;
        resealed[1] = SealLine(2, QDateTime::currentDateTimeUtc(), "unit", JsonMembers().text("unit", QStringLiteral("X")),
                               ExpectedHash(lines[0]));
        QTest::newRow("resealed line") << joinLines(resealed) << 3 << QStringLiteral("bad prev");

        QList<QByteArray> gap = lines.first(1);
        gap << SealLine(3, QDateTime::currentDateTimeUtc(), "lost", {}, ExpectedHash(lines[0]));
        QTest::newRow("gap in seq") << joinLines(gap) << 2 << QStringLiteral("gap in seq (3 where 2 was due)");

        QTest::newRow("not JSON") << joinLines(lines.first(2)) + "{\"seq\":3,\n" << 3 << QStringLiteral("not JSON");
        QTest::newRow("hash not last") << QByteArray("{\"seq\":1,\"hash\":\"" + ChainStart + "\",\"prev\":\"" + ChainStart + "\"}\n")
                                       << 1 << QStringLiteral("bad hash");
        QTest::newRow("torn last line") << joinLines(lines) + lines[0].first(30) << 5
                                        << QStringLiteral("not JSON (the last line is cut short)");

        // Sealed by the rule, refused by a strict reader all the same.
        const QString notJson = QStringLiteral("not JSON");
        QTest::newRow("raw control character") << sealBody(firstBody("1", "\"text\":\"a\x01b\"")) + '\n' << 1 << notJson;
        QTest::newRow("raw carriage return") << sealBody(firstBody("1", "\"text\":\"a\rb\"")) + '\n' << 1 << notJson;
        QTest::newRow("seq 1.0") << sealBody(firstBody("1.0", "\"text\":\"x\"")) + '\n' << 1 << notJson;
        QTest::newRow("seq 1e0") << sealBody(firstBody("1e0", "\"text\":\"x\"")) + '\n' << 1 << notJson;
        QTest::newRow("seq as text") << sealBody(firstBody("\"1\"", "\"text\":\"x\"")) + '\n' << 1 << notJson;
        QTest::newRow("seq twice") << sealBody(firstBody("1", "\"seq\":1")) + '\n' << 1 << notJson;
        QTest::newRow("member named twice, once escaped")
            << sealBody(firstBody("1", "\"text\":\"x\",\"t\\u0065xt\":\"y\"")) + '\n' << 1 << notJson;
        QTest::newRow("not UTF-8") << sealBody(firstBody("1", "\"text\":\"\xc3\x28\"")) + '\n' << 1 << notJson;
        QTest::newRow("NaN") << sealBody(firstBody("1", "\"text\":NaN")) + '\n' << 1 << notJson;
        // The hash sealed over a first "hash" member, the one that counts given again.
        QByteArray twice = firstBody("1", "\"text\":\"x\"");
        twice.chop(1);
        twice += ",\"hash\":\"" + ChainStart + "\"}";
        QTest::newRow("hash twice") << sealBody(twice) + '\n' << 1 << notJson;
        QTest::newRow("seq printed as it stands")
            << sealBody(firstBody("99999999999999999999", "\"text\":\"x\"")) + '\n' << 1
            << QStringLiteral("gap in seq (99999999999999999999 where 1 was due)");
    }
    void brokenChains_nameTheLineAndWhy()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, line);
        QFETCH(QString, why);
        const ChainCheck check = CheckChain(bytes);
        QCOMPARE(check.brokenLine, line);
        QCOMPARE(check.why, why);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("j.jsonl"));
        QVERIFY(writeAll(path, bytes));
        const JournalVerdict verdict = VerifyJournalFile(path);
        QCOMPARE(verdict.text, QStringLiteral("journal broken at line %1: %2").arg(line).arg(why));
        QCOMPARE(verdict.exitCode, 1);
        compareWithReadmeCheck(path, false);
    }

    // The program itself, without a window: what it prints and its exit code.
    void verifyOption_printsTheVerdictAndExits()
    {
        QTemporaryDir folder;
        const QString broken = folder.filePath(QStringLiteral("broken.jsonl"));
        QList<QByteArray> lines = fixtureLines();
        lines[2].replace("F7", "F9");
        QVERIFY(writeAll(broken, joinLines(lines)));
        const struct {
            QString file;
            QByteArray output;
            int exitCode;
        } cases[] = {
            {FixturePath, "journal OK: 4 entries, last hash " + FixtureLastHash + '\n', 0},
            {broken, "journal broken at line 3: bad hash\n", 1},
        };
        for (const auto& c : cases) {
            QProcess program;
            program.start(QStringLiteral(VENTDESK_PROGRAM), {QStringLiteral("--verify-journal"), c.file});
            // Also fails when the program could not be started, or when it is still running after
            // 30 s, as it would be if it opened its window.
            QVERIFY(program.waitForFinished(30000));
            // Windows' standard output ends its lines with CR LF.
            QCOMPARE(program.readAllStandardOutput().replace("\r\n", "\n"), c.output);
            QCOMPARE(program.exitCode(), c.exitCode);
        }
    }

    void appendedEntries_verifyAndContinueTheChainAfterAReopen()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("ventrova/journal.jsonl"));
        {
            Journal journal(path);
            journal.open();
            QVERIFY(journal.isWritable());
            QVERIFY(journal.append("start", JsonMembers().text("version", QStringLiteral("3.04"))));
            QVERIFY(journal.append("note", JsonMembers().text("text", QStringLiteral("a \"quoted\" line"))));
            journal.waitSynced();
            QCOMPARE(journal.takeProblem(), QString());
        }
        Journal journal(path);
        journal.open();
        QCOMPARE(journal.count(), 2);
        QVERIFY(journal.append("lost"));
        const ChainCheck check = CheckChain(readAll(path));
        QVERIFY2(check.holds(), qPrintable(check.why));
        QCOMPARE(check.entries, 3);
        QCOMPARE(check.lastHash, journal.lastHash());
        QCOMPARE(entryOf(journal.lastLine()).value(QLatin1String("seq")).toInt(), 3);
    }

    // Two ventdesks on one journal, appending in turn: each takes in what the other wrote
    // before it appends, so one chain goes on, and each knows which lines are its own.
    void twoWritersInTurn_keepOneChain()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        Journal first(path);
        Journal second(path);
        first.open();
        second.open();
        for (int round = 0; round < 3; ++round) {
            QVERIFY(first.append("note", JsonMembers().text("text", QStringLiteral("first %1").arg(round))));
            QVERIFY(second.append("note", JsonMembers().text("text", QStringLiteral("second %1").arg(round))));
        }
        QVERIFY(first.append("lost"));
        const ChainCheck check = CheckChain(readAll(path));
        QVERIFY2(check.holds(), qPrintable(QStringLiteral("line %1: %2").arg(check.brokenLine).arg(check.why)));
        QCOMPARE(check.entries, 7);
        QCOMPARE(first.count(), 7);
        const QList<QByteArray> lines = SplitLines(readAll(path));
        QCOMPARE(first.lastHash(), check.lastHash);
        QCOMPARE(entryOf(lines[1]).value(QLatin1String("text")).toString(), QStringLiteral("second 0"));
        QCOMPARE(first.ownLines(), (QList<QByteArray>{lines[0], lines[2], lines[4], lines[6]}));
        QCOMPARE(second.ownLines(), (QList<QByteArray>{lines[1], lines[3], lines[5]}));
        // each entry names its program's run: the seq of that program's first entry
        QCOMPARE(entryOf(lines[6]).value(QLatin1String("run")).toInt(), 1);
        QCOMPARE(entryOf(lines[5]).value(QLatin1String("run")).toInt(), 2);
        QCOMPARE(first.takeProblem(), QString());
        QCOMPARE(second.takeProblem(), QString());
    }

    // Two ventdesks' visits share the chain, not their entries: each lists its own.
    void twoVisitJournals_eachListsItsOwnVisit()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        VisitJournal left(path);
        VisitJournal right(path);
        left.open(QStringLiteral("left"));
        right.open(QStringLiteral("right"));
        left.addNote(QStringLiteral("left's note"));
        right.addNote(QStringLiteral("right's note"));
        left.addNote(QStringLiteral("left again"));
        QStringList texts;
        for (const QJsonObject& entry : left.visitEntries())
            texts << entry.value(QLatin1String("version")).toString() + entry.value(QLatin1String("text")).toString();
        QCOMPARE(texts, QStringList({QStringLiteral("left"), QStringLiteral("left's note"), QStringLiteral("left again")}));
        QCOMPARE(left.journal().count(), 5);
        QVERIFY(CheckChain(readAll(path)).holds());
    }

    // A write journalled ahead by a ventdesk that ended before its echo is said, not
    // confirmed, by the next ventdesk to open the journal alone; not while another has it
    // open, whose write may still be answered.
    void writeOfAnEndedRun_isSaidUnconfirmedAtTheNextStartAlone()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        const auto sends = [&path] {
            QList<QJsonObject> found;
            for (const QByteArray& line : readAll(path).split('\n'))
                if (entryOf(line).value(QLatin1String("kind")).toString() == QLatin1String("send"))
                    found << entryOf(line);
            return found;
        };
        qsizetype writeSeq = 0;
        {
            VisitJournal beside(path);
            beside.open(QStringLiteral("3.04"));
            {
                VisitJournal crashed(path);
                crashed.open(QStringLiteral("3.04"));
                ParamValues[1] = DeviceValues[1] + 10;
                ControlBlockKnown = 1;
                crashed.controlsWriteGoingOut();
                writeSeq = crashed.journal().count();
                // gone without an echo, as a killed program goes
            }
            VisitJournal other(path);
            other.open(QStringLiteral("3.04"));
            QVERIFY(sends().isEmpty());
        }
        VisitJournal next(path);
        next.open(QStringLiteral("3.04"));
        const QList<QJsonObject> said = sends();
        QCOMPARE(said.size(), 1);
        QCOMPARE(said[0].value(QLatin1String("write")).toInteger(), writeSeq);
        QCOMPARE(said[0].value(QLatin1String("confirmed")), QJsonValue(false));
        QCOMPARE(said[0].value(QLatin1String("echo")), QJsonValue(QJsonValue::Null));
        QCOMPARE(said[0].value(QLatin1String("reason")).toString(), QStringLiteral("ventdesk ended before the controller answered"));
        QCOMPARE(said[0].value(QLatin1String("changes")).toArray().at(0).toObject().value(QLatin1String("id")).toInt(), 1);
        QCOMPARE(next.visitEntries().last().value(QLatin1String("kind")).toString(), QStringLiteral("send"));
        VisitJournal again(path);
        again.open(QStringLiteral("3.04"));
        QCOMPARE(sends().size(), 1); // said once
        std::fill(ParamValues, ParamValues + ParamIdCount, 0);
        std::fill(DeviceValues, DeviceValues + ParamIdCount, 0);
        ControlBlockKnown = 0;
    }

    // A write whose answer the journal holds is answered: a later start alone says nothing
    // more of it, whatever members its entries carry besides.
    void answeredWriteOfAnEndedRun_isNotSaidAgain_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("echo as written") << true;
        QTest::newRow("echo that differs") << false;
    }

    void answeredWriteOfAnEndedRun_isNotSaidAgain()
    {
        QFETCH(bool, confirmed);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        const auto sendCount = [&path] {
            int count = 0;
            for (const QByteArray& line : readAll(path).split('\n'))
                count += entryOf(line).value(QLatin1String("kind")).toString() == QLatin1String("send");
            return count;
        };
        {
            VisitJournal ended(path);
            ended.open(QStringLiteral("3.04"));
            ControlBlockKnown = 1;
            writeAndEcho(ended, confirmed ? 0 : 1);
            // gone without a departure, as a killed program goes
        }
        QCOMPARE(sendCount(), 1);
        VisitJournal next(path);
        next.open(QStringLiteral("3.04"));
        QCOMPARE(sendCount(), 1);
        std::fill(ParamValues, ParamValues + ParamIdCount, 0);
        std::fill(DeviceValues, DeviceValues + ParamIdCount, 0);
        ControlBlockKnown = 0;
    }

    // Two ventdesks at two units at once: what one of them wrote and the controller confirmed
    // stays its unit's last known state, whatever the other journalled in between.
    void interleavedRuns_keepEachUnitsLastKnownState()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        ControlBlockKnown = 1;
        {
            VisitJournal left(path);
            VisitJournal right(path);
            left.open(QStringLiteral("left"));
            right.open(QStringLiteral("right"));
            left.setUnit(QStringLiteral("AHU-3"));
            left.controlBlockRead();
            right.setUnit(QStringLiteral("AHU-7"));
            right.controlBlockRead();
            writeAndEcho(left, 0);
            left.linkLost();
        }
        VisitJournal next(path);
        next.open(QStringLiteral("next"));
        next.setUnit(QStringLiteral("AHU-3"));
        next.controlBlockRead(); // the controller holds what left wrote
        QVERIFY(next.sinceLastVisit());
        QCOMPARE(next.sinceLastVisit()->changes.size(), size_t(0));
    }

    // A journal larger than a start indexes at once: the start reads only what follows the
    // tail, yet says a write that an ended run left unanswered before the tail; the earlier
    // visits are read on the thread that checks the lines, and "Since the last visit" of an
    // arrival made meanwhile is found once they are.
    void largeJournal_readsItsHistoryInTheBackground()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        QByteArray bytes;
        QByteArray prev = ChainStart;
        int64_t seq = 0;
        int64_t run = 0;
        std::array<int32_t, 200> block{};
        std::copy(ParamValues, ParamValues + block.size(), block.begin()); // as the controller holds them
        const auto add = [&](const char* kind, const JsonMembers& members) {
            ++seq;
            const QByteArray line = SealLine(seq, CutTime.addSecs(seq), kind, JsonMembers().number("run", run).append(members), prev);
            prev = line.right(HashHexLength + 2).first(HashHexLength);
            bytes += line + '\n';
        };
        run = 1;
        add("start", JsonMembers().text("version", QStringLiteral("3.04")));
        add("arrival", JsonMembers().numbers("block", block).number("powerOnHours", 1000).text("unit", QStringLiteral("AHU-3")));
        add("departure", JsonMembers().numbers("block", block).number("powerOnHours", 1000).text("unit", QStringLiteral("AHU-3")));
        add("end", JsonMembers().text("unit", QStringLiteral("AHU-3")));
        run = seq + 1;
        add("start", JsonMembers().text("version", QStringLiteral("3.04")));
        add("write", JsonMembers().text("frame", QStringLiteral("controls")).raw("changes", "[{\"id\":1,\"after\":10}]"));
        const int64_t write = seq;
        while (bytes.size() < 3 * (1 << 20) / 2)
            add("note", JsonMembers().text("text", QString(400, QLatin1Char('n'))));
        QVERIFY(writeAll(path, bytes));
        {
            Journal lastRun(path); // leaves its tail after the write
            lastRun.open();
        }

        VisitJournal next(path);
        next.open(QStringLiteral("test"));
        const QJsonObject said = entryOf(SplitLines(readAll(path)).value(seq + 1)); // after its start
        QCOMPARE(said.value(QLatin1String("kind")).toString(), QStringLiteral("send"));
        QCOMPARE(said.value(QLatin1String("write")).toInteger(), write);
        QVERIFY(!next.historyComplete());
        ParamValues[2] = block[2] + 7; // changed at the controller since the departure
        ControlBlockKnown = 1;
        next.setUnit(QStringLiteral("AHU-3"));
        next.controlBlockRead();
        QVERIFY(!next.sinceLastVisit());
        QTRY_VERIFY(next.sinceLastVisit());
        QVERIFY(next.historyComplete());
        QCOMPARE(next.sinceLastVisit()->changes.size(), size_t(1));
        QCOMPARE(next.sinceLastVisit()->changes[0].id, 2);
        QCOMPARE(next.unitNames(), QStringList{QStringLiteral("AHU-3")});
    }

    // Two processes appending at once, each its own ventdesk: the lock across processes
    // keeps one chain, every note of each in it.
    void twoProcessesAppendingAtOnce_keepOneChain()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        constexpr int Notes = 300;
        QProcess writers[2];
        const QString names[2] = {QStringLiteral("left"), QStringLiteral("right")};
        for (int i = 0; i < 2; ++i)
            writers[i].start(QStringLiteral(JOURNAL_APPENDER), {path, QString::number(Notes), names[i]});
        for (QProcess& writer : writers) {
            QVERIFY(writer.waitForFinished(60000));
            QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
        }
        const QByteArray bytes = readAll(path);
        const ChainCheck check = CheckChain(bytes);
        QVERIFY2(check.holds(), qPrintable(QStringLiteral("line %1: %2").arg(check.brokenLine).arg(check.why)));
        QCOMPARE(check.entries, 2 * Notes);
        for (const QString& name : names)
            QCOMPARE(bytes.count(("\"text\":\"" + name + ' ').toUtf8()), Notes);
    }

    // Lines planted behind a ventdesk's back that do not continue its chain stop it from
    // writing onto them, and it says so once.
    void linesPlantedBehindItsBack_stopTheWriter()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        Journal journal(path);
        journal.open();
        QVERIFY(journal.append("start"));
        QFile planted(path);
        QVERIFY(planted.open(QIODevice::WriteOnly | QIODevice::Append));
        planted.write(fixtureLines()[1] + '\n');
        planted.close();
        QVERIFY(!journal.append("note", JsonMembers().text("text", QStringLiteral("x"))));
        QCOMPARE(journal.takeProblem(),
                 QStringLiteral("The journal was changed behind ventdesk's back (line 2: bad prev): nothing more is written to it."));
        QVERIFY(!journal.isWritable());
        QVERIFY(!journal.append("lost"));
        QCOMPARE(journal.takeProblem(), QString());
    }

    // A crash cut the last line: its bytes go to journal.torn, the journal is cut back to
    // its whole lines and goes on with a "torn" entry, and the engineer hears what was cut.
    void tornLastLine_isKeptApartSaidAndTheChainGoesOn_data()
    {
        QTest::addColumn<QByteArray>("cut");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("afterTail"); // a run before left its tail: the start reads only what follows
        const std::array<int32_t, 200> block{};
        const QByteArray departure = SealLine(5, CutTime, "departure",
                                              JsonMembers().numbers("block", block).number("powerOnHours", 12).text("unit", QStringLiteral("AHU-3")),
                                              FixtureLastHash);
        const QByteArray arrival = SealLine(5, CutTime, "arrival", JsonMembers().numbers("block", block).text("unit", QStringLiteral("AHU-3")),
                                            FixtureLastHash);
        QTest::newRow("departure, all but its hash") << departure.chopped(30)
                                                     << QStringLiteral("a departure of AHU-3 at %1").arg(cutClock()) << false;
        QTest::newRow("departure, all but its hash, after the tail")
            << departure.chopped(30) << QStringLiteral("a departure of AHU-3 at %1").arg(cutClock()) << true;
        QTest::newRow("arrival, cut in its block") << arrival.first(arrival.indexOf("[0,0") + 5)
                                                   << QStringLiteral("an arrival at %1").arg(cutClock()) << false;
        QTest::newRow("cut in its kind") << departure.first(departure.indexOf("\"kind\"") + 10)
                                         << QStringLiteral("written at %1").arg(cutClock()) << false;
        QTest::newRow("cut in its time") << departure.first(20) << QString() << false;
        QTest::newRow("one byte") << QByteArray("{") << QString() << false;
    }
    void tornLastLine_isKeptApartSaidAndTheChainGoesOn()
    {
        QFETCH(QByteArray, cut);
        QFETCH(QString, what);
        QFETCH(bool, afterTail);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        QVERIFY(writeAll(path, readAll(FixturePath)));
        if (afterTail)
            Journal(path).open();
        QVERIFY(writeAll(path, readAll(FixturePath) + cut));
        QCOMPARE(QFile::exists(folder.filePath(QStringLiteral("journal.tail"))), afterTail);
        Journal journal(path);
        journal.open();
        const QString said = what.isEmpty()
            ? QStringLiteral("The journal's last entry was cut short, and nothing of it can be read; its bytes are kept in journal.torn.")
            : QStringLiteral("The journal's last entry, %1, was cut short; its bytes are kept in journal.torn.").arg(what);
        QCOMPARE(journal.takeProblem(), said);
        QCOMPARE(journal.takeProblem(), QString());
        QCOMPARE(readAll(folder.filePath(QStringLiteral("journal.torn"))), cut);
        const ChainCheck check = CheckChain(readAll(path));
        QVERIFY2(check.holds(), qPrintable(check.why));
        QCOMPARE(check.entries, 5);
        const QJsonObject torn = entryOf(journal.lastLine());
        QCOMPARE(torn.value(QLatin1String("kind")).toString(), QStringLiteral("torn"));
        QCOMPARE(torn.value(QLatin1String("bytes")).toInt(), cut.size());
        QCOMPARE(torn.value(QLatin1String("prev")).toString().toLatin1(), FixtureLastHash);
    }

    // A journal that does not verify is never written onto, nor cut: it is kept whole, as
    // found, under its name with the date added, said once, and a new chain starts.
    void unverifiedJournalAtStart_isSetAsideWholeAndSaidOnce_data()
    {
        QTest::addColumn<QByteArray>("found");
        QTest::addColumn<QString>("why");
        QList<QByteArray> tampered = fixtureLines();
        tampered[1].replace("Nord", "Sued");
        QTest::newRow("tampered line") << joinLines(tampered) << QStringLiteral("line 2: bad hash");
        QTest::newRow("tampered line, torn tail") << joinLines(tampered) + "{\"seq\":5,\"ti" << QStringLiteral("line 2: bad hash");
        QTest::newRow("garbage without a line end") << QByteArray("\x89PNG\r\x1a garbage") << QStringLiteral("line 1: not JSON");
        QTest::newRow("whole lines, then garbage") << readAll(FixturePath) + "garbage" << QStringLiteral("line 5: not JSON");
        QTest::newRow("tail of another seq") << readAll(FixturePath) + fixtureLines()[0].first(40)
                                             << QStringLiteral("line 5: not JSON");
    }
    void unverifiedJournalAtStart_isSetAsideWholeAndSaidOnce()
    {
        QFETCH(QByteArray, found);
        QFETCH(QString, why);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        QVERIFY(writeAll(path, found));
        Journal journal(path);
        journal.open();
        const QString problem = journal.takeProblem();
        QVERIFY2(problem.startsWith(QStringLiteral("The journal does not verify (%1). It was kept as journal.jsonl.").arg(why)),
                 qPrintable(problem));
        QCOMPARE(journal.takeProblem(), QString());
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("journal.jsonl.*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(folder.filePath(aside[0])), found);
        QVERIFY(problem.contains(aside[0]));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("journal.torn"))));

        QCOMPARE(journal.count(), 0);
        QVERIFY(journal.append("start"));
        const ChainCheck check = CheckChain(readAll(path));
        QVERIFY(check.holds());
        QCOMPARE(check.entries, 1);
    }

    // A start checks only what follows the tail the last run left; a change before it is
    // found by the check in the background, which stops the writing, and the next start
    // then checks the whole chain and sets it aside. A tail that does not match the file
    // costs a whole check at start.
    void tailOfLastRun_leavesOnlyTheLinesAfterItToTheStart_data()
    {
        QTest::addColumn<QByteArray>("tamperFrom"); // in the journal as the last run left it
        QTest::addColumn<QByteArray>("tamperTo");
        QTest::addColumn<QByteArray>("appended");
        QTest::addColumn<QByteArray>("tail"); // in place of journal.tail; empty: as left
        QTest::addColumn<QString>("whyAtStart");
        QTest::addColumn<QString>("whyLater");
        QTest::newRow("line before the tail changed") << QByteArray("Nord") << QByteArray("Sued") << QByteArray()
                                                      << QByteArray() << QString() << QStringLiteral("line 2: bad hash");
        QTest::newRow("line after the tail planted") << QByteArray() << QByteArray()
                                                     << sealBody(firstBody("6", "\"text\":\"planted\"")) + '\n'
                                                     << QByteArray() << QStringLiteral("line 6: bad prev") << QString();
        QTest::newRow("the tail's own line changed") << QByteArray("last run") << QByteArray("past run") << QByteArray()
                                                     << QByteArray() << QStringLiteral("line 5: bad hash") << QString();
        QTest::newRow("tail beyond the file, line changed") << QByteArray("Nord") << QByteArray("Sued") << QByteArray()
                                                            << QByteArray("0 999999 5 " + ChainStart) << QStringLiteral("line 2: bad hash") << QString();
        QTest::newRow("tail of garbage, line changed") << QByteArray("Nord") << QByteArray("Sued") << QByteArray()
                                                       << QByteArray("-1 x\n\n") << QStringLiteral("line 2: bad hash") << QString();
    }
    void tailOfLastRun_leavesOnlyTheLinesAfterItToTheStart()
    {
        QFETCH(QByteArray, tamperFrom);
        QFETCH(QByteArray, tamperTo);
        QFETCH(QByteArray, appended);
        QFETCH(QByteArray, tail);
        QFETCH(QString, whyAtStart);
        QFETCH(QString, whyLater);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        QVERIFY(writeAll(path, readAll(FixturePath)));
        {
            Journal lastRun(path);
            lastRun.open();
            QVERIFY(lastRun.append("note", JsonMembers().text("text", QStringLiteral("last run"))));
        }
        QByteArray bytes = readAll(path);
        QCOMPARE(bytes.count(tamperFrom), tamperFrom.isEmpty() ? bytes.size() + 1 : 1);
        QVERIFY(writeAll(path, bytes.replace(tamperFrom, tamperTo) + appended));
        if (!tail.isEmpty())
            QVERIFY(writeAll(folder.filePath(QStringLiteral("journal.tail")), tail));

        VisitJournal visit(path);
        QSignalSpy problems(&visit, &VisitJournal::problem);
        visit.open(QStringLiteral("test"));
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("journal.jsonl.*")});
        if (!whyAtStart.isEmpty()) {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems[0][0].toString().startsWith(QStringLiteral("The journal does not verify (%1). It was kept as ").arg(whyAtStart)),
                     qPrintable(problems[0][0].toString()));
            QCOMPARE(aside.size(), 1);
            return;
        }
        QVERIFY(aside.isEmpty());
        QCOMPARE(visit.journal().count(), 6);
        QTRY_COMPARE(problems.size(), 1);
        QCOMPARE(problems[0][0].toString(),
                 QStringLiteral("The journal does not verify (%1): nothing more is written to it. At the next start it "
                                "is kept aside and a new journal begins.").arg(whyLater));
        QVERIFY(!visit.journal().isWritable());
        const QByteArray left = readAll(path);
        Journal next(path);
        next.open();
        QVERIFY2(next.takeProblem().startsWith(QStringLiteral("The journal does not verify (%1). It was kept as ").arg(whyLater)),
                 "the next start checks the whole chain");
        QCOMPARE(readAll(folder.filePath(QDir(folder.path()).entryList({QStringLiteral("journal.jsonl.*")}).value(0))), left);
    }

    // The check of a whole file reads it in pieces: lines across the pieces' bounds are
    // checked as one, and a break beyond the first piece is named as a check of all the
    // bytes at once names it.
    void checkOfAWholeFile_inPieces_findsWhatACheckAtOnceFinds()
    {
        QByteArray bytes;
        QByteArray prev = ChainStart;
        const QString text(997, QLatin1Char('x')); // no line ends on a piece's bound
        for (int64_t seq = 1; bytes.size() < 3 * (1 << 20); ++seq) {
            const QByteArray line = SealLine(seq, CutTime, "note", JsonMembers().text("text", text), prev);
            prev = line.sliced(line.size() - HashHexLength - 2, HashHexLength);
            bytes += line + '\n';
        }
        QByteArray tampered = bytes;
        tampered[(1 << 20) + 5000] = 'y';
        const QByteArray cut = bytes.chopped(10);
        QTemporaryDir folder;
        for (const QByteArray& found : {bytes, tampered, cut}) {
            const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
            QVERIFY(writeAll(path, found));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const ChainCheck inPieces = CheckChainOfFile(file, found.size());
            const ChainCheck atOnce = CheckChain(found);
            QCOMPARE(inPieces.brokenLine, atOnce.brokenLine);
            QCOMPARE(inPieces.why, atOnce.why);
            QCOMPARE(inPieces.entries, atOnce.entries);
            QCOMPARE(inPieces.lastHash, atOnce.lastHash);
        }
        QVERIFY(CheckChain(bytes).holds() && !CheckChain(tampered).holds() && !CheckChain(cut).holds());
    }

#ifndef Q_OS_WIN
    // Only a regular file is read, never waited on, and never beyond its size: a FIFO or
    // a device in the journal's place is refused at once, by the check and by ventdesk.
    void notARegularFile_isRefusedWithoutWaiting_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("link to an endless device") << QStringLiteral("device");
    }
    void notARegularFile_isRefusedWithoutWaiting()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        if (kind == QLatin1String("fifo"))
            plant(Planted::Fifo, path);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), path)); // endless, as /dev/zero
        FifoWatchdog watchdog(path);
        QCOMPARE(VerifyJournalFile(path).text, QStringLiteral("cannot read %1").arg(path));
        Journal journal(path);
        journal.open();
        QVERIFY(!journal.isWritable());
        QVERIFY(journal.takeProblem().startsWith(QStringLiteral("Cannot write the journal ")));
        QVERIFY(!watchdog.fired());
    }

    // The journal names customers' units: it and its folder are the user's alone, also
    // when an earlier version made them readable by all.
    void journalAndFolder_areTheUsersAlone()
    {
        QTemporaryDir folder;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path()));
        const QString path = JournalPath();
        const QString made = folder.filePath(QStringLiteral("new/deeper/journal.jsonl"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(writeAll(path, readAll(FixturePath)));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(QFileInfo(path).path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                  QFile::ReadOther | QFile::ExeOther));
        for (const QString& journalPath : {path, made}) {
            Journal journal(journalPath);
            journal.open();
            QVERIFY(journal.append("start"));
            QCOMPARE(QFileInfo(journalPath).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
            QCOMPARE(QFileInfo(QFileInfo(journalPath).path()).permissions() & 0x0777,
                     QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        }
        qputenv("XDG_DATA_HOME", dataHome);
    }
#endif

    // ventdesk works on without its journal and says so once.
    void unwritableFolder_isSaidOnceAndNothingFails()
    {
        QTemporaryDir folder;
        // A plain file stands where the path needs a folder, so nothing can be created beneath it,
        // whatever rights the test runs with.
        const QString notAFolder = folder.filePath(QStringLiteral("file"));
        QVERIFY(writeAll(notAFolder, "x"));
        Journal journal(notAFolder + QStringLiteral("/ventrova/journal.jsonl"));
        journal.open();
        QVERIFY(!journal.isWritable());
        QVERIFY(journal.takeProblem().startsWith(QStringLiteral("Cannot write the journal ")));
        // The message was already taken above. The appends must return false and raise no second
        // one, as the last check shows.
        QVERIFY(!journal.append("start"));
        QVERIFY(!journal.append("note", JsonMembers().text("text", QStringLiteral("x"))));
        QCOMPARE(journal.takeProblem(), QString());
    }
};

// Runs on a core application without a GUI, so this test needs no display.
QTEST_GUILESS_MAIN(JournalFileTest)
#include "JournalFileTest.moc"
