#include "EditPanel.h"
#include "GraphWindow.h"
#include "MainWindowFixture.h"
#include "MenuPages.h"
#include "OverviewWindow.h"
#include "PageControl.h"
#include "ScriptedDialogs.h"

#include <QFrame>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        // As after a good frame: the link has enabled the transfer buttons.
        Form1->BitBtnHaal->setEnabled(true);
        Form1->BitBtnZend->setEnabled(true);
        Form1->PageControl1->setCurrentIndex(PageOfMenu(2));
        enterField(fieldNamed("Supply air 1"));
    }
    void cleanup() { stopWindows(); }

    void send_cancelled_changesNothing()
    {
        ScriptedDialogs script;
        script.answers = {false};
        Form1->BitBtnZend->click();
        QCOMPARE(script.questions, QStringList{"Warning: Sending data from PC to Ventrova XL, sure to do this?"});
        QCOMPARE(LinkState, int32_t{Poll});
        QVERIFY(Form1->BitBtnHaal->isEnabled() && Form1->BitBtnZend->isEnabled());
        QCOMPARE(EditSelection, slotNamed("Supply air 1"));
    }

    void send_confirmed_closesThePanel_andHandsOverToTheLink()
    {
        ScriptedDialogs script;
        script.answers = {true};
        Form1->BitBtnZend->click();
        QCOMPARE(LinkState, int32_t{SendControls});
        QVERIFY(!Form1->BitBtnHaal->isEnabled() && !Form1->BitBtnZend->isEnabled());
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
    }

    void send_refusesAControlBlockThatWasNeverRead_data()
    {
        QTest::addColumn<int>("known");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a control stepped, the rest never read") << 0 << 1 << true;
        QTest::newRow("a control stepped after Get or Load") << 1 << 1 << false;
        QTest::newRow("only a clock setting changed") << 0 << 366 << false;
    }

    void send_refusesAControlBlockThatWasNeverRead()
    {
        QFETCH(int, known);
        QFETCH(int, id);
        QFETCH(bool, refused);
        ControlBlockKnown = known;
        ParamValues[id] = 500;
        ScriptedDialogs script;
        script.answers = {true};
        Form1->BitBtnZend->click();
        if (refused) {
            QCOMPARE(script.errors, QStringList{"Warning: Read the settings with Get before sending."});
            QVERIFY(script.questions.isEmpty());
            QCOMPARE(LinkState, int32_t{Poll});
            QVERIFY(Form1->BitBtnHaal->isEnabled() && Form1->BitBtnZend->isEnabled());
        } else {
            QVERIFY(script.errors.isEmpty());
            QCOMPARE(script.questions.size(), 1);
            QCOMPARE(LinkState, int32_t{SendControls});
        }
    }

    void get_clearsEveryFlag_closesThePanel_andHandsOverToTheLink()
    {
        std::fill(std::begin(ChangedFlags), std::end(ChangedFlags), 1);
        Form1->BitBtnHaal->click();
        QVERIFY(std::all_of(std::begin(ChangedFlags), std::end(ChangedFlags), [](int32_t f) { return f == 0; }));
        QCOMPARE(LinkState, int32_t{GetControls});
        QVERIFY(!Form1->BitBtnHaal->isEnabled() && !Form1->BitBtnZend->isEnabled());
        QCOMPARE(EditSelection, -1);
    }

    void overviewAndLog_toggleTheirWindows()
    {
        Form1->BitBtnVelumo->click();
        QVERIFY(Form2->isVisible());
        Form1->BitBtnVelumo->click();
        QVERIFY(!Form2->isVisible());
        Form1->BitBtnLog->click();
        QVERIFY(Form3->isVisible());
        Form1->BitBtnLog->click();
        QVERIFY(!Form3->isVisible());
    }

    void graphButton_showsOnGraphPages_andOpensTheirTab_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("tab"); // -1: the tab the window had (2 here)
        QTest::newRow("M02") << 2 << true << 0;
        QTest::newRow("M10") << 10 << true << 1;
        QTest::newRow("M60") << 60 << true << 2;
        QTest::newRow("M70") << 70 << true << 3;
        QTest::newRow("M01, the first page") << 1 << false << -1;
        QTest::newRow("M05") << 5 << false << -1;
        QTest::newRow("M99, the last page") << 99 << false << -1;
    }

    void graphButton_showsOnGraphPages_andOpensTheirTab()
    {
        QFETCH(int, menu);
        QFETCH(bool, visible);
        QFETCH(int, tab);
        auto* tabs = Form4->findChild<QTabBar*>(QStringLiteral("TabControl1"));
        QVERIFY(tabs);
        tabs->setCurrentIndex(2);
        Form1->PageControl1->setCurrentIndex(PageOfMenu(menu == 1 ? 2 : 1)); // a real change, even to M01
        Form1->PageControl1->setCurrentIndex(PageOfMenu(menu));
        QCOMPARE(Form1->BitBtnGraph->isVisible(), visible);
        Form1->BitBtnGraph->click(); // also from a page without a graph, as at start
        QVERIFY(Form4->isVisible());
        QCOMPARE(tabs->currentIndex(), tab < 0 ? 2 : tab);
    }
};

#include "CommandsTest.moc"

QObject* newCommandsTest() { return new CommandsTest; }
