// ventdesk run from a script against ventsim: the real program through QProcess, each run
// with a journal folder of its own, checking what it prints, its exit code, the file it
// writes, what ventsim saw and what the journal holds.
#include "ControlsFile.h"
#include "ScriptCommand.h"
#include "TestMain.h"
#include "VentsimProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Given to both ventsim and ventdesk, which have to name the same port to meet.
constexpr int Port = 1;
constexpr int SupplyAir1 = 1;     // M02.01 Supply air 1, 0 to 20000 m3/h, ventsim holds 5000
// Like SupplyAir1 this is an index into the block of ValuesPerBlock settings, not the number shown
// on the menu page.
constexpr int SupplyAirPZone = 12; // M04.01, limits 1000 to 100000 m3/h

struct Run {
    // Stays -1 when the program did not start or did not end normally. The tests expect 0, 1 or 2,
    // so such a run fails at its first check.
    int exitCode = -1;
    QString out;
    QString err;
};

class ScriptCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<VentsimProcess> m_sim;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Lies below "data" because start() hands that folder to the program as XDG_DATA_HOME; the two
    // paths must change together.
    QString journalPath() const { return path(QStringLiteral("data/ventrova/journal.jsonl")); }

    bool startSim(QStringList faults = {})
    {
        // The faults are further ventsim options, put after the usual ones, such as --silent or
        // --wrong-echo with an id.
        m_sim = std::make_unique<VentsimProcess>(QStringList{"--port", QString::number(Port), "--verbose", "--byte-time", "100"} + faults);
        return m_sim->waitReady();
    }

    // All that ventsim printed of the runs so far: it says nothing once ventdesk has ended.
    QString simLog()
    {
        // Goes on until 300 ms pass without new output. The checks that a message is absent need
        // this: without the wait they could pass simply because the line had not arrived yet.
        while (m_sim->process.waitForReadyRead(300)) {
        }
        return m_sim->output();
    }

    // ventdesk with `arguments` started in `process`, its standard input from `input` (a path).
    void start(QProcess& process, const QStringList& arguments, const QString& input)
    {
        // Starts from the test's own environment, so the program still finds its libraries, and
        // changes just the entries below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program needs no display of its own
        environment.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(environment);
        // The input has to be set before start(); a file path serves for /dev/null and for a
        // terminal alike.
        process.setStandardInputFile(input);
        process.start(QStringLiteral(VENTDESK_PROGRAM), arguments);
    }

    // ventdesk with `arguments` to its end; `typed` at the terminal given as `input`.
    Run ventdesk(const QStringList& arguments, const QString& input = QStringLiteral("/dev/null"),
                 const QByteArray& typed = {})
    {
        QProcess process;
        start(process, arguments, input);
        if (!process.waitForStarted())
            return {};
        // Written to the test's side of the terminal, so a caller that passes `typed` must have
        // called openTerminal() first. The answer goes in right after the start, without waiting
        // for the question; the terminal holds it until the program reads it.
        if (!typed.isEmpty() && ::write(m_terminal, typed.constData(), typed.size()) != typed.size())
            return {};
        process.waitForFinished(60000);
        // A crash also becomes -1, so it cannot be mistaken for one of the program's own exit
        // codes.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
    }

    // A terminal for ventdesk's standard input: the path of its far end.
    QString openTerminal()
    {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // itself.
        m_terminal = posix_openpt(O_RDWR | O_NOCTTY);
        // The far end cannot be opened until access is granted and the lock is taken off, in this
        // order. A failure gives an empty path, which the callers check.
        if (m_terminal < 0 || grantpt(m_terminal) != 0 || unlockpt(m_terminal) != 0)
            return {};
        return QString::fromLocal8Bit(ptsname(m_terminal));
    }

    // Reads the file anew at each call, one JSON object per line, oldest first. A journal that
    // does not exist gives an empty list; a line that is not valid JSON gives an empty object,
    // which then shows as an empty name in kinds().
    QList<QJsonObject> journal() const
    {
        QFile file(journalPath());
        QList<QJsonObject> entries;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    entries << QJsonDocument::fromJson(line).object();
        return entries;
    }
    QStringList kinds() const
    {
        QStringList found;
        for (const QJsonObject& entry : journal())
            found << entry.value(QLatin1String("kind")).toString();
        return found;
    }

    // The controller's settings as --get saved them, with `id` set to `value`.
    QString controlsFileWith(int id, int32_t value)
    {
        // A real run against ventsim, so startSim() has to come first. It also leaves its own
        // request in the simulator's log, which is why tests that use this helper look for
        // "ControlsWrite" and not for any message at all.
        const Run got = ventdesk({"--port", QString::number(Port), "--get", path(QStringLiteral("read.ctl"))});
        int32_t values[ValuesPerBlock];
        QFile read(path(QStringLiteral("read.ctl")));
        if (got.exitCode != 0 || !read.open(QIODevice::ReadOnly) || !DecodeControls(read.readAll(), values))
            return {};
        // One value differs from what the controller holds, so a later --send has a single change
        // to list. The value is not checked against its limits here; a refusal test relies on
        // that.
        values[id] = value;
        const QString changed = path(QStringLiteral("changed.ctl"));
        QFile::remove(journalPath()); // the test's own runs begin the journal
        return SaveControlsFile(changed, values) ? changed : QString();
    }

    int m_terminal = -1; // the test's side of a terminal given to ventdesk as its input

private slots:
    // A new folder for each test and each data row, so files and journal entries of one run cannot
    // be seen by the next. Replacing the pointer deletes the folder before it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        m_sim.reset();
        pointFreePortsAtNothing();
        // Most tests open no terminal, and -1 marks that there is nothing to close.
        if (m_terminal >= 0)
            ::close(m_terminal);
        m_terminal = -1;
    }

    // `wrong` is a part of the expected message, empty for a valid command line. The action is
    // checked in the faulty rows as well, since it is read even when something else is missing.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("get") << QStringList{"--port", "3", "--get", "a.ctl"} << int(ScriptCommand::Get) << QString();
        QTest::newRow("send with yes, any order") << QStringList{"--yes", "--send", "a.ctl", "--port", "12"}
                                                  << int(ScriptCommand::Send) << QString();
        QTest::newRow("report") << QStringList{"--port", "1", "--report", "visit"} << int(ScriptCommand::Report) << QString();
        QTest::newRow("no port") << QStringList{"--get", "a.ctl"} << int(ScriptCommand::Get) << QString("--port N");
        QTest::newRow("port 0") << QStringList{"--port", "0", "--get", "a.ctl"} << int(ScriptCommand::Get) << QString("port number");
        QTest::newRow("port not a number") << QStringList{"--port", "COM1", "--get", "a.ctl"} << int(ScriptCommand::Get)
                                           << QString("port number");
        QTest::newRow("no file") << QStringList{"--port", "1", "--get"} << int(ScriptCommand::Get) << QString("takes a file");
        // With two actions the later one is kept in `action`, here Send, while the message reports
        // the conflict.
        QTest::newRow("two actions") << QStringList{"--port", "1", "--get", "a", "--send", "b"} << int(ScriptCommand::Send)
                                     << QString("one of");
        QTest::newRow("no action") << QStringList{"--port", "1"} << int(ScriptCommand::None) << QString("one of");
        QTest::newRow("stray argument") << QStringList{"--port", "1", "--get", "a", "b"} << int(ScriptCommand::Get)
                                        << QString("unknown option 'b'");
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, wrong);
        // True for the faulty rows too: a script that makes a mistake must get a message and an
        // exit code, not a window waiting for a user.
        QVERIFY(AsksForScriptCommand(arguments));
        const ScriptCommand command = ReadScriptCommand(arguments);
        QCOMPARE(int(command.action), action);
        if (wrong.isEmpty())
            QVERIFY2(command.wrong.isEmpty(), qPrintable(command.wrong));
        else
            QVERIFY2(command.wrong.contains(wrong), qPrintable(command.wrong));
        // Adding --help takes any of these lines out of the script mode.
        QVERIFY(!AsksForScriptCommand(arguments + QStringList{"--help"}));
    }

    void wrongArguments_exitTwoAndTouchNothing()
    {
        const Run run = ventdesk({"--port", "1", "--get"});
        // Code 2 is kept for a command line that cannot be understood; a run that was understood
        // but failed ends with 1.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("--get takes a file name"), qPrintable(run.err));
        // The arguments are judged before the visit begins, so not even a "start" entry is
        // written.
        QVERIFY(!QFile::exists(journalPath()));
    }

    void get_savesTheControllersSettingsAndJournalsTheVisit()
    {
        QVERIFY(startSim());
        const QString file = path(QStringLiteral("unit.ctl"));
        const Run run = ventdesk({"--port", QString::number(Port), "--get", file});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Controls received from Ventrova XL\nControls saved to " + file), qPrintable(run.out));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        int32_t values[ValuesPerBlock];
        QVERIFY(DecodeControls(saved.readAll(), values));
        // 5000 is what ventsim holds, so the file has the controller's value and not a default of
        // the program.
        QCOMPARE(values[SupplyAir1], 5000);
        QCOMPARE(kinds(), QStringList({"start", "arrival", "save", "departure", "end"}));
        // Entry 2 is the "save" of the list just compared, counting from 0.
        QCOMPARE(journal()[2].value("file").toString(), file);
        // A second run, in which the program checks the journal that the first one wrote.
        QCOMPARE(ventdesk({"--verify-journal", journalPath()}).exitCode, 0);
        // Waiting for the request first shows that the log is working, so the missing write below
        // means something.
        QVERIFY(m_sim->waitForOutput("<- ControlsRequest"));
        QVERIFY(!simLog().contains("ControlsWrite"));
    }

    void get_fileNotWritable_saysWhyAndJournalsNoSave()
    {
        QVERIFY(startSim());
        // The folder is not created, so opening the file for writing must fail even though the
        // controller has been read.
        const QString file = path(QStringLiteral("no-such-folder/unit.ctl"));
        const Run run = ventdesk({"--port", QString::number(Port), "--get", file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("ERROR: Cannot write to file.\n" + file), qPrintable(run.err));
        // The controller was reached, so arrival and departure are still recorded; just the "save"
        // is absent.
        QCOMPARE(kinds(), QStringList({"start", "arrival", "departure", "end"}));
    }

    void send_withYes_writesAsksNothingAndEndsOnTheConfirmation()
    {
        QVERIFY(startSim());
        const QString file = controlsFileWith(SupplyAir1, 6200);
        QVERIFY(!file.isEmpty());
        const Run run = ventdesk({"--port", QString::number(Port), "--send", file, "--yes"});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("M02.01 Supply air 1: 5000 m3/h → 6200 m3/h\nAnswered yes by --yes."), qPrintable(run.out));
        // endsWith, because the confirmation has to be the last thing printed; nothing may follow
        // that could cast doubt on it.
        QVERIFY2(run.out.endsWith("Settings written and confirmed by Ventrova XL\n"), qPrintable(run.out));
        QVERIFY(m_sim->waitForOutput("<- ControlsWrite: 1: 5000 -> 6200"));
        // The write ahead of its first byte, then its outcome.
        QCOMPARE(kinds(), QStringList({"start", "arrival", "load", "write", "send", "departure", "end"}));
        QCOMPARE(journal()[4].value("confirmed").toBool(), true);
        // Entry 4 is the "send" and entry 5 the "departure". The departure has to hold the
        // settings as they are after the write, so 6200 and not the 5000 found on arrival.
        QCOMPARE(journal()[5].value("block").toArray().at(SupplyAir1).toInt(), 6200);
    }

    void send_yTypedAtTheTerminal_writes()
    {
        QVERIFY(startSim());
        const QString file = controlsFileWith(SupplyAir1, 6200);
        const QString terminal = openTerminal();
        QVERIFY(!terminal.isEmpty());
        // No --yes here: the "y" from the terminal is the only consent, and the prompt must have
        // been printed.
        const Run run = ventdesk({"--port", QString::number(Port), "--send", file}, terminal, "y\n");
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Type y and Enter"), qPrintable(run.out));
        QVERIFY(m_sim->waitForOutput("<- ControlsWrite: 1: 5000 -> 6200"));
    }

    // Whatever stops it, nothing is written and the exit code is 1, with the reason.
    void send_refused_writesNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("typed"); // at a terminal; empty: no terminal
        QTest::addColumn<QString>("reason");
        // An empty `typed` leaves the input at /dev/null. The value itself is within its limits,
        // so the lack of anyone to ask is what stops the run.
        QTest::newRow("no terminal, no --yes") << SupplyAir1 << 6200 << QByteArray() << "standard input is no terminal";
        QTest::newRow("n typed") << SupplyAir1 << 6200 << QByteArray("n\n") << "Nothing was sent.";
        // 0 lies below the lower limit of 1000, and the message must name the setting, the value
        // and both limits.
        QTest::newRow("a value outside its limits") << SupplyAirPZone << 0 << QByteArray()
                                                    << "M04.01 Supply Air P-zone: 0 m3/h, limits 1000 m3/h to 100000 m3/h";
    }
    void send_refused_writesNothing()
    {
        QFETCH(int, id);
        QFETCH(int, value);
        QFETCH(QByteArray, typed);
        QFETCH(QString, reason);
        QVERIFY(startSim());
        const QString file = controlsFileWith(id, value);
        QString input = QStringLiteral("/dev/null");
        if (!typed.isEmpty()) {
            input = openTerminal();
            QVERIFY(!input.isEmpty());
        }
        const Run run = ventdesk({"--port", QString::number(Port), "--send", file}, input, typed);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QVERIFY(!simLog().contains("ControlsWrite"));
        // The journal gets its "write" entry before the first byte goes out, so its absence shows
        // that sending was not even begun.
        QVERIFY(!kinds().contains("write"));
    }

    // The link goes on while the question waits: a controller gone meanwhile ends the
    // question, and so does a kill, which ends the visit as closing the window does. An
    // answer typed afterwards writes nothing.
    void send_questionEndedWhileItWaits_writesNothing_data()
    {
        QTest::addColumn<bool>("kill"); // else the controller goes
        QTest::addColumn<QString>("reason");
        QTest::newRow("controller gone") << false << "Nothing was sent.\nNo/broken connection";
        QTest::newRow("SIGTERM") << true << "Nothing was sent.\nEnded by signal 15.";
    }
    void send_questionEndedWhileItWaits_writesNothing()
    {
        QFETCH(bool, kill);
        QFETCH(QString, reason);
        QVERIFY(startSim());
        const QString file = controlsFileWith(SupplyAir1, 6200);
        const QString terminal = openTerminal();
        QVERIFY(!terminal.isEmpty());
        // Started by hand, since ventdesk() returns only after the program has ended and this test
        // must act while the question waits.
        QProcess process;
        start(process, {"--port", QString::number(Port), "--send", file}, terminal);
        QString out;
        // Each read empties the buffer and the prompt may come in pieces, so the pieces are
        // gathered in `out` and the search runs over all of it.
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromLocal8Bit(process.readAllStandardOutput())).contains("Type y and Enter"), 20000);
        // Taken while the simulator still runs, because one of the rows stops it next.
        const QString before = simLog();
        if (kill)
            process.terminate();
        else
            m_sim->stop();
        QVERIFY(process.waitForFinished(20000));
        // The test's side of the terminal is still open, so the late answer can be written
        // although the program has ended.
        QVERIFY(::write(m_terminal, "y\n", 2) == 2);
        // A process killed outright by SIGTERM would count as a crash. A normal exit shows that
        // the program caught the signal and closed the visit itself.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(err.contains(reason), qPrintable(err));
        QVERIFY(!before.contains("ControlsWrite") && !m_sim->output().contains("ControlsWrite"));
        QVERIFY(!kinds().contains("write"));
        // Both ways of ending close the journal properly, with "end" as the last entry.
        QCOMPARE(kinds().last(), QStringLiteral("end"));
    }

    void send_fileNotUsable_touchesNoPort()
    {
        QVERIFY(startSim());
        const QString file = path(QStringLiteral("short.ctl"));
        QFile cut(file);
        // Written by hand and not through controlsFileWith(), which would read the controller
        // first and leave its request in the log.
        QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write(QByteArray(100, '\0')) == 100);
        cut.close();
        const Run run = ventdesk({"--port", QString::number(Port), "--send", file, "--yes"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("File not in correct format!"), qPrintable(run.err));
        // "<-" stands before each message that ventsim receives, so this excludes a read as well
        // as a write. It holds because the file is checked before the port is opened.
        QVERIFY(!simLog().contains("<-"));
        QVERIFY(!QFile::exists(journalPath()));
    }

    void send_otherValuesEchoed_failsWithTheWindowsWords()
    {
        // The simulator answers the write with another value for this one id, so the comparison of
        // the echo must fail.
        QVERIFY(startSim({"--wrong-echo", QString::number(SupplyAir1)}));
        const QString file = controlsFileWith(SupplyAir1, 6200);
        const Run run = ventdesk({"--port", QString::number(Port), "--send", file, "--yes"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("!Wrong data in Ventrova XL!"), qPrintable(run.err));
        QVERIFY(!run.out.contains("confirmed by Ventrova XL"));
        // The write was made and is on record, but without a confirmation the visit has no
        // "departure" entry.
        QCOMPARE(kinds(), QStringList({"start", "arrival", "load", "write", "send", "end"}));
        // The default is true, so an entry that lacks the field fails here as well and does not
        // pass as false.
        QCOMPARE(journal()[4].value("confirmed").toBool(true), false);
    }

    void noController_exitOneAndSaveNothing_data()
    {
        QTest::addColumn<QStringList>("simulator"); // empty: none on the port
        QTest::addColumn<QString>("reason");
        // No simulator is started, so the port cannot be opened. In the next row it opens but no
        // reply comes, which is a different failure with its own words.
        QTest::newRow("nothing on the port") << QStringList() << "Port 1: Closed";
        QTest::newRow("a controller that answers nothing") << QStringList{"--silent"} << "No/broken connection";
    }
    void noController_exitOneAndSaveNothing()
    {
        QFETCH(QStringList, simulator);
        QFETCH(QString, reason);
        if (!simulator.isEmpty())
            QVERIFY(startSim(simulator));
        const Run run = ventdesk({"--port", QString::number(Port), "--get", path(QStringLiteral("unit.ctl"))});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QVERIFY(!QFile::exists(path(QStringLiteral("unit.ctl"))));
        // An arrival is recorded once a controller has answered, which happens in neither row.
        QVERIFY(!kinds().contains("arrival"));
    }

    void report_writesTheThreeFilesOfWhatTheControllerHolds()
    {
        QVERIFY(startSim());
        // The name has no ending; the program adds one for each of the three files.
        const Run run = ventdesk({"--port", QString::number(Port), "--report", path(QStringLiteral("visit"))});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains("Report written: "), qPrintable(run.out));
        for (const char* type : {".html", ".pdf", ".CSV"})
            QVERIFY2(QFileInfo(path(QStringLiteral("visit") + QLatin1String(type))).size() > 0, type);
        QFile sheet(path(QStringLiteral("visit.CSV")));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        QVERIFY(sheet.readAll().contains("Supply air 1"));
        // A report leaves no "save" entry, unlike --get.
        QCOMPARE(kinds(), QStringList({"start", "arrival", "departure", "end"}));
    }

    // A file that stands is replaced only on a yes, asked before the port opens.
    void existingFile_replacedOnlyOnYes_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("yes");
        QTest::newRow("get, no terminal") << QStringList{"--get", "unit.ctl"} << "unit.ctl" << false;
        QTest::newRow("get, --yes") << QStringList{"--get", "unit.ctl"} << "unit.ctl" << true;
        // The command names "visit" and the file that stands is visit.pdf: one of the three report
        // files is enough to bring the question.
        QTest::newRow("report, no terminal") << QStringList{"--report", "visit"} << "visit.pdf" << false;
        QTest::newRow("report, --yes") << QStringList{"--report", "visit"} << "visit.pdf" << true;
    }
    void existingFile_replacedOnlyOnYes()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, existing);
        QFETCH(bool, yes);
        QVERIFY(startSim());
        QFile old(path(existing));
        // Three known bytes, so the size alone tells later whether the file was left as it was or
        // replaced.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        // Made absolute here, because the test folder does not exist yet when the data rows are
        // built.
        command[1] = path(command[1]);
        const Run run = ventdesk(QStringList{"--port", QString::number(Port)} + command + (yes ? QStringList{"--yes"} : QStringList()));
        // The question is printed with --yes too, so a script's log shows what was replaced.
        QVERIFY2(run.out.contains(QDir::toNativeSeparators(path(existing)) + " already exists. Replace it?"), qPrintable(run.out));
        if (yes) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY(QFileInfo(old).size() > 3);
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("Nothing was written."), qPrintable(run.err));
        QCOMPARE(QFileInfo(old).size(), 3);
        // Nothing at all reached the simulator and no journal was begun, which shows that the
        // question comes before the port is opened.
        QVERIFY(!simLog().contains("<-"));
        QVERIFY(!QFile::exists(journalPath()));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Called before the application object is built, so that nothing can read the user's own
    // configuration first.
    useOwnConfigFolder();
    // No graphical application is needed: the program under test runs as a process of its own.
    QCoreApplication app(argc, argv);
    ScriptCommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ScriptCommandTest.moc"
