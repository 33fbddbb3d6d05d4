/*
 * Drives the main window as an engineer would, by clicks, keys and ticks of its timer, and checks
 * what its port box, pages, large buttons, status panel and receive bar then show. QtTest calls
 * init and cleanup around each test and each data row, so windows are built anew for each. The
 * forms are reached through the globals Form1 to Form4, and a scripted serial line stands in for
 * the controller. Tests that count paint events first let the opening frame out, then attach a
 * PaintCount, act, and give the event loop time to deliver the paints.
 */
#include "MainWindowFixture.h"
#include "ComPort.h"
#include "GraphWindow.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "ReceiveBar.h"
#include "OverviewWindow.h"
#include "PageControl.h"
#include "ParamIds.h"
#include "ScreenFitChecks.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "TestShots.h"
#include "UpDown.h"
#include "ValueStore.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>

// The port numbers the box offers: Windows numbers its ports up to 256.
#ifdef Q_OS_WIN
constexpr int HighestPort = HighestWindowsPortNumber;
#else
// The data rows below hold for either limit: ports 7 and 12 lie within both, and 300 lies beyond
// both.
constexpr int HighestPort = 16;
#endif
#include <QToolButton>

namespace {

// Counts the paint events that a widget receives.
class PaintCount final : public QObject {
public:
    // Counting begins here, so create a counter only after the paints that should not count. Qt
    // drops a filter object that is destroyed, so a counter may live on the stack of a test and go
    // before its widget does.
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a paint and 0 for other events. Returning false afterwards
        // passes the event on, so the widget still draws itself as it would without the counter.
        count += event->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

} // namespace

// The class is declared in this source file and not in a header, so the moc output has to be
// included at the end of the file for the Q_OBJECT code to be compiled.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindows(); }
    void cleanup() { stopWindows(); }

    void start_createsFourWindows_onlyTheMainOneVisible()
    {
        // A failed QVERIFY returns from the test, so the lines below never follow a null form.
        QVERIFY(Form1 && Form2 && Form3 && Form4);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Ventrova XL Control Center v3.04"));
        QCOMPARE(Form2->windowTitle(), QStringLiteral("Overview"));
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Log"));
        QCOMPARE(Form4->windowTitle(), QStringLiteral("Graph's"));
        QVERIFY(Form1->isVisible());
        QVERIFY(!Form2->isVisible() && !Form3->isVisible() && !Form4->isVisible());
        QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void start_showsInitialStateOfEveryComponent()
    {
        QCOMPARE(Form1->EditComNr->text(), QStringLiteral("1"));
        QCOMPARE(Form1->LabelComOpen->text(), QStringLiteral("Open")); // the scripted line stands at port 1
        QCOMPARE(Form1->Label7->text(), QStringLiteral("Receiving"));
        QCOMPARE(Form1->ProgressBarRec->value(), 0);
        QCOMPARE(Form1->LabelInfo->text(), QStringLiteral("No action"));
        // Compared with the window's own text colour and not with a fixed one, so the check holds
        // under a light or a dark palette.
        QCOMPARE(Form1->LabelInfo->palette().color(QPalette::WindowText),
                 Form1->palette().color(QPalette::WindowText));
        QVERIFY(!Form1->PanelEdit->isVisible());
        QCOMPARE(Form1->Timer1->interval(), 100);
        // The close test below starts Form1's timer by hand, so whether the timer runs by itself
        // is checked on a second form, fresh from its constructor and never shown.
        const TForm1 another(new FakeSerialLine);
        QVERIFY(another.Timer1->isActive()); // runs from creation
        QCOMPARE(ValuesStale, 1);
    }

    // The main window opens port 1 at start. On the PC's port in a test no simulator
    // stands there, and the port must never fall back to the host's own /dev/ttyS0.
    void port1_inATest_namesNoDeviceOfTheHost()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows' COM1 is the system's own port: no ports folder stands before it");
#else
        // Built without a line of its own, unlike the form in the test above, so it goes to the
        // real port class.
        const TForm1 onThePcsPort;
        QVERIFY(!onThePcsPort.ApdComPort1->isOpen());
        // Being closed proves too little: a device of the host that refuses to open would leave
        // the port closed as well. The reason must say that no device was named.
        QVERIFY2(onThePcsPort.ApdComPort1->closedReason().contains(QLatin1String(NoDevice)),
                 qPrintable(onThePcsPort.ApdComPort1->closedReason()));
#endif
    }

    void largeButtons_standAtTheirPlaces_getAndSendDisabled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("Get") << "BitBtnHaal" << "Get" << false;
        QTest::newRow("Send") << "BitBtnZend" << "Send" << false;
        QTest::newRow("Overview") << "BitBtnVelumo" << "Overview" << true;
        QTest::newRow("Log") << "BitBtnLog" << "Log" << true;
        QTest::newRow("Load") << "BitBtnLoad" << "Load" << true;
        QTest::newRow("Save") << "BitBtnSave" << "Save" << true;
        QTest::newRow("Graph") << "BitBtnGraph" << "Graph" << true;
        QTest::newRow("EXCEL") << "BitBtnExcel" << "EXCEL" << true;
    }

    void largeButtons_standAtTheirPlaces_getAndSendDisabled()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        auto* button = Form1->findChild<QPushButton*>(name);
        // findChild gives null when no button bears the name, and the checks below follow the
        // pointer.
        QVERIFY(button);
        // The caption reads as it stands; its mnemonic only underlines a letter.
        QCOMPARE(QString(button->text()).remove(QLatin1Char('&')), caption);
        // A screen reader must hear the bare caption, without the mnemonic's ampersand.
        QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), caption);
        QCOMPARE(button->isEnabled(), enabled);
        QVERIFY(!button->icon().isNull());
        // Inside the window, above the pages, and clear of the other large buttons but for
        // the one-pixel edge that neighbours share.
        QVERIFY(Form1->rect().contains(button->geometry()));
        // QRect's bottom is the last row inside the rectangle. A button at y 0 with height 40 has
        // bottom 39, so pages that start at 40 pass and pages that start at 39 fail.
        QVERIFY(button->geometry().bottom() < Form1->PageControl1->geometry().top());
        // The search also finds the button itself, which is passed over. Only the width of the
        // overlap is measured: buttons over columns 10 to 50 and 50 to 90 share one column and
        // pass, while two that share a row of pixels overlap by their whole width and fail.
        for (auto* other : Form1->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^BitBtn"))))
            QVERIFY2(other == button || other->geometry().intersected(button->geometry()).width() <= 1,
                     qPrintable(other->objectName()));
    }

    void pages_haveTwentyTabsInOrder_firstActive()
    {
        const QStringList captions = {
            "M01 Actual Controls", "M02 Ventilation", "M03 Heat Wheel", "M04 Ventilation setting",
            "M05 Digital Input", "M06 Relay", "M07 Analog Ouput", "M08 Communication", "M09 Analog Input",
            "M10 Temp Control", "M11 Bypass Settings", "M12 Heat Exchanger Settings", "M13 Preheat frost",
            "M20 Failure's", "M50 Miscellaneous", "M60 Time clock", "M70 Filters", "M80 Modbus",
            "M90 SD card", "M99 Service"};
        // Checked before the loops, which use 20 as their bound for the tabs, the pages and the
        // scroll boxes.
        QCOMPARE(Form1->PageControl1->count(), 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(Form1->PageControl1->tabText(i), captions[i]);
        QCOMPARE(Form1->PageControl1->currentIndex(), 0);
        QVERIFY(Form1->rect().contains(Form1->PageControl1->geometry()));
        // Every scroll box is wholly inside its page.
        for (int i = 0; i < 20; ++i) {
            // The page is brought to the front before it is measured, since Qt may leave the
            // layout of a hidden page until it is shown. The rectangles compare only because a
            // widget's geometry is given in its parent's coordinates.
            Form1->PageControl1->setCurrentIndex(i);
            QVERIFY2(Form1->PageControl1->page(i)->rect().contains(Form1->ScrollBoxes[i]->geometry()),
                     qPrintable(captions[i]));
        }
    }

    void portSelector_stopsAt1AndTheHighestPort()
    {
        Form1->UpDown1->downButton()->click();
        QCOMPARE(Form1->EditComNr->text(), QStringLiteral("1"));
        // From port 1 it takes HighestPort - 1 clicks to reach the top, so the last five must
        // change nothing. With 16 ports that is 20 clicks, of which 15 move.
        for (int i = 0; i < HighestPort + 4; ++i)
            Form1->UpDown1->upButton()->click();
        QCOMPARE(Form1->EditComNr->text(), QString::number(HighestPort));
    }

    // Entered by Tab, the box's number is selected: a typed number replaces it.
    void portBox_stepsWithUpAndDown_andTakesATypedNumber_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("changes"); // of the port, opening it anew each time
        QTest::newRow("Up") << QList<int>{Qt::Key_Up} << "2" << 1;
        // The port goes 2, 3, 4 and back to 3: four changes, each of which opens a port.
        QTest::newRow("Up three times, Down once") << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Down} << "3" << 4;
        QTest::newRow("Down stops at 1") << QList<int>{Qt::Key_Down} << "1" << 0;
        // The surplus presses at the top must not signal a change, or the same port would be
        // opened again: of 20 presses with 16 ports, 15 count.
        QTest::newRow("Up stops at the highest port") << QList<int>(HighestPort + 4, Qt::Key_Up)
                                                      << QString::number(HighestPort) << HighestPort - 1;
        QTest::newRow("Space moves nothing") << QList<int>{Qt::Key_Space, Qt::Key_Return} << "1" << 0;
        QTest::newRow("12 taken at Enter, not at each key") << QList<int>{Qt::Key_1, Qt::Key_2, Qt::Key_Return} << "12" << 1;
        QTest::newRow("7 taken on leaving the box") << QList<int>{Qt::Key_7, Qt::Key_Tab} << "7" << 1;
        QTest::newRow("300 lies beyond the highest port: back to 1")
            << QList<int>{Qt::Key_3, Qt::Key_0, Qt::Key_0, Qt::Key_Return} << "1" << 0;
        QTest::newRow("0 lies below the range: back to 1") << QList<int>{Qt::Key_0, Qt::Key_Return} << "1" << 0;
        // The number is selected on entry, so one Backspace empties the box whatever its length.
        QTest::newRow("emptied: back to 1") << QList<int>{Qt::Key_Backspace, Qt::Key_Tab} << "1" << 0;
        // Escape comes before the Tab, so leaving the box finds the old number there and has
        // nothing to take.
        QTest::newRow("Escape puts the number back") << QList<int>{Qt::Key_5, Qt::Key_Escape, Qt::Key_Tab} << "1" << 0;
        // Two changes: the typed 5 is taken first, then the step from 5 to 6. A step from the old
        // port would have ended at 2.
        QTest::newRow("Up steps from the typed number") << QList<int>{Qt::Key_5, Qt::Key_Up} << "6" << 2;
    }

    void portBox_stepsWithUpAndDown_andTakesATypedNumber()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, port);
        QFETCH(int, changes);
        QSignalSpy moved(Form1->UpDown1, &UpDown::positionChanged);
        Form1->ButtonPorts->setFocus(Qt::TabFocusReason);
        // Going back from the button behind the box gives the focus a keyboard reason, on which a
        // QLineEdit selects its text. A plain setFocus would leave the number unselected, and
        // typed digits would be added to it.
        QTest::keyClick(Form1->ButtonPorts, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), Form1->EditComNr);
        // Each key goes to the widget that holds the focus at that moment, so after a Tab the next
        // key would land outside the box.
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(Form1->EditComNr->text(), port);
        QCOMPARE(Form1->UpDown1->position(), port.toInt());
        QCOMPARE(moved.count(), changes);
        // The text, the arrows' position and the port itself must agree, as each could lag behind
        // the others.
        QCOMPARE(Form1->ApdComPort1->portNumber(), port.toInt());
    }

    // A Space meant for the button after the port box once landed on the arrows.
    void tabChain_passesOverThePortArrows()
    {
        Form1->EditComNr->setFocus(Qt::TabFocusReason);
        QList<QWidget*> chain;
        // The empty chain lets the first round run although the focus is still on the starting
        // box. The limit of 100 ends the walk if the focus never comes back, and the check after
        // it then fails.
        for (int i = 0; i < 100 && (chain.isEmpty() || QApplication::focusWidget() != Form1->EditComNr); ++i) {
            chain << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), Form1->EditComNr); // round the whole window
        // Shows that the walk did reach other controls, without which the two checks below would
        // prove nothing. This button suits because it is enabled from the start, where Get and
        // Send are not.
        QVERIFY(chain.contains(Form1->BitBtnVelumo));
        QVERIFY(!chain.contains(Form1->UpDown1->upButton()));
        QVERIFY(!chain.contains(Form1->UpDown1->downButton()));
    }

    // A progress bar repaints at once on a new value, a trip to the display inside the
    // link's tick: "Receiving" is drawn in the event loop's pass after it instead.
    void receivedBytes_drawTheBarAfterTheTick_notInsideIt()
    {
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QCoreApplication::processEvents(); // the first frame is out
        PaintCount paints(Form1->ProgressBarRec);
        windowsLine().inject(QByteArray(100, '\x5A'));
        // Called directly, with no event loop running in between, so a paint counted by the next
        // checks can only have been drawn at once, inside the tick. An update that was merely
        // requested waits until QTRY_COMPARE runs the loop.
        Form1->Timer1Timer();
        QCOMPARE(Form1->ProgressBarRec->value(), 100);
        QCOMPARE(paints.count, 0);
        QTRY_COMPARE(paints.count, 1);
    }

    // "Receiving" fills its share of the width in the highlight colour, a count beyond the
    // range as a full bar, on the base colour elsewhere.
    void receiveBar_fillsItsShareInTheHighlight_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("filledTo"); // pixels from the left end
        QTest::newRow("nothing") << 0 << 0;
        // The bar's range ends at 220 and its full fill at 60 pixels, so 110 gives 110 / 220 * 60
        // = 30.
        QTest::newRow("half") << 110 << 30;
        QTest::newRow("whole frame's worth") << 220 << 60;
        QTest::newRow("beyond the range") << 403 << 60;
    }
    void receiveBar_fillsItsShareInTheHighlight()
    {
        QFETCH(int, count);
        QFETCH(int, filledTo);
        ReceiveBar* bar = Form1->ProgressBarRec;
        bar->showCount(count);
        QCOMPARE(bar->value(), std::min(count, bar->maximum()));
        const QImage picture = bar->grab().toImage();
        const int middle = picture.height() / 2;
        const QColor highlight = bar->palette().color(QPalette::Highlight);
        const QColor base = bar->palette().color(QPalette::Base);
        for (int x = 2; x < picture.width() - 2; ++x) {
            // The two columns at the edge of the fill may be either colour and get an invalid
            // QColor, which skips them. For a fill of 30, columns 2 to 28 must be highlight, 29
            // and 30 are left open, and from 31 on the base colour is due.
            const QColor expected = x < filledTo - 1 ? highlight : x > filledTo ? base : QColor();
            if (expected.isValid())
                QVERIFY2(picture.pixelColor(x, middle) == expected,
                         qPrintable(QStringLiteral("x %1: %2").arg(x).arg(picture.pixelColor(x, middle).name())));
        }
    }

    // The status line changes twice a poll: it repaints itself alone, not the panel and
    // the window behind it.
    void statusOfAPoll_repaintsTheStatusLineAlone()
    {
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QCoreApplication::processEvents(); // the first frame is out
        PaintCount line(Form1->LabelInfo);
        PaintCount panel(Form1->Panel1);
        Form1->ShowStatus(QStringLiteral("Reading process data"), Qt::blue);
        QTRY_COMPARE(line.count, 1);
        // Read only after the line's own paint has arrived, since before that a zero would merely
        // mean that nothing had been drawn yet.
        QCOMPARE(panel.count, 0);
    }

    // A reply repaints the fields whose values changed, not the page behind them.
    void replyOfAPoll_repaintsTheChangedFieldAlone()
    {
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QLineEdit* field = fieldNamed("Temp NTC1 (ODA)");
        QLineEdit* unchanged = fieldNamed("Temp NTC2 (SUP)");
        // A hidden widget gets no paint events, so with the field on a page behind, the counts
        // would say nothing about the reply.
        QVERIFY(field && unchanged && field->isVisible());
        // The first reply fills the fields, so the second differs from it in one value only.
        receiveProcessReply();
        QCoreApplication::processEvents(); // the first frame is out
        PaintCount changed(field);
        PaintCount same(unchanged);
        PaintCount page(field->parentWidget());
        ParamValues[ParamId::TempNtc1] += 10;
        receiveProcessReply();
        QTRY_COMPARE(changed.count, 1);
        QCOMPARE(same.count, 0);
        QCOMPARE(page.count, 0);
    }

    // Long texts in the status panel show whole, alone or over a second line, and the panel
    // says all of it to a screen reader.
    void statusPanel_showsEveryTextWhole_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("second"); // the journal's notice; empty: none
        const QString confirmed = QStringLiteral("Settings written and confirmed by Ventrova XL");
        const QString setAside = QStringLiteral("The journal does not verify (line 2: bad prev). It was kept as "
                                                "journal.jsonl.2026-12-15T120000Z; a new journal begins.");
        QTest::newRow("alone") << confirmed << QString();
        QTest::newRow("over a short second line") << confirmed << QStringLiteral("No setting changed outside ventdesk since 12-11-2026");
        QTest::newRow("over a long second line") << confirmed << setAside;
        QTest::newRow("longer than two lines' worth alone") << confirmed + QStringLiteral(" after the second write, at 12:00") << QString();
    }
    void statusPanel_showsEveryTextWhole()
    {
        QFETCH(QString, status);
        QFETCH(QString, second);
        Form1->ShowStatus(status, QColor(0x00, 0x80, 0x00));
        Form1->ShowVisitNotice(second, Qt::red);
        QCOMPARE(Form1->LabelInfo->text(), status);
        const QStringList cut = cutTexts(Form1->Panel1);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        const QRect inside = Form1->Panel1->contentsRect();
        // Hidden labels are left out, as their place says nothing about what the engineer sees.
        // isVisibleTo asks about the label within the panel, whether or not the window itself is
        // on the screen.
        for (const QLabel* label : Form1->Panel1->findChildren<QLabel*>())
            if (label->isVisibleTo(Form1->Panel1))
                QVERIFY2(inside.contains(label->geometry()), qPrintable(label->text()));
        // Without a notice the name must end with the status, with no empty second line after it.
        QCOMPARE(Form1->Panel1->accessibleName(), second.isEmpty() ? status : status + QLatin1Char('\n') + second);
        // The row's name becomes part of the picture's name, with hyphens for spaces, as in
        // status-panel-over-a-short-second-line. Two rows of the same name would share one
        // picture.
        saveShot(Form1->Panel1, QStringLiteral("status-panel-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
    }

    // The fleet's line takes the second line when nothing else stands there; a journal
    // changed on the server goes before the visit's notice, never before the read-again warning.
    void statusPanel_fleetLineTakesItsTurn_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("readAgain");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fleet alone") << QString() << false << false << "LabelFleet";
        QTest::newRow("the visit's notice first") << "No setting changed outside ventdesk since 12-11-2026" << false << false << "LabelVisitNotice";
        QTest::newRow("a changed journal before the notice") << "No setting changed outside ventdesk since 12-11-2026" << true << false << "LabelFleet";
        // Here the fleet's line is itself a warning, and still gives way.
        QTest::newRow("read again before all") << QString() << true << true << "LabelReadAgain";
    }
    void statusPanel_fleetLineTakesItsTurn()
    {
        QFETCH(QString, notice);
        QFETCH(bool, warning);
        QFETCH(bool, readAgain);
        QFETCH(QString, shown);
        Form1->ShowVisitNotice(notice, Qt::red);
        const QString fleet = warning ? QStringLiteral("Fleet: The journal of J. Smit was changed on the server at line 7; "
                                                       "ventdesk keeps the copy it had")
                                      : QStringLiteral("Fleet: up to date 11:40 (14 laptops, 312 visits)");
        Form1->ShowFleetStanding(fleet, warning);
        // Comes after the other two texts are set, so the warning has to displace a line that
        // already stands there.
        if (readAgain)
            Form1->ControlBlockForgotten(ForgetReason::LinkLost);
        QStringList visible;
        for (QLabel* label : {Form1->LabelReadAgain, Form1->LabelVisitNotice, Form1->LabelFleet})
            if (label->isVisibleTo(Form1->Panel1))
                visible << label->objectName();
        // Comparing the whole list demands that exactly one of the three labels shows, not merely
        // that the expected one is among them.
        QCOMPARE(visible, QStringList{shown});
        const QStringList cut = cutTexts(Form1->Panel1);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void close_whileLogging_asksOnce_cancelKeepsRunning()
    {
        ScriptedDialogs script;
        // Started by hand so that the checks on it mean something: it must still run after a
        // cancelled close and stand still after a real one.
        Form1->Timer1->start();
        LoggingActive = true;
        // The scripted answer false is Cancel, on which close() returns false and the window
        // stays.
        script.answers = {false};
        QVERIFY(!Form1->close());
        QCOMPARE(script.questions,
                 QStringList{"Warning: Logging active, sure to close application?"});
        QVERIFY(Form1->isVisible());
        QVERIFY(Form1->Timer1->isActive());

        script.answers = {true};
        QVERIFY(Form1->close());
        // The list goes on from the first close, so two entries mean one question for each close.
        QCOMPARE(script.questions.size(), 2);
        QVERIFY(!Form1->Timer1->isActive());
    }

    void close_withoutLogging_asksNothing()
    {
        // The script is there although no question is expected: one that did come up would be
        // recorded in it and fail the check below.
        ScriptedDialogs script;
        QVERIFY(Form1->close());
        QVERIFY(script.questions.isEmpty());
        QVERIFY(!Form1->Timer1->isActive());
    }
};

#include "MainWindowTest.moc"

// The class is visible in this file only, so others get it as a plain QObject. It has no parent,
// which leaves its deletion to the caller.
QObject* newMainWindowTest() { return new MainWindowTest; }
