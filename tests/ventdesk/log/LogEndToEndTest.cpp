// A short run against ventsim: the main window polls the simulator on its own timer, the
// Log window's seconds are ticked by hand and it samples every 2 s what the polls brought.
#include "LogFile.h"
#include "LogTests.h"
#include "ParamIds.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "VentsimSession.h"

#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

class LogEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.stop(); }

    void runAt2Seconds_recordsTheSimulatorsValues()
    {
        session.pollUntilLive();
        QTRY_VERIFY_WITH_TIMEOUT(ParamValues[ParamId::ActualSupplyAir] > 0, 5000); // the simulated supply fan runs
        Form1->BitBtnLog->click();
        Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop(); // its seconds are ticked by hand
        Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(2);
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
        for (int second = 0; second < 5; ++second) { // samples at the 1st, 3rd and 5th
            QTest::qWait(20); // the main window goes on polling meanwhile
            Form3->Timer1Timer();
        }
        QCOMPARE(LogSeries[0].count(), 3);
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonStop"))->click();

        const ChartSeries& t1 = LogSeries[0];
        QVERIFY(std::is_sorted(t1.x.begin(), t1.x.end()));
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
        session.pollUntilLive();
        Form3->findChild<QTimer*>(QStringLiteral("Timer1"))->stop(); // the test ticks the Log by hand
        Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(2);
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
        QVERIFY(script.questions.isEmpty()); // nothing was recorded before
        Form3->Timer1Timer();
        QCOMPARE(LogSeries[0].count(), 1);

        session.loseController();
        for (int tick = 0; tick < 4; ++tick) // two samples fall due
            Form3->Timer1Timer();
        QCOMPARE(LogSeries[0].count(), 1);

        session.bringControllerBack();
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
    VentsimSession session;
};

int main(int argc, char** argv) { return runTestClasses<LogEndToEndTest>(argc, argv); }

#include "LogEndToEndTest.moc"
