// What every window shows of the process values when the controller stops answering: a
// device gone is a lost link at once, a silent controller's values turn stale two poll
// periods after its last reply, and the status line keeps its own timing for the loss.
#include "LiveLook.h"

#include <QTest>

class LiveValuesTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        Form2->show();
        Form4->showGraphFor(10); // the heating line, which marks the outdoor temperature now
        receiveProcessReply();
        checkEveryWindow(true);
    }
    void cleanup() { stopWindows(); }

    void deviceGone_isALostLinkAtOnce_everyWindowGrey()
    {
        QCOMPARE(Form1->LabelInfo->text(), QString(ProcessReceivedText));
        windowsLine().disappear(); // between two ticks, as a pulled adapter
        QCOMPARE(Form1->LabelInfo->text(), QString(NoConnectionText));
        QCOMPARE(Form1->LabelInfo->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Closed"));
        QVERIFY(!Form1->BitBtnHaal->isEnabled() && !Form1->BitBtnZend->isEnabled());
        checkEveryWindow(false);
        for (int tick = 0; tick < 20; ++tick) { // and it stays so
            Form1->Timer1Timer();
            QCOMPARE(Form1->LabelInfo->text(), QString(NoConnectionText));
        }
        checkEveryWindow(false);
    }

    // Two poll periods of silence grey the values; the status line says the link is lost
    // at the 57th tick, as ever. The next reply makes them live again.
    void silentController_greyAfterTwoPollPeriods_lossTextAtTick57()
    {
        int greyTick = 0;
        int lossTick = 0;
        for (int tick = 1; tick <= 60 && lossTick == 0; ++tick) {
            Form1->Timer1Timer();
            if (greyTick == 0 && ProcessValuesStale != 0)
                greyTick = tick;
            if (Form1->LabelInfo->text() == QLatin1String(NoConnectionText))
                lossTick = tick;
            if (tick == LiveReplyAgeTicks - 1)
                checkEveryWindow(true);
            if (tick == LiveReplyAgeTicks) {
                checkEveryWindow(false);
                QCOMPARE(Form1->LabelInfo->text(), QString(ReadingProcessText)); // not lost yet
            }
        }
        QCOMPARE(greyTick, LiveReplyAgeTicks);
        QCOMPARE(LiveReplyAgeTicks, 30);
        QCOMPARE(lossTick, 57);
        checkEveryWindow(false);
        receiveProcessReply();
        checkEveryWindow(true);
    }
};

#include "LiveValuesTest.moc"

QObject* newLiveValuesTest() { return new LiveValuesTest; }
