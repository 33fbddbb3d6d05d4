// The Overview against ventsim on a pseudo-terminal: its labels fill after the first
// process reply, from the same values as the pages, while the window stays hidden.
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

} // namespace

class OverviewEndToEndTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(session.start());
    }
    void cleanupTestCase() { session.stop(); }

    void labels_fillAfterTheFirstProcessReply_withTheWindowHidden()
    {
        QCOMPARE(labelText("LabelT1_3"), QStringLiteral("XXX"));
        Form1->Timer1->start();
        QTRY_VERIFY_WITH_TIMEOUT(labelText("LabelT1_3") != QStringLiteral("XXX"), 5000);
        Form1->Timer1->stop(); // hold the values still while they are compared
        QVERIFY(!Form2->isVisible());
        QVERIFY(ParamValues[ParamId::ActualSupplyAir] > 0); // the simulated fans run
        for (const char* name : {"LabelT1", "LabelT1_6"})
            QCOMPARE(labelText(name), fieldNamed("Temp NTC1 (ODA)")->text());
        QCOMPARE(labelText("LabelToeM3_4"), fieldNamed("Actual Supply air")->text());
        QCOMPARE(labelText("LabelPExhaust_1"), fieldNamed("Press Exhaust filter")->text());
        QCOMPARE(labelText("LabelToePerc_2"), PercentText(ParamValues[ParamId::SupplyFanControl], 10));
        QCOMPARE(labelText("LabelFIRE_5"), QString());
        QVERIFY(!Form2->findChild<QWidget*>(QStringLiteral("ShapeToeVoerKlep_3"))->isHidden()); // fans run: damper open
    }

    // The controller stops: the labels turn grey and the lamps go out; it comes back: the
    // next process reply shows them live again.
    void lostController_greysTheValuesUntilItAnswersAgain()
    {
        const auto damperLit = [] { return !Form2->findChild<QWidget*>(QStringLiteral("ShapeToeVoerKlep_3"))->isHidden(); };
        QVERIFY(damperLit());
        QCOMPARE(labelColour("LabelToeM3_3"), QColor(0x00, 0x80, 0x80));
        Form1->Timer1->start();
        session.loseController();
        for (const char* name : {"LabelT1", "LabelToeM3_3", "LabelPExhaust_1", "LabelToePerc_6"})
            QCOMPARE(labelColour(name), QColor(0x80, 0x80, 0x80));
        QVERIFY(!damperLit());

        session.bringControllerBack();
        // The restarted unit opens its dampers once its fans run: a reply or two later.
        QTRY_VERIFY_WITH_TIMEOUT(damperLit(), 5000);
        Form1->Timer1->stop();
        for (const char* name : {"LabelT1", "LabelToeM3_3", "LabelPExhaust_1", "LabelToePerc_6"})
            QCOMPARE(labelColour(name), QColor(0x00, 0x80, 0x80));
    }

private:
    VentsimSession session;
};

int main(int argc, char** argv) { return runTestClasses<OverviewEndToEndTest>(argc, argv); }

#include "OverviewEndToEndTest.moc"
