#include "EditPanel.h"
#include "GraphWindow.h"
#include "Graphs.h"
#include "MainWindowFixture.h"
#include "MenuPages.h"
#include "OverviewWindow.h"
#include "PageControl.h"
#include "ScriptedDialogs.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <memory>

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
        fieldNamed("Supply air 1")->setFocus(Qt::MouseFocusReason);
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

    void graphButton_showsOnlyOnTheFourGraphPages()
    {
        for (int page = 0; page < MenuPageCount; ++page) {
            Form1->PageControl1->setCurrentIndex(page);
            const int menu = MenuPages[page].menu;
            QCOMPARE(Form1->BitBtnGraph->isVisible(), menu == 2 || menu == 10 || menu == 60 || menu == 70);
        }
    }

    void graph_opensOnTheTabOfThePage_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("tab");
        QTest::newRow("M02") << 2 << 0;
        QTest::newRow("M10") << 10 << 1;
        QTest::newRow("M60") << 60 << 2;
        QTest::newRow("M70") << 70 << 3;
    }

    void graph_opensOnTheTabOfThePage()
    {
        QFETCH(int, menu);
        QFETCH(int, tab);
        Form1->PageControl1->setCurrentIndex(PageOfMenu(menu));
        Form1->BitBtnGraph->click();
        QVERIFY(Form4->isVisible());
        QCOMPARE(Form4->findChild<QTabBar*>("TabControl1")->currentIndex(), tab);
        QCOMPARE(Form4->findChild<QTabBar*>("TabControl1")->count(), 4);
        QImage graph(GraphWidth, GraphHeight, QImage::Format_RGB32); // the tab's graph is drawn at once
        DrawGraphOfTab(*std::make_unique<QPainter>(&graph), tab);
        QCOMPARE(Form4->findChild<QLabel*>("Image1")->pixmap().toImage().convertToFormat(QImage::Format_RGB32), graph);
    }

    void graph_onAnotherPage_keepsTheTab()
    {
        Form4->findChild<QTabBar*>("TabControl1")->setCurrentIndex(2);
        Form1->PageControl1->setCurrentIndex(0);
        Form1->BitBtnGraph->click();
        QVERIFY(Form4->isVisible());
        QCOMPARE(Form4->findChild<QTabBar*>("TabControl1")->currentIndex(), 2);
    }
};

#include "CommandsTest.moc"

QObject* newCommandsTest() { return new CommandsTest; }
