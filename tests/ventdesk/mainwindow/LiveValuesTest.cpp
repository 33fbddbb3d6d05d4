// What every window shows of the process values when the controller stops answering: a
// device gone is a lost link at once, a silent controller's values turn stale two poll
// periods after its last reply, and the status line keeps its own timing for the loss.
#include "GraphWindow.h"
#include "MainWindowFixture.h"
#include "OverviewItems.h"
#include "OverviewWindow.h"
#include "PageRows.h"

#include <QLabel>
#include <QTest>

namespace {

const QColor Grey(0x80, 0x80, 0x80);
const QColor LiveTeal(0x00, 0x80, 0x80);

// The text colours of the Overview's value labels, each once.
QList<QColor> overviewValueColours()
{
    QList<QColor> colours;
    for (int role = 0; role < OverviewRoleCount; ++role) {
        if (OverviewRoles[role].look != ItemLook::Value)
            continue;
        for (int panel = 0; panel < OverviewPanelCount; ++panel) {
            const char* name = OverviewRoles[role].names[panel];
            const auto* label = name ? Form2->findChild<QLabel*>(QLatin1String(name)) : nullptr;
            const QColor colour = label ? label->palette().color(QPalette::WindowText) : QColor();
            if (label && !colours.contains(colour))
                colours << colour;
        }
    }
    return colours;
}

QLabel* measuredNotLive() { return Form4->findChild<QLabel*>(QStringLiteral("LabelMeasuredNotLive")); }

// The pages, the Overview and the Graph window all show the process values as live, or all as stale.
void checkEveryWindow(bool live)
{
    QCOMPARE(textColour(fieldNamed("Temp NTC1 (ODA)")), live ? QColor(Qt::black) : Grey);
    QCOMPARE(overviewValueColours(), QList<QColor>({live ? LiveTeal : Grey}));
    QCOMPARE(measuredNotLive()->isVisible(), !live);
}

} // namespace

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
