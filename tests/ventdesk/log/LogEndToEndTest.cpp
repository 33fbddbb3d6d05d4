// A short run against ventsim with both windows on their own timers: the main window
// polls the simulator, the Log window samples every 2 s what the polls brought.
#include "LogFile.h"
#include "LogTests.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "ParamIds.h"
#include "TestMain.h"
#include "VentsimProcess.h"

#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

class LogEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sim = std::make_unique<VentsimProcess>(QStringList{"--byte-time", "100"});
        QVERIFY(sim->waitReady());
        startWindows(); // port 1, where ventsim is, opens at start
        Form1->Timer1->start();
    }
    void cleanupTestCase()
    {
        stopWindows();
        sim.reset();
    }

    void runAt2Seconds_recordsTheSimulatorsValues()
    {
        QTRY_VERIFY_WITH_TIMEOUT(ParamValues[ParamId::ActualSupplyAir] > 0, 5000); // the simulated supply fan runs
        Form1->BitBtnLog->click();
        Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(2);
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(LogSeries[0].count(), 3, 7000);
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonStop"))->click();

        const ChartSeries& t1 = LogSeries[0];
        for (int i = 1; i < 3; ++i)
            QVERIFY2(qAbs((t1.x[i] - t1.x[i - 1]) * 86400 - 2) < 0.3, "samples 2 s apart");
        for (int i = 0; i < 3; ++i) {
            // The simulator keeps T7 at the outdoor temperature T1 plus 1.5 °C.
            QVERIFY(qAbs(LogSeries[13].y[i] - t1.y[i] - 1.5) < 1e-9);
            QVERIFY(LogSeries[6].y[i] > 0); // supply airflow in m3/h
            QVERIFY(LogSeries[11].y[i] > 0 && LogSeries[11].y[i] <= 1000); // its fan control in tenths
        }
    }

    // The controller stops and comes back: the samples that fell due meanwhile are not
    // taken, the line breaks there, and the saved file holds the samples taken and no more.
    void lostController_leavesAGapInTheChartAndTheFile()
    {
        ScriptedDialogs script;
        script.answers = {true}; // Start clears the run before, which was not saved
        Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop(); // the test ticks the Log by hand
        Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(2);
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
        QCOMPARE(script.questions.size(), 1);
        Form3->Timer1Timer();
        QCOMPARE(LogSeries[0].count(), 1);

        sim->stop();
        QTRY_COMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        Form1->Timer1->stop(); // nothing arrives on a closed port: the main window is ticked by hand
        tickUntilLinkLost();
        QCOMPARE(Form1->LabelInfo->text(), QString(NoConnectionText));
        for (int tick = 0; tick < 4; ++tick) // two samples fall due
            Form3->Timer1Timer();
        QCOMPARE(LogSeries[0].count(), 1);

        sim = std::make_unique<VentsimProcess>(QStringList{"--byte-time", "100"});
        QVERIFY(sim->waitReady());
        Form1->TimerReopenTimer();
        Form1->Timer1->start();
        QTRY_COMPARE_WITH_TIMEOUT(Form1->LabelInfo->text(), QString(ProcessReceivedText), 5000);
        Form3->Timer1Timer();
        Form3->Timer1Timer();
        QCOMPARE(LogSeries[0].count(), 2);
        QCOMPARE(LogSeries[0].breaks, std::vector<double>{LogSeries[0].x[1]});
        QCOMPARE(LogPointCount, 2);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("gap.LOG"));
        script.fileChoices = {path};
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonSave"))->click();
        QVERIFY(script.errors.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.size(), 12 + 2 * 120);
        LogPoints points;
        QVERIFY(DecodeLog(bytes, points));
        QCOMPARE(points.x, LogSeries[0].x);
        QCOMPARE(points.ys[0], LogSeries[0].y);
    }

private:
    std::unique_ptr<VentsimProcess> sim;
};

int main(int argc, char** argv) { return runTestClasses<LogEndToEndTest>(argc, argv); }

#include "LogEndToEndTest.moc"
