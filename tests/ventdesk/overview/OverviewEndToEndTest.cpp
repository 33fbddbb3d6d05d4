// The Overview against ventsim on a pseudo-terminal: its labels fill from the same values
// as the pages, at once when it opens after polling that went on while it was hidden.
#include "MainWindowFixture.h"
#include "OverviewItems.h"
#include "OverviewWindow.h"
#include "ParamIds.h"
#include "TestMain.h"
#include "VentsimSession.h"

#include <QLabel>

namespace {

QString labelText(const char* name) { return Form2->findChild<QLabel*>(QLatin1String(name))->text(); }
QColor labelColour(const char* name)
{
    return Form2->findChild<QLabel*>(QLatin1String(name))->palette().color(QPalette::WindowText);
}
bool damperLit() { return !Form2->findChild<QWidget*>(QStringLiteral("ShapeToeVoerKlep_3"))->isHidden(); }

const QColor Live(0x00, 0x80, 0x80);
const QColor Stale(0x80, 0x80, 0x80);

} // namespace

class OverviewEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(session.start()); }
    void cleanup() { session.stop(); }

    void labels_showTheLatestReply_whenTheWindowOpensAfterPolling()
    {
        QCOMPARE(labelText("LabelT1_3"), QStringLiteral("XXX"));
        session.pollUntilLive();
        // the simulated fans run: the damper is open
        QTRY_VERIFY_WITH_TIMEOUT(ParamValues[ParamId::ActualSupplyAir] > 0 && ParamValues[ParamId::SupplyDamperOpen] != 0, 5000);
        Form1->Timer1->stop(); // hold the values still while they are compared
        QVERIFY(!Form2->isVisible());
        Form2->show();
        QVERIFY(damperLit());
        for (const char* name : {"LabelT1", "LabelT1_6"})
            QCOMPARE(labelText(name), fieldNamed("Temp NTC1 (ODA)")->text());
        QCOMPARE(labelText("LabelToeM3_4"), fieldNamed("Actual Supply air")->text());
        QCOMPARE(labelText("LabelPExhaust_1"), fieldNamed("Press Exhaust filter")->text());
        QCOMPARE(labelText("LabelToePerc_2"), PercentText(ParamValues[ParamId::SupplyFanControl], 10));
        QCOMPARE(labelText("LabelFIRE_5"), QString());
    }

    // The controller stops: the labels turn grey and the lamps go out; it comes back: the
    // next process reply shows them live again.
    void lostController_greysTheValuesUntilItAnswersAgain()
    {
        Form2->show();
        session.pollUntilLive();
        QTRY_VERIFY_WITH_TIMEOUT(damperLit(), 5000);
        QCOMPARE(labelColour("LabelToeM3_3"), Live);
        session.loseController();
        for (const char* name : {"LabelT1", "LabelToeM3_3", "LabelPExhaust_1", "LabelToePerc_6"})
            QCOMPARE(labelColour(name), Stale);
        QVERIFY(!damperLit());

        session.bringControllerBack();
        QTRY_VERIFY_WITH_TIMEOUT(damperLit(), 5000);
        Form1->Timer1->stop();
        for (const char* name : {"LabelT1", "LabelToeM3_3", "LabelPExhaust_1", "LabelToePerc_6"})
            QCOMPARE(labelColour(name), Live);
    }

private:
    VentsimSession session;
};

int main(int argc, char** argv) { return runTestClasses<OverviewEndToEndTest>(argc, argv); }

#include "OverviewEndToEndTest.moc"
