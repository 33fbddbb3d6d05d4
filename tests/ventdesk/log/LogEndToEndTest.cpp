// A short run against ventsim: the main window polls the simulator on its own timer, the
// Log window's seconds are ticked by hand and it samples every 2 s what the polls brought.
#include "ComPort.h"
#include "DateTimeSerial.h"
#include "LogFile.h"
#include "LogTests.h"
#include "ParamIds.h"
#include "PseudoTerminal.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "TestShots.h"
#include "ValueNews.h"
#include "VentsimSession.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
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
        QSignalSpy replies(&News(), &ValueNews::processBlockStored);
        for (int second = 0; second < 5; ++second) { // samples at the 1st, 3rd and 5th
            QVERIFY(replies.wait(5000)); // the main window goes on polling meanwhile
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

// Find while a run records: the link rests for the seconds the search takes, and the Log,
// on its own timer, takes no sample of the values it last received. The box that reports
// the search, left open, holds nothing: polling and the Log's samples go on under it.
class FindDuringARunTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(session.start());
        Form1->Timer1->start();
        QString error;
        for (PseudoTerminal& port : silent)
            QVERIFY2(port.open(&error), qPrintable(error));
    }
    void cleanup()
    {
        session.stop();
        for (PseudoTerminal& port : silent)
            port.close();
    }

    void find_takesNoSampleWhileItSearches_andItsBoxLeftOpenHoldsNoPoll()
    {
        // Three silent ports before another controller that no number names: the search
        // takes three waits, and port 1 stays with the controller that the link polls.
        VentsimProcess other({"--port", "2", "--byte-time", "100"});
        QVERIFY(other.waitReady());
        const QString otherDevice = QFileInfo(ComPort::portsFolder() + "/COM2").canonicalFilePath();
        QVERIFY(QFile::remove(ComPort::portsFolder() + "/COM2"));
        Form1->findPorts = [&] {
            QList<SerialPortEntry> ports;
            for (PseudoTerminal& port : silent)
                ports.push_back({port.hostPath(), "silent", {}, {}, {}, {}, {}});
            ports.push_back({otherDevice, "other", {}, {}, {}, {}, {}});
            return ports;
        };
        QTRY_COMPARE_WITH_TIMEOUT(Form1->LabelInfo->text(), QString(ProcessReceivedText), 5000);
        Form1->BitBtnLog->click();
        Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(2);
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(LogSeries[0].count(), 1, 3000);

        double restedAt = 0;
        double liveAgainAt = 0;
        QObject context;
        connect(&News(), &ValueNews::valuesTurnedStale, &context, [&](StaleReason reason) {
            if (reason == StaleReason::LinkRests)
                restedAt = CurrentDateTimeSerial();
        });
        connect(&News(), &ValueNews::processBlockStored, &context, [&] {
            if (restedAt > 0 && liveAgainAt == 0)
                liveAgainAt = CurrentDateTimeSerial();
        });
        ScriptedDialogs script;
        script.answers = {false}; // "COM1 names … now. Make it name … instead?"
        int samplesUnderTheBox = 0;
        script.whileShown = [&](const QString& shown) {
            if (!shown.startsWith(QStringLiteral("Find: ")))
                return;
            const int before = LogSeries[0].count();
            static_cast<void>(QTest::qWaitFor([&] { return LogSeries[0].count() >= before + 2; }, 8000)); // counted below
            samplesUnderTheBox = LogSeries[0].count() - before;
            saveShot(Form3, QStringLiteral("find-log-under-the-box"));
        };
        Form1->ButtonFind->click(); // returns at once: the search runs on the link's ticks
        QCOMPARE(Form1->LabelInfo->text(), QString::fromUtf8(SearchingText));
        QVERIFY(!Form1->ButtonFind->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(script.errors.size(), 1, 20000);

        QCOMPARE(samplesUnderTheBox, 2);
        const QString box = script.errors[0];
        QVERIFY2(box.contains(QStringLiteral("other: answered with a process reply\nPort 1 was left as it was.\nThe search took ")),
                 qPrintable(box));
        QVERIFY(restedAt > 0 && liveAgainAt > restedAt);
        for (double x : LogSeries[0].x)
            QVERIFY2(x < restedAt || x >= liveAgainAt, "a sample was taken while the link rested");
        QCOMPARE(LogSeries[0].breaks.size(), std::size_t{1});
        QVERIFY(LogSeries[0].breaks[0] >= liveAgainAt);
        QVERIFY(LogSeries[0].x.front() < restedAt);
        saveShot(Form1, QStringLiteral("find-main-polling-again"));
        Form3->findChild<QPushButton*>(QStringLiteral("ButtonStop"))->click();
    }

private:
    VentsimSession session;
    PseudoTerminal silent[3];
};

int main(int argc, char** argv) { return runTestClasses<LogEndToEndTest, FindDuringARunTest>(argc, argv); }

#include "LogEndToEndTest.moc"
