// Save Log and Load Log in the real window through the scripted dialog seam.
#include "LogFileBytes.h"
#include "LogRecovery.h"
#include "LogTests.h"
#include "LogWindow.h"
#include "MainWindowFixture.h"
#include "ParamIds.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

namespace {

// Looks the button up anew on each call, because several tests destroy the windows and build new
// ones, which would leave a stored pointer dangling. An unknown name gives null, and the callers
// use the result unchecked.
QPushButton* button(const char* name) { return Form3->findChild<QPushButton*>(QLatin1String(name)); }

// The sizes are compared first, so memcmp does not read past the shorter vector. Comparing bytes
// is stricter than == on doubles: 0.0 and -0.0 count as different, and a value off by its last bit
// fails.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

} // namespace

// The tests click the Log window's buttons, queue the answers and paths its dialogs will get, and
// then compare the chart's global LogSeries, the files on disk and the recorded questions and
// errors. Time moves only by hand: one tick stands for a second, and at the starting interval of
// 10 a run samples at ticks 1, 11, 21 and so on. A crash is played by DestroyForms() followed by
// startWindows(), which leaves the recovery file where it was.
class LogFileTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and before each data row, so every row begins
    // with new windows. The window's own timer is stopped because a real tick between two manual
    // ones would add samples and upset the exact counts. Tests that restart the windows must stop
    // the new timer themselves if they depend on counted ticks.
    void init()
    {
        startWindows();
        Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        Form3->show();
        setSampleValues(ParamValues);
        receiveProcessReply(); // the values are live
    }
    void cleanup() { stopWindows(); }

    void save_beforeAnyRun_writesTheEmptyLog_whichLoadsAsAnEmptyChart()
    {
        ScriptedDialogs script;
        const QString path = folder.filePath(QStringLiteral("empty.LOG"));
        // The paths are used up in order, one for each file dialog: the first goes to Save, the
        // second to Load.
        script.fileChoices = {path, path};
        button("ButtonSave")->click();
        // An empty log is still a valid file: the 12 header bytes with N = 0 and S = 14, and no
        // records after them.
        QCOMPARE(readAll(path), header(0, 14));
        const FileDialogOptions& options = script.fileDialogs.front();
        QCOMPARE(options.title, QString());
        QCOMPARE(options.filter, QStringLiteral("Log files|*.LOG"));
        QCOMPARE(options.defaultSuffix, QStringLiteral("LOG"));
        QVERIFY(options.promptOverwrite); // as every save of the program: replacing a file asks first
        button("ButtonLoad")->click();
        QVERIFY(!script.fileDialogs.back().promptOverwrite);
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(LogSeries[0].count(), 0);
        QVERIFY(!button("ButtonSave")->isEnabled());
    }

    // Two saves of one growing run must agree in all but the count: the second file is the first
    // with a larger N and one more record at the end.
    void saveDuringARun_andAgainLater_headersDifferOnlyInN()
    {
        ScriptedDialogs script;
        const QString early = folder.filePath(QStringLiteral("early.LOG"));
        const QString late = folder.filePath(QStringLiteral("late.LOG"));
        script.fileChoices = {early, late};
        button("ButtonStart")->click();
        // At the interval of 10 s, eleven ticks give two samples, at ticks 1 and 11.
        for (int tick = 0; tick < 11; ++tick)
            tickAfterReply();
        button("ButtonSave")->click();
        ParamValues[ParamId::TempNtc1] = 321;
        // These are ticks 12 to 21, so the third sample falls on the last of them and is the only
        // one to see the changed temperature.
        for (int tick = 0; tick < 10; ++tick)
            tickAfterReply();
        button("ButtonSave")->click();
        QVERIFY(LoggingActive); // saving leaves the run alone
        const QByteArray first = readAll(early);
        const QByteArray second = readAll(late);
        QCOMPARE(first.size(), 12 + 2 * 120);
        QCOMPARE(second.size(), 12 + 3 * 120);
        // The magic number fills bytes 0 to 3 and S bytes 8 to 11. N lies between them at byte 4
        // and is checked on its own below.
        QCOMPARE(first.left(4), second.left(4));
        QCOMPARE(first.mid(8, 4), second.mid(8, 4));
        QCOMPARE(qFromLittleEndian<int32_t>(second.constData() + 4), 3);
        QCOMPARE(second.mid(12, first.size() - 12), first.mid(12));
        // Each record is 120 bytes, x and 14 values of 8 bytes. The third record therefore starts
        // at 12 + 2 * 120 = 252, and 8 more bytes skip its x to reach T1 at 260. The raw 321 is in
        // tenths, hence 32.1.
        QCOMPARE(qFromLittleEndian<double>(second.constData() + 12 + 2 * 120 + 8), 32.1);
    }

    void roundTrip_givesBackEveryPointToTheLastBit()
    {
        ScriptedDialogs script;
        const QString path = folder.filePath(QStringLiteral("run.LOG"));
        script.fileChoices = {path, path};
        button("ButtonStart")->click();
        // Forty ticks sample at loop values 0, 10, 20 and 30, four points in all. For the first
        // series the raw values are 0, 370, 740 and 1110; the other series are shifted by 101
        // each, so swapped columns would show.
        for (int tick = 0; tick < 40; ++tick) {
            for (int k = 0; k < LogSeriesCount; ++k)
                ParamValues[LogItems[k].paramId] = tick * 37 - k * 101; // tenths and hundredths with no exact double
            tickAfterReply();
        }
        button("ButtonStop")->click();
        // The copy has to be made before Clear empties LogSeries. Saving before Clear also
        // matters: the samples then count as saved, and Clear asks no question.
        ChartSeries saved[LogSeriesCount];
        std::copy(std::begin(LogSeries), std::end(LogSeries), std::begin(saved));
        button("ButtonSave")->click();
        button("ButtonClr")->click();
        button("ButtonLoad")->click();
        QVERIFY(script.errors.isEmpty());
        for (int k = 0; k < LogSeriesCount; ++k) {
            QCOMPARE(LogSeries[k].count(), 4);
            QVERIFY(sameBits(LogSeries[k].x, saved[k].x));
            QVERIFY(sameBits(LogSeries[k].y, saved[k].y));
            // The file holds only a header and doubles, so the colours have to be set again from
            // LogItems when a log is loaded.
            QCOMPARE(LogSeries[k].colour, QColor::fromRgb(LogItems[k].colour));
        }
        QVERIFY(!button("ButtonSave")->isEnabled()); // a loaded log is not saved again
        // LogPointCount stays at zero although the chart shows four points: it counts samples
        // recorded by a run, not points that came from a file.
        QCOMPARE(LogPointCount, 0);
    }

    void load_ofAFileWithFewerSeries_leavesTheOthersEmpty()
    {
        ScriptedDialogs script;
        const QString path = folder.filePath(QStringLiteral("three.LOG"));
        // The later record is written first on purpose. Value k of a record is x + k, so the third
        // series holds 46374.6 and then 46374.5 in the file; the check below expects them the
        // other way round, which shows that loading puts the points in order of time.
        writeAll(path, header(2, 3) + record(46371.6, 3) + record(46371.5, 3));
        script.fileChoices = {path};
        button("ButtonLoad")->click();
        QCOMPARE(LogSeries[2].y, (std::vector<double>{46374.5, 46374.6}));
        QCOMPARE(LogSeries[3].count(), 0);
    }

    // A log saved with a gap (the program down for five minutes) draws no line across it.
    void load_breaksTheLineAtAGap()
    {
        ScriptedDialogs script;
        const QString path = folder.filePath(QStringLiteral("gap.LOG"));
        // Times are in days, so one second is 1 / 86400 and the .5 in 46371.5 is noon.
        const double noon = 46371.5, second = 1 / 86400.0;
        // The samples lie at 0, 10, 20, 320 and 330 s. The usual step is 10 s and one step is 300
        // s, so a single break is expected, at the time of the first sample after the gap. The
        // expected value is built with the same expression as the record, since the doubles are
        // compared exactly.
        writeAll(path, header(5, 14) + record(noon, 14) + record(noon + 10 * second, 14) + record(noon + 20 * second, 14)
                           + record(noon + 320 * second, 14) + record(noon + 330 * second, 14));
        script.fileChoices = {path};
        button("ButtonLoad")->click();
        QCOMPARE(LogSeries[0].count(), 5);
        for (int k = 0; k < LogSeriesCount; ++k)
            QCOMPARE(LogSeries[k].breaks, std::vector<double>{noon + 320 * second});
    }

    void refusedFiles_leaveTheChartAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        // A null QByteArray means that no file is written at all. The next row's QByteArray("") is
        // empty but not null, so it does create a file, of zero bytes. The two rows thus reach
        // different errors.
        QTest::newRow("missing") << "missing.LOG" << QByteArray() << "ERROR: Cannot read file.";
        QTest::newRow("empty") << "empty.LOG" << QByteArray("") << "ERROR: File not in correct format!";
        QTest::newRow("a CSV sheet") << "sheet.CSV" << QByteArray("\"M01\";\"a\";\"b\"\r\n") << "ERROR: File not in correct format!";
        // The whole file is 12 + 120 = 132 bytes. Cut to 100, its header still promises one record
        // but only 88 bytes of it follow.
        QTest::newRow("cut") << "cut.LOG" << OnePointFile.left(100) << "ERROR: File not in correct format!";
        // This file is complete and its length fits its header; it is refused only because 20
        // values per sample are more than the chart's 14 series.
        QTest::newRow("S = 20") << "wide.LOG" << header(1, 20) + record(46371.5, 20) << "ERROR: File not in correct format!";
    }
    void refusedFiles_leaveTheChartAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const QString path = folder.filePath(name);
        if (!bytes.isNull())
            writeAll(path, bytes);
        // A one-sample run puts something on the chart first, so that a refused load which cleared
        // or replaced it would be noticed below.
        button("ButtonStart")->click();
        Form3->Timer1Timer();
        button("ButtonStop")->click();
        ScriptedDialogs script;
        script.fileChoices = {path};
        button("ButtonLoad")->click();
        QCOMPARE(script.errors, QStringList{error});
        QCOMPARE(LogSeries[0].count(), 1);
        QVERIFY(button("ButtonSave")->isEnabled());
    }

    // No path is queued, so both file dialogs end without a choice. Save is tried while the run
    // records and Load after Stop; each must open its dialog, report no error and keep the sample.
    void cancelledDialogs_changeNothing()
    {
        ScriptedDialogs script;
        button("ButtonStart")->click();
        Form3->Timer1Timer();
        button("ButtonSave")->click();
        button("ButtonStop")->click();
        button("ButtonLoad")->click();
        QCOMPARE(static_cast<int>(script.fileDialogs.size()), 2);
        QVERIFY(script.errors.isEmpty());
        QCOMPARE(LogSeries[0].count(), 1);
    }

    // Samples taken ("sample"), saved ("save"), the run stopped, then an action that would
    // discard them; the question is asked only when samples were taken since the last save.
    void unsavedSamples_areDiscardedOnlyAfterAQuestion_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<bool>("discarded");   // for Close: the program closes
        // These are the texts the window itself uses, one for each action, so a row also proves
        // that the question fits the button. An empty text stands for no question.
        const QString clear(ClearUnsavedLogText), start(StartUnsavedLogText), load(LoadUnsavedLogText),
            close(CloseUnsavedLogText), none;
        QTest::newRow("Clear, never saved, OK") << "sample" << "Clear" << true << clear << true;
        QTest::newRow("Clear, never saved, Cancel") << "sample" << "Clear" << false << clear << false;
        // In the rows for a saved log the prepared answer is Cancel. If a question were asked
        // after all, the samples would stay and the row would fail twice, on the question and on
        // the outcome.
        QTest::newRow("Clear, saved") << "sample save" << "Clear" << false << none << true;
        QTest::newRow("Clear, sampled after the save") << "sample save sample" << "Clear" << false << clear << false;
        QTest::newRow("Start, never saved, Cancel") << "sample" << "Start" << false << start << false;
        QTest::newRow("Start, saved") << "sample save" << "Start" << false << none << true;
        QTest::newRow("Load, never saved, Cancel") << "sample" << "Load" << false << load << false;
        QTest::newRow("Load, never saved, OK") << "sample" << "Load" << true << load << true;
        QTest::newRow("Close, never saved, Cancel") << "sample" << "Close" << false << close << false;
        QTest::newRow("Close, never saved, OK") << "sample" << "Close" << true << close << true;
        QTest::newRow("Close, saved") << "sample save" << "Close" << false << none << true;
    }
    void unsavedSamples_areDiscardedOnlyAfterAQuestion()
    {
        QFETCH(QString, steps);
        QFETCH(QString, action);
        QFETCH(bool, ok);
        QFETCH(QString, question);
        QFETCH(bool, discarded);
        ScriptedDialogs script;
        const QString saved = folder.filePath(QStringLiteral("kept.LOG"));
        const QString other = folder.filePath(QStringLiteral("other.LOG"));
        writeAll(other, header(0, 14));
        // With an interval of 2 s, each "sample" step of two ticks records exactly one sample: the
        // first tick takes it and the second uses up the interval. "sample save sample" therefore
        // records two, the second of them after the save.
        Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(2);
        button("ButtonStart")->click();
        for (const QString& step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("sample")) {
                tickAfterReply();
                tickAfterReply();
            } else {
                script.fileChoices = {saved};
                button("ButtonSave")->click();
            }
        }
        button("ButtonStop")->click();
        const int recorded = LogSeries[0].count();
        QVERIFY(recorded > 0);
        script.answers = {ok};
        bool closes = false;
        if (action == QLatin1String("Close")) {
            // The query is called directly instead of closing the window, so only its verdict is
            // tested and the windows stay up for cleanup().
            closes = Form1->FormCloseQuery();
        } else {
            // The other log is empty, so a Load that goes through leaves 0 points, just as Clear
            // and Start do, and one check below serves all three.
            script.fileChoices = {other};
            // The button of Clear is named ButtonClr; for Start and Load the name is "Button"
            // followed by the action.
            button(qPrintable(QStringLiteral("Button") + (action == QLatin1String("Clear") ? "Clr" : action)))->click();
        }
        QCOMPARE(script.questions, question.isEmpty() ? QStringList{} : QStringList{"Warning: " + question});
        if (action == QLatin1String("Close"))
            QCOMPARE(closes, discarded);
        else
            QCOMPARE(LogSeries[0].count(), discarded ? 0 : recorded);
        // The run was stopped before the action, so recording can be on only if the action was
        // Start and it was allowed to go through.
        QCOMPARE(LoggingActive, action == QLatin1String("Start") && discarded);
    }

    // A log loaded from a file, exported from the keyboard, read back as bytes.
    void exportCsv_writesTheLogAsASheet_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QByteArray>("rows"); // after the header row
        // The sheet's columns are not in the file's order. T7, the last value in the file, comes
        // right after T6 as 1.5, and the two controls, 750 and 716, come before heat wheel,
        // cooling and heating, which are 75, 0 and 600.
        QTest::newRow("one sample of a run")
            << OnePointFile << QByteArray("2026-12-15 12:00:00,21.5,18,-2.5,10,0,20,1.5,450,430,750,716,75,0,600\r\n");
        // In doubles, 3 * 0.1 is slightly more than 0.3 and -399 * 0.1 is not quite -39.9, yet the
        // sheet must show the short forms. It must also write 6100 and 0.001 without an exponent.
        // The file has two series, so twelve fields stay empty and each row keeps its 15 columns.
        QTest::newRow("scaled values read as meant; series the file lacks stay empty")
            << header(2, 2) + doubles({46371.5, 3 * 0.1, -399 * 0.1}) + doubles({46371.5 + 10 / 86400.0, 1e-3, 6100})
            << QByteArray("2026-12-15 12:00:00,0.3,-39.9,,,,,,,,,,,,\r\n"
                          "2026-12-15 12:00:10,0.001,6100,,,,,,,,,,,,\r\n");
        QTest::newRow("an empty log: the header row alone") << header(0, 14) << QByteArray();
    }
    void exportCsv_writesTheLogAsASheet()
    {
        QFETCH(QByteArray, log);
        QFETCH(QByteArray, rows);
        ScriptedDialogs script;
        const QString logPath = folder.filePath(QStringLiteral("sheet.LOG"));
        const QString sheetPath = folder.filePath(QStringLiteral("sheet.CSV"));
        writeAll(logPath, log);
        script.fileChoices = {logPath, sheetPath};
        button("ButtonLoad")->click();
        QPushButton* exportButton = button("ButtonExport");
        QCOMPARE(exportButton->text(), QStringLiteral("Export CSV"));
        QVERIFY(exportButton->focusPolicy() & Qt::TabFocus);
        // The space key on the button takes the place of a mouse click, so the export is shown to
        // work without a mouse.
        QTest::keyClick(exportButton, Qt::Key_Space);
        QVERIFY(script.errors.isEmpty());
        const FileDialogOptions& options = script.fileDialogs.back();
        QCOMPARE(options.filter, QStringLiteral("CSV Excel|*.CSV"));
        QCOMPARE(options.defaultSuffix, QStringLiteral("CSV"));
        QVERIFY(options.promptOverwrite);
        // The degree sign is the single byte B0, not the two bytes UTF-8 would use. The literals
        // are split after it because C is a hexadecimal digit: written together, "\xb0C" would be
        // read as one longer escape.
        const QByteArray headerRow = "\"Time\",\"T1 (\xb0" "C)\",\"T2 (\xb0" "C)\",\"T3 (\xb0" "C)\",\"T4 (\xb0" "C)\","
                                     "\"T5 (\xb0" "C)\",\"T6 (\xb0" "C)\",\"T7 (\xb0" "C)\",\"Supply (m3/h)\",\"Exhaust (m3/h)\","
                                     "\"Supply control (0.1 %)\",\"Exhaust control (0.1 %)\",\"Heatwheel (%)\","
                                     "\"Cooling (0.1 %)\",\"Heating (0.1 %)\"\r\n";
        QCOMPARE(readAll(sheetPath), headerRow + rows);
    }

    // A run's samples survive the program's end without Stop: the next start offers them,
    // OK puts them on the chart as an unsaved log, Cancel discards the file.
    void recoveryFile_afterACrash_isOfferedAtTheNextStart_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("OK restores") << true;
        QTest::newRow("Cancel discards") << false;
    }
    void recoveryFile_afterACrash_isOfferedAtTheNextStart()
    {
        QFETCH(bool, restore);
        const QString path = LogRecoveryPath();
#ifndef Q_OS_WIN
        // Outside Windows the recovery file must follow XDG_DATA_HOME, so whoever runs the tests
        // can decide where it is written.
        QVERIFY(path.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/ventrova/")));
#endif
        button("ButtonStart")->click();
        for (int i = 0; i < 3; ++i) {
            ParamValues[ParamId::TempNtc1] = 100 * i;
            tickAfterReply(); // a sample at each interval's first tick
            for (int tick = 1; tick < 10; ++tick)
                tickAfterReply();
        }
        QCOMPARE(LogSeries[0].count(), 3);
        // The times are copied now, because the restart below empties LogSeries.
        const std::vector<double> times = LogSeries[0].x;
        // The file already holds all three samples while the run is still recording. That is what
        // makes recovery possible, since a crash leaves no chance to write them later.
        QCOMPARE(QFile(path).size(), LogHeaderSize + 3 * LogRecordSize);

        DestroyForms(); // as a crash: no Stop, no question
        startWindows();
        // New windows do not load the file on their own; the chart stays empty until the log is
        // offered and accepted.
        QCOMPARE(LogSeries[0].count(), 0);
        ScriptedDialogs script;
        script.answers.push_back(restore);
        Form3->OfferRecoveredLog(Form1);
        QCOMPARE(script.questions.size(), 1);
        QVERIFY2(script.questions[0].startsWith(QStringLiteral("Warning: The program ended before a recorded log was saved: 3 samples")),
                 qPrintable(script.questions[0]));
        if (restore) {
            QCOMPARE(LogSeries[0].x, times);
            // The raw temperatures 0, 100 and 200 are tenths of a degree.
            QCOMPARE(LogSeries[0].y, (std::vector<double>{0, 10, 20}));
            QCOMPARE(LogSeries[13].count(), 3);
            QVERIFY(LogUnsaved);
            QVERIFY(QFile::exists(path)); // until the log is saved or cleared
            script.fileChoices = {folder.filePath(QStringLiteral("restored.LOG"))};
            button("ButtonSave")->click();
            QVERIFY(script.errors.isEmpty());
        } else {
            QCOMPARE(LogSeries[0].count(), 0);
        }
        // Both rows end here without a file, by different ways: Cancel deletes it at once, while
        // OK keeps it until the save above has put the samples elsewhere.
        QVERIFY(!QFile::exists(path));
        Form3->OfferRecoveredLog(Form1); // nothing left to offer
        QCOMPARE(script.questions.size(), 1);
    }

    // After OK on the question, Start goes on with the restored run: one log, its recovery
    // file and its saved file holding the old samples and the new, the time between a gap.
    // Clear gives the restored run up, so Start begins afresh.
    void restoredRun_continuesAtStart_clearStartsAfresh_data()
    {
        QTest::addColumn<QString>("before"); // what the engineer does between the restore and Start
        QTest::addColumn<bool>("continues");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("Save") << "save" << true;
        QTest::newRow("Clear") << "clear" << false;
    }
    void restoredRun_continuesAtStart_clearStartsAfresh()
    {
        QFETCH(QString, before);
        QFETCH(bool, continues);
        const QString path = LogRecoveryPath();
        button("ButtonStart")->click();
        for (int i = 0; i < 2; ++i) {
            ParamValues[ParamId::TempNtc1] = 100 * i;
            tickAfterReply();
            for (int tick = 1; tick < 10; ++tick)
                tickAfterReply();
        }
        DestroyForms(); // as a crash
        startWindows();
        ScriptedDialogs script;
        script.answers.push_back(true);
        Form3->OfferRecoveredLog(Form1);
        // init() prepared only the windows that are now gone, so the new ones need their timer
        // stopped and the Log window shown again.
        Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        Form3->show();
        QCOMPARE(LogSeries[0].count(), 2);
        if (before == QLatin1String("save")) {
            script.fileChoices = {folder.filePath(QStringLiteral("restored.LOG"))};
            button("ButtonSave")->click();
        } else if (before == QLatin1String("clear")) {
            // The first queued answer was used by the offer to restore; this one is for the
            // question that Clear asks.
            script.answers.push_back(true); // the restored samples were not saved
            button("ButtonClr")->click();
        }
        const qsizetype asked = script.questions.size();
        // The reply makes the values live in the restarted program; without live values a tick
        // takes no sample.
        receiveProcessReply();
        ParamValues[ParamId::TempNtc1] = 300;
        button("ButtonStart")->click();
        QCOMPARE(script.questions.size(), asked); // nothing is lost, nothing to ask
        QVERIFY(LoggingActive);
        Form3->Timer1Timer();
        // The two restored samples and the new one make three. After Clear only the new one is
        // left.
        const int total = continues ? 3 : 1;
        QCOMPARE(LogSeries[0].count(), total);
        QCOMPARE(LogSeries[0].y.back(), 30.0);
        QCOMPARE(LogSeries[0].breaks.size(), std::size_t(continues ? 1 : 0)); // no line across the time it was down
        // In the Save row, saving had already removed the recovery file. Start must therefore
        // write the two old samples to it again before adding the new one, or a second crash would
        // lose the start of the run from it.
        QCOMPARE(QFile(path).size(), LogHeaderSize + total * LogRecordSize);
        const QString saved = folder.filePath(QStringLiteral("continued.LOG"));
        script.fileChoices = {saved};
        button("ButtonSave")->click();
        QCOMPARE(readAll(saved).size(), LogHeaderSize + total * LogRecordSize);
        QVERIFY(script.errors.isEmpty());
    }

    // A run restored after a crash goes on at the interval it was recorded at, though the
    // program started with another (its settings file never heard of the choice).
    void restoredRun_continuesAtItsOwnInterval_data()
    {
        QTest::addColumn<double>("stepSeconds");
        QTest::addColumn<int>("interval"); // in the box after the restore
        QTest::newRow("2 s") << 2.0 << 2;
        QTest::newRow("2 s, one sample missed") << 2.0 << 2;
        QTest::newRow("60 s") << 60.0 << 60;
        // Half a second is not a value the interval box can take, so the box keeps the 10 it
        // started with.
        QTest::newRow("a step the box has not: the box's") << 0.5 << 10;
    }
    void restoredRun_continuesAtItsOwnInterval()
    {
        QFETCH(double, stepSeconds);
        QFETCH(int, interval);
        const bool missed = QByteArray(QTest::currentDataTag()).contains("missed");
        {
            // The block makes sure that the writer is destroyed before new windows look for the
            // file, as it would be when its program had ended.
            LogRecoveryFile file;
            QVERIFY(file.start());
            double ys[LogSeriesCount] = {};
            double x = 46371.5;
            // The time moves on even when a sample is skipped. With 2 s steps and i = 3 missing,
            // the distances are 2, 2, 4 and 2 s, and the interval must still be recognised as 2
            // rather than as the 4 s or an average of 2.5 s.
            for (int i = 0; i < 6; ++i, x += stepSeconds / 86400)
                if (!(missed && i == 3))
                    QVERIFY(file.append(x, ys));
        }
        DestroyForms(); // the program that wrote it is gone
        startWindows();
        Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        // The starting interval differs from the 2 and 60 that are expected after the restore, so
        // those rows cannot pass by chance.
        QCOMPARE(Form3->choices().interval, 10);
        ScriptedDialogs script;
        script.answers = {true};
        Form3->OfferRecoveredLog(Form1);
        QCOMPARE(Form3->choices().interval, interval);
        receiveProcessReply();
        button("ButtonStart")->click(); // continues the restored run
        const int restored = LogSeries[0].count();
        QList<int> added;
        for (int tick = 0; tick < 3; ++tick) {
            tickAfterReply();
            added << LogSeries[0].count() - restored;
        }
        // Three ticks tell the intervals apart: at 2 s the 1st and the 3rd take a sample, while at
        // 10 or 60 s only the 1st does.
        QCOMPARE(added, interval == 2 ? (QList<int>{1, 1, 2}) : (QList<int>{1, 1, 1}));
    }

    // Stop and Clear end the recovery file of a run; a Clear during a run starts it afresh.
    void recoveryFile_goesWithStopAndClear()
    {
        ScriptedDialogs script;
        const QString path = LogRecoveryPath();
        button("ButtonStart")->click();
        Form3->Timer1Timer();
        QCOMPARE(QFile(path).size(), LogHeaderSize + LogRecordSize);
        script.answers.push_back(true); // clear the unsaved sample
        button("ButtonClr")->click();
        // Clearing while recording cuts the file back to its header but does not delete it,
        // because the run goes on and later samples need it.
        QCOMPARE(QFile(path).size(), LogHeaderSize);
        // Stop deletes the file here only because Clear left nothing unsaved. A run stopped with
        // unsaved samples keeps it, as stoppedUnsavedRun_keepsItsRecoveryFile() shows.
        button("ButtonStop")->click();
        QVERIFY(!QFile::exists(path));
        button("ButtonStart")->click();
        QVERIFY(QFile::exists(path));
        button("ButtonStop")->click();
        QVERIFY(!QFile::exists(path));
    }

    // A stopped run that was never saved keeps its recovery file through an export and the
    // program's end, and comes back at the next start; only saving it, or giving it up on
    // purpose, ends the file.
    void stoppedUnsavedRun_keepsItsRecoveryFile_data()
    {
        QTest::addColumn<QString>("then");
        // Two is the whole run and zero means no question at all. An export does not count as a
        // save, so its row still offers both samples.
        QTest::addColumn<int>("offered"); // samples offered at the next start
        QTest::newRow("exported, then the program ends") << "export" << 2;
        QTest::newRow("Clear Log answered Cancel") << "clear-cancel" << 2;
        QTest::newRow("Save Log") << "save" << 0;
        QTest::newRow("Clear Log answered OK") << "clear" << 0;
        QTest::newRow("Load Log over it") << "load" << 0;
        QTest::newRow("Start Log over it") << "start" << 0;
    }
    void stoppedUnsavedRun_keepsItsRecoveryFile()
    {
        QFETCH(QString, then);
        QFETCH(int, offered);
        ScriptedDialogs script;
        button("ButtonStart")->click();
        for (int tick = 0; tick < 11; ++tick)
            tickAfterReply(); // samples at the 1st and the 11th
        button("ButtonStop")->click();
        QCOMPARE(QFile(LogRecoveryPath()).size(), LogHeaderSize + 2 * LogRecordSize);

        const QString loadable = folder.filePath(QStringLiteral("other.LOG"));
        // This log has one point and the run has two, so the count after Load tells which of them
        // is on the chart.
        writeAll(loadable, OnePointFile);
        if (then == QLatin1String("export")) {
            script.fileChoices = {folder.filePath(QStringLiteral("run.CSV"))};
            button("ButtonExport")->click();
        } else if (then == QLatin1String("save")) {
            script.fileChoices = {folder.filePath(QStringLiteral("run.LOG"))};
            button("ButtonSave")->click();
        } else if (then == QLatin1String("clear") || then == QLatin1String("clear-cancel")) {
            script.answers = {then == QLatin1String("clear")};
            button("ButtonClr")->click();
        } else if (then == QLatin1String("load")) {
            script.fileChoices = {loadable};
            script.answers = {true}; // replace the unsaved run
            button("ButtonLoad")->click();
            QCOMPARE(LogSeries[0].count(), 1);
        } else if (then == QLatin1String("start")) {
            // The new run is killed before its first tick, so its recovery file holds no sample,
            // and such a file must not lead to an offer.
            script.answers = {true}; // clear it and start a new log
            button("ButtonStart")->click();
            QVERIFY(LoggingActive);
        }
        QVERIFY(script.errors.isEmpty());

        DestroyForms(); // the program ends by a kill: no Stop, no question
        startWindows();
        // The dialogs' record outlives the restart, so questions asked by Clear, Load or Start are
        // dropped here; otherwise they would be counted as offers.
        script.questions.clear();
        script.answers = {true};
        Form3->OfferRecoveredLog(Form1);
        QCOMPARE(script.questions.size(), offered > 0 ? 1 : 0);
        QCOMPARE(LogSeries[0].count(), offered);
        if (offered > 0)
            QVERIFY(LogUnsaved);
    }

    // Closing ventdesk is no crash: whether the run records or stopped unsaved, once the
    // engineer says OK the recovery file goes, and the next start offers nothing.
    void close_leavesNoRecoveryFile_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::newRow("while recording") << true;
        QTest::newRow("a run stopped unsaved") << false;
    }
    void close_leavesNoRecoveryFile()
    {
        QFETCH(bool, recording);
        ScriptedDialogs script;
        const QString path = LogRecoveryPath();
        button("ButtonStart")->click();
        // One unsaved sample is needed to make closing ask its question.
        Form3->Timer1Timer();
        QVERIFY(QFile::exists(path));
        if (!recording)
            button("ButtonStop")->click();
        script.answers = {true};
        // Unlike the rows for Close above, this really closes the main window, because the
        // recovery file goes only when the close is carried out and not when it is merely allowed.
        QVERIFY(Form1->close());
        QCOMPARE(script.questions.size(), 1);
        QVERIFY(!QFile::exists(path));
    }

    // The box names the file and says why, whichever of the Log's files failed.
    void fileThatCannotBeWritten_saysWhichAndWhy_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Export CSV") << "ButtonExport";
        QTest::newRow("Save Log") << "ButtonSave";
        QTest::newRow("Start Log: the recovery file") << "ButtonStart";
    }
    void fileThatCannotBeWritten_saysWhichAndWhy()
    {
        // This local variable hides the helper function of the same name, which is why the click
        // below has to call ::button.
        QFETCH(QString, button);
        ScriptedDialogs script;
        // The parent folder does not exist, so the file cannot be created. Start Log opens its
        // recovery file at a fixed path, so that row needs another obstacle: a folder put in the
        // file's place.
        QString path = folder.filePath(QStringLiteral("no such folder/run.CSV"));
        QString reason = saveFailureReason(path, QStringLiteral("No such file or directory"));
        if (button == QLatin1String("ButtonStart")) {
            path = LogRecoveryPath();
            QVERIFY(QDir().mkpath(path)); // a folder where the file should be
            reason = saveFailureReason(path, QStringLiteral("Is a directory"));
        }
        script.fileChoices = {path};
        ::button(qPrintable(button))->click();
        // The folder would stop later tests from starting a run. It is removed before the
        // comparisons because a failing QCOMPARE returns from the function at once.
        QDir(LogRecoveryPath()).removeRecursively();
        QCOMPARE(script.errors, QStringList{"ERROR: Cannot write to file."});
        QCOMPARE(script.errorDetails, QStringList{QDir::toNativeSeparators(path) + QLatin1Char('\n') + reason});
    }

private:
    // Shared by all the tests of this object and deleted with it, so files from earlier tests are
    // still there. A new test must not create missing.LOG, which one row expects to be absent.
    QTemporaryDir folder;
};

// The class is visible only in this source file, so this function is how it can be created
// elsewhere. The object has no parent; the caller has to delete it.
QObject* newLogFileTest() { return new LogFileTest; }

#include "LogFileTest.moc"
