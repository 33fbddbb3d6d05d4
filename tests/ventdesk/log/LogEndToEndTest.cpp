// A short run against ventsim with both windows on their own timers: the main window
// polls the simulator, the Log window samples every 2 s what the polls brought.
#include "LogTests.h"
#include "MainWindowFixture.h"
#include "ParamIds.h"
#include "TestMain.h"
#include "VentsimProcess.h"

#include <QPushButton>
#include <QSpinBox>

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

private:
    std::unique_ptr<VentsimProcess> sim;
};

int main(int argc, char** argv) { return runTestClasses<LogEndToEndTest>(argc, argv); }

#include "LogEndToEndTest.moc"
