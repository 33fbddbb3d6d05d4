// The journal's hash chain and its file: lines sealed as an outside script seals them,
// every way a chain breaks, and what opening does with a torn line, a broken chain and a
// folder that cannot be written.
#include "Journal.h"
#include "JournalLine.h"
#include "VerifyJournal.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

class JournalFileTest : public QObject {
    Q_OBJECT
private slots:
    // The same entries sealed here come out byte for byte as the script wrote them.
    void sealedLines_matchTheOutsideScript()
    {
        const QList<QByteArray> expected = fixtureLines();
        QCOMPARE(expected.size(), 4);
        // Fixed times, because the time is part of the sealed line and the comparison is byte for
        // byte.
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
        // The first line has no predecessor, so its prev is the fixed ChainStart.
        QByteArray prev = ChainStart;
        for (int i = 0; i < 4; ++i) {
            // Sequence numbers start at 1, so index 0 is sealed as entry 1.
            const QByteArray line = SealLine(i + 1, times[i], kinds[i], members[i], prev);
            QCOMPARE(line, expected[i]);
            // Works the hash out from the line just sealed and passes it on as the next line's
            // prev. After the fourth round it is the hash of the whole chain's end, compared
            // below.
            prev = ExpectedHash(line);
        }
        QCOMPARE(prev, FixtureLastHash);

        // The same file once more, now through the checker alone, with no sealing involved.
        const ChainCheck check = CheckChain(readAll(FixturePath));
        QVERIFY(check.holds());
        QCOMPARE(check.entries, 4);
        QCOMPARE(check.lastHash, FixtureLastHash);
    }

    // Each row gives the journal's bytes, the line where the check must stop, counted from 1, and
    // the reason. The test fetches the columns by name and type, so both must agree with it.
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
        // The prev is right here, so that the jump from 1 to 3 is the one thing left to find.
        gap << SealLine(3, QDateTime::currentDateTimeUtc(), "lost", {}, ExpectedHash(lines[0]));
        QTest::newRow("gap in seq") << joinLines(gap) << 2 << QStringLiteral("gap in seq (3 where 2 was due)");

        QTest::newRow("not JSON") << joinLines(lines.first(2)) + "{\"seq\":3,\n" << 3 << QStringLiteral("not JSON");
        // Valid JSON with the right number and prev, but the hash stands before prev where it has
        // to be the last member.
        QTest::newRow("hash not last") << QByteArray("{\"seq\":1,\"hash\":\"" + ChainStart + "\",\"prev\":\"" + ChainStart + "\"}\n")
                                       << 1 << QStringLiteral("bad hash");
        QTest::newRow("torn last line") << joinLines(lines) + lines[0].first(30) << 5
                                        << QStringLiteral("not JSON (the last line is cut short)");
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
        // The folder "ventrova" does not exist yet, so opening the journal has to create it.
        const QString path = folder.filePath(QStringLiteral("ventrova/journal.jsonl"));
        {
            // The inner block destroys the first journal before the second opens the same file, as
            // happens between two runs of the program.
            Journal journal(path);
            journal.open();
            QVERIFY(journal.isWritable());
            QVERIFY(journal.append("start", JsonMembers().text("version", QStringLiteral("3.04"))));
            QVERIFY(journal.append("note", JsonMembers().text("text", QStringLiteral("a \"quoted\" line"))));
            // Waits for the entries to be synced before asking whether there was a problem.
            journal.waitSynced();
            QCOMPARE(journal.takeProblem(), QString());
        }
        Journal journal(path);
        journal.open();
        // A new object, so these two lines can only have come from the file.
        QCOMPARE(journal.lines().size(), 2);
        QVERIFY(journal.append("lost"));
        const ChainCheck check = CheckChain(readAll(path));
        QVERIFY2(check.holds(), qPrintable(check.why));
        QCOMPARE(check.entries, 3);
        // The hash the journal holds in memory must equal the one worked out from the file, or the
        // next entry would be given a wrong prev.
        QCOMPARE(check.lastHash, journal.lastHash());
        QCOMPARE(entryOf(journal.lines().last()).value(QLatin1String("seq")).toInt(), 3);
    }

    // A crash cut the last line: its bytes go to journal.torn, the journal is cut back to
    // its whole lines and goes on with a "torn" entry.
    void tornLastLine_isKeptApartAndTheChainGoesOn()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        // The first 40 bytes of a real line, with no line end, appended after the four whole ones.
        const QByteArray cut = fixtureLines()[0].first(40);
        QVERIFY(writeAll(path, readAll(FixturePath) + cut));
        Journal journal(path);
        journal.open();
        // A torn line is mended without a message, unlike a chain that does not verify.
        QCOMPARE(journal.takeProblem(), QString());
        QCOMPARE(readAll(folder.filePath(QStringLiteral("journal.torn"))), cut);
        const ChainCheck check = CheckChain(readAll(path));
        QVERIFY2(check.holds(), qPrintable(check.why));
        // The four whole lines and the "torn" entry that open() added itself.
        QCOMPARE(check.entries, 5);
        const QJsonObject torn = entryOf(journal.lines().last());
        QCOMPARE(torn.value(QLatin1String("kind")).toString(), QStringLiteral("torn"));
        QCOMPARE(torn.value(QLatin1String("bytes")).toInt(), 40);
        // The new entry hangs on the last whole line, so the bytes that were cut off play no part
        // in the chain.
        QCOMPARE(torn.value(QLatin1String("prev")).toString().toLatin1(), FixtureLastHash);
    }

    // A chain that does not verify is never written onto: it is kept under its name with
    // the date added, said once, and a new chain starts.
    void brokenChainAtStart_isSetAsideAndSaidOnce()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("journal.jsonl"));
        QList<QByteArray> lines = fixtureLines();
        lines[1].replace("Nord", "Sued");
        const QByteArray broken = joinLines(lines);
        QVERIFY(writeAll(path, broken));
        Journal journal(path);
        journal.open();
        // takeProblem hands the message over and clears it, which is why the second call below
        // gives an empty string.
        const QString problem = journal.takeProblem();
        QVERIFY2(problem.startsWith(QStringLiteral("The journal does not verify (line 2: bad hash). It was kept as journal.jsonl.")),
                 qPrintable(problem));
        QCOMPARE(journal.takeProblem(), QString());
        // The pattern asks for a further part after "journal.jsonl.", so the journal itself does
        // not match, only the copy set aside.
        const QStringList aside = QDir(folder.path()).entryList({QStringLiteral("journal.jsonl.*")});
        QCOMPARE(aside.size(), 1);
        // The copy must hold the broken journal byte for byte, with nothing mended or added.
        QCOMPARE(readAll(folder.filePath(aside[0])), broken);
        QVERIFY(problem.contains(aside[0]));

        QVERIFY(journal.lines().isEmpty());
        QVERIFY(journal.append("start"));
        const ChainCheck check = CheckChain(readAll(path));
        QVERIFY(check.holds());
        QCOMPARE(check.entries, 1);
    }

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
