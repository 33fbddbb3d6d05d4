// How ventdesk ends when the engineer is not the one who closes it: the last writes in the
// real windows, the session's question, and SIGTERM and SIGHUP sent to the real program.
#include "DeskSettings.h"
#include "JournalLine.h"
#include "LogRecovery.h"
#include "MainWindowFixture.h"
#include "ProgramEnd.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "VisitJournal.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace {

// The journal's lines as its file holds them.
QList<QByteArray> journalLines()
{
    QFile file(Visit->journal().path());
    return file.open(QIODevice::ReadOnly) ? SplitLines(file.readAll()) : QList<QByteArray>();
}

QPushButton* logButton(const char* name) { return Form3->findChild<QPushButton*>(QLatin1String(name)); }

QStringList kindsOf(const QList<QByteArray>& lines)
{
    QStringList kinds;
    for (const QByteArray& line : lines)
        if (!line.isEmpty())
            kinds << JournalEntry(line).value(QLatin1String("kind")).toString();
    return kinds;
}

// Through the scripted line: a process reply, then "Get" and its controls reply: an arrival.
void arrive()
{
    receiveProcessReply();
    Form1->BitBtnHaal->click();
    receiveReply(ControlsReply);
    QCOMPARE(ControlBlockKnown, 1);
}

// Two samples of a run in the Log window, its timer stopped.
void recordTwoSamples()
{
    Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
    Form3->show();
    logButton("ButtonStart")->click();
    for (int tick = 0; tick < 11; ++tick)
        tickAfterReply();
    QCOMPARE(LogSeries[0].count(), 2);
}

} // namespace

class ProgramEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindows(); }
    void cleanup()
    {
        stopWindows();
        QFile::remove(LogRecoveryPath());
    }

    // What a signal's end writes, in the windows of a run: the departure, the recording
    // kept for the next start (also when a question was still open and is answered
    // Cancel), the settings file.
    void finish_writesTheDeparture_keepsTheRecording_andTheSettings()
    {
        ScriptedDialogs script;
        arrive();
        recordTwoSamples();
        QFile::remove(DeskSettingsPath());
        FinishProgram();
        QCOMPARE(kindsOf(journalLines()).mid(1), (QStringList{"arrival", "departure", "end"}));
        Form3->OfferRecoveredLog(Form1); // a question still open at the end, answered Cancel
        QVERIFY(QFile::exists(LogRecoveryPath()));
        QVERIFY(QFile::exists(DeskSettingsPath()));
        const qsizetype lines = journalLines().size();
        FinishProgram(); // the quit that follows: nothing twice
        QCOMPARE(journalLines().size(), lines);

        DestroyForms();
        startWindows();
        script.answers = {true};
        script.questions.clear();
        Form3->OfferRecoveredLog(Form1);
        QCOMPARE(script.questions.size(), 1);
        QCOMPARE(LogSeries[0].count(), 2);
    }

    // The session's end asks what a close asks, when the session manager lets it: Cancel
    // keeps the session and the recording; without leave to ask, nothing is asked and the
    // recording stays for the next start.
    void sessionEnd_asksWhereItMay_data()
    {
        QTest::addColumn<bool>("mayAsk");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("recordingKept");
        QTest::newRow("asked, Cancel") << true << false << false << true;
        QTest::newRow("asked, OK") << true << true << true << false;
        QTest::newRow("no leave to ask") << false << false << true << true;
    }
    void sessionEnd_asksWhereItMay()
    {
        QFETCH(bool, mayAsk);
        QFETCH(bool, answer);
        QFETCH(bool, ends);
        QFETCH(bool, recordingKept);
        ScriptedDialogs script;
        recordTwoSamples();
        logButton("ButtonStop")->click();
        script.answers = {answer};
        QCOMPARE(ProgramEnd::sessionMayEnd(mayAsk), ends);
        QCOMPARE(script.questions,
                 mayAsk ? QStringList{"Warning: The recorded log was not saved. Close and lose it?"} : QStringList());
        if (ends)
            FinishProgram(); // the session manager ends the program
        QCOMPARE(QFile::exists(LogRecoveryPath()), recordingKept);
    }
};

// The real program, on the offscreen platform with folders of its own, ended by a signal:
// it ends as its own close does, with exit code 0, a departure or an end of the visit in
// its journal, and a recording left from before still there for the next start, whether
// the start's question about it was open or not.
class EndBySignalTest : public QObject {
    Q_OBJECT
private slots:
    void signal_endsTheProgramAsItsCloseDoes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("recording"); // a recovery file left: the start asks about it
#ifdef Q_OS_UNIX
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGTERM while the start asks about a recording") << int(SIGTERM) << true;
        QTest::newRow("SIGHUP while the start asks about a recording") << int(SIGHUP) << true;
#endif
    }
    void signal_endsTheProgramAsItsCloseDoes()
    {
#ifndef Q_OS_UNIX
        QSKIP("Windows sends no SIGTERM or SIGHUP; its session's end comes through Qt.");
#else
        QFETCH(int, signalNumber);
        QFETCH(bool, recording);
        QTemporaryDir config;
        QTemporaryDir data;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        {
            const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
            qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
            pointFreePortsAtNothing(); // no port of the machine
            qputenv("XDG_CONFIG_HOME", saved);
        }
        const QString recovery = data.filePath(QStringLiteral("ventrova/recovery.LOG"));
        QByteArray recorded;
        if (recording) {
            LogRecoveryFile file(recovery);
            QVERIFY(file.start());
            const double ys[LogSeriesCount] = {21.5};
            QVERIFY(file.append(46371.5, ys));
            QVERIFY(file.append(46371.5 + 2.0 / 86400, ys));
            file.close();
            recorded = readAll(recovery);
        }
        QProcess ventdesk;
        ventdesk.setProcessEnvironment(environment);
        ventdesk.start(QStringLiteral(VENTDESK_PROGRAM), {});
        QVERIFY(ventdesk.waitForStarted());
        // The settings file is first written once the windows stand and an event loop runs
        // (the start's question has one): the signal is then the program's to handle.
        const QString settings = config.filePath(QStringLiteral("ventrova/ventdesk.ini"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(settings), 20000);
        QFile::remove(settings);
        ::kill(static_cast<pid_t>(ventdesk.processId()), signalNumber);
        QVERIFY(ventdesk.waitForFinished(20000));
        QCOMPARE(ventdesk.exitStatus(), QProcess::NormalExit);
        QCOMPARE(ventdesk.exitCode(), 0);
        QVERIFY(QFile::exists(settings)); // written again at the end
        // Nothing was read: the visit ends without a departure.
        QCOMPARE(kindsOf(readAll(data.filePath(QStringLiteral("ventrova/journal.jsonl"))).split('\n')),
                 (QStringList{"start", "end"}));
        QCOMPARE(readAll(recovery), recorded); // a recording left is left
#endif
    }
};

int main(int argc, char** argv) { return runTestClasses<ProgramEndTest, EndBySignalTest>(argc, argv); }

#include "ProgramEndTest.moc"
