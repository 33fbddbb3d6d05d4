/*
 * Clicks the main window's command buttons and checks what they do to the link, the stored values
 * and the other windows. A Send moves LinkState from Poll to ReadBeforeSend; once answerSendRead
 * has delivered the controller's settings, the question is asked and its answer leads to
 * SendControls or back to Poll. The tests call Timer1Timer by hand, since bytes go out on a tick,
 * and read them from windowsLine(). ControlBlockKnown decides whether changed controls may be sent
 * at all. The later tests cover the Overview, Log and Graph windows.
 */
#include "ControlsFile.h"
#include "DeviceLink.h"
#include "EditPanel.h"
#include "GraphWindow.h"
#include "Graphs.h"
#include "MainWindowFixture.h"
#include "MenuPages.h"
#include "OverviewWindow.h"
#include "PageControl.h"
#include "ParamIds.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        enableTransferButtons();
        Form1->PageControl1->setCurrentIndex(PageOfMenu(2));
        // Opens the editing panel on Supply air 1, so a test can tell whether a command keeps that
        // selection or closes the panel, which sets EditSelection to -1.
        enterField(fieldNamed("Supply air 1"));
    }
    void cleanup() { stopWindows(); }

    // The question waits for the controller's settings, read afresh; a Cancel leaves the
    // link, the buttons and the editing panel as they were.
    void send_cancelled_changesNothing()
    {
        ScriptedDialogs script;
        script.answers = {false};
        receiveProcessReply(); // the link is live
        Form1->BitBtnZend->click();
        QVERIFY(script.questions.isEmpty());
        // The click only starts the reading: both buttons are off meanwhile so that no second
        // command can start, and no byte has left yet.
        QCOMPARE(LinkState, int32_t{ReadBeforeSend});
        QVERIFY(!Form1->BitBtnHaal->isEnabled() && !Form1->BitBtnZend->isEnabled());
        QCOMPARE(windowsLine().takeWritten(), QByteArray());
        answerSendRead();
        QCOMPARE(script.questions, QStringList{"Warning: Sending data from PC to Ventrova XL, sure to do this?\n\n"
                                               "No setting differs from Ventrova XL."});
        QCOMPARE(LinkState, int32_t{Poll});
        QVERIFY(Form1->BitBtnHaal->isEnabled() && Form1->BitBtnZend->isEnabled());
        QCOMPARE(EditSelection, slotNamed("Supply air 1"));
        Form1->Timer1Timer();
        // The length 3 is given because the bytes contain a zero, at which a plain string would
        // end.
        QCOMPARE(windowsLine().takeWritten(), QByteArray("\x0C\x00\x47", 3)); // polling, no write
    }

    void send_confirmed_closesThePanel_andHandsOverToTheLink()
    {
        ScriptedDialogs script;
        script.answers = {true};
        receiveProcessReply();
        Form1->BitBtnZend->click();
        answerSendRead();
        QCOMPARE(script.questions.size(), 1);
        // A confirmed Send only sets the link's state; the write itself goes out on a later timer
        // tick.
        QCOMPARE(LinkState, int32_t{SendControls});
        QVERIFY(!Form1->BitBtnHaal->isEnabled() && !Form1->BitBtnZend->isEnabled());
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
    }

    void send_question_listsWhatWillChange_data()
    {
        QTest::addColumn<int>("controls"); // Supply air 1 to 4 (ids 1 to 4), then ids 5 and on
        QTest::addColumn<QStringList>("list");
        QTest::newRow("one") << 1 << QStringList{"M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h"};
        QTest::newRow("two") << 2
            << QStringList{"M02.01 Supply air 1: 5000 m3/h \u2192 5010 m3/h",
                           "M02.02 Supply air 2: 5000 m3/h \u2192 5010 m3/h"};
        QTest::newRow("118, as from a file of zeros") << 118 << QStringList{};
    }

    void send_question_listsWhatWillChange()
    {
        QFETCH(int, controls);
        QFETCH(QStringList, list);
        // Send refuses changed controls while the control block is unknown, so it is marked as
        // read without going through Get.
        ControlBlockKnown = 1;
        for (int id = 1; id <= controls; ++id) {
            DeviceValues[id] = 5000;
            ParamValues[id] = 5010;
        }
        ScriptedDialogs script;
        receiveProcessReply();
        Form1->BitBtnZend->click();
        answerSendRead(); // the controller holds what was read
        QCOMPARE(script.questions.size(), 1);
        const QStringList lines = script.questions.first().split('\n');
        QCOMPARE(lines.mid(0, 2), (QStringList{"Warning: Sending data from PC to Ventrova XL, sure to do this?", ""}));
        if (!list.isEmpty())
            QCOMPARE(lines.mid(2), list);
        else {
            // Heading and blank line, the first 20 changes, and one closing line for the rest: 118
            // - 20 = 98.
            QCOMPARE(lines.size(), 2 + 20 + 1);
            QCOMPARE(lines.last(), QStringLiteral("and 98 more"));
        }
    }

    // The controller restarted since "Get" with other settings: the question compares
    // with those, says that they changed, and a Cancel keeps the engineer's values, the
    // pages showing red what differs from the controller now. On OK the write carries
    // exactly the values listed as changing.
    void send_comparesWithWhatTheControllerHoldsNow_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void send_comparesWithWhatTheControllerHoldsNow()
    {
        QFETCH(bool, answer);
        receiveProcessReply();
        // Set before Get so that its reply carries 5000 for all three, the value the question
        // later gives as the one read.
        for (int id : {1, 2, 3})
            ParamValues[id] = 5000;
        Form1->BitBtnHaal->click();
        receiveReply(ControlsReply); // what "Get" read
        QCOMPARE(ControlBlockKnown, 1);
        ParamValues[1] = 5210; // the engineer's change
        // The controller's block still has 5000 for ids 1 to 3. Changing ids 2 and 3 in this copy
        // plays a controller that was set differently after Get.
        FrameValues held = deviceControls();
        held[2] = 6000;
        held[3] = 7500;
        ScriptedDialogs script;
        script.answers = {answer};
        Form1->BitBtnZend->click();
        answerSendRead(held);
        QCOMPARE(script.questions.size(), 1);
        // One question holds two lists: first what changed at the controller since Get, then what
        // Send would write. Ids 2 and 3 are in the second list although the engineer left them
        // alone, because the PC's 5000 now differs from 6000 and 7500; id 1 is there for the 5210.
        QCOMPARE(script.questions[0].split('\n'),
                 (QStringList{"Warning: The controller's settings changed since they were read: 2 values",
                              "M02.02 Supply air 2: 5000 m3/h \u2192 6000 m3/h",
                              "M02.03 Supply air 3: 5000 m3/h \u2192 7500 m3/h", "",
                              "Sending data from PC to Ventrova XL, sure to do this?", "",
                              "M02.01 Supply air 1: 5000 m3/h \u2192 5210 m3/h",
                              "M02.02 Supply air 2: 6000 m3/h \u2192 5000 m3/h",
                              "M02.03 Supply air 3: 7500 m3/h \u2192 5000 m3/h"}));
        QCOMPARE(ParamValues[1], 5210);
        QCOMPARE(ParamValues[2], 5000);
        // The fresh reading goes into DeviceValues while ParamValues keeps its 5000, so asking the
        // question costs the engineer no value.
        QCOMPARE(DeviceValues[2], 6000);
        QCOMPARE(ControlBlockKnown, 1);
        if (!answer) {
            QCOMPARE(LinkState, int32_t{Poll});
            QCOMPARE(textColour(fieldNamed("Supply air 2")), QColor(Qt::red));
            Form1->Timer1Timer();
            QCOMPARE(windowsLine().takeWritten(), QByteArray("\x0C\x00\x47", 3));
            return;
        }
        Form1->Timer1Timer();
        const QByteArray written = windowsLine().takeWritten();
        QCOMPARE(uint8_t(written.at(0)), uint8_t(ControlsWriteCode));
        for (int k = 0; k < ValuesPerBlock; ++k) { // what differs from the controller is what was listed
            // Value k takes two bytes from 2 + 2k on, high byte first: id 2 is in bytes 6 and 7,
            // and 5000 arrives as 19 and 136 (19 * 256 + 136). The unsigned casts keep a byte
            // above 127 from spreading its sign into the sum; the int16_t cast brings negative
            // values back.
            const int wire = static_cast<int16_t>((uint8_t(written[2 + 2 * k]) << 8) | uint8_t(written[3 + 2 * k]));
            // Works in both directions: ids 1 to 3 must differ from held and the other ids must
            // equal it, so a change that was not listed fails too.
            QVERIFY2((wire != held[k]) == (k >= 1 && k <= 3), qPrintable(QString("id %1").arg(k)));
        }
    }

    void send_refusesAControlBlockThatWasNeverRead_data()
    {
        QTest::addColumn<int>("known");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a control stepped, the rest never read") << 0 << 1 << true;
        QTest::newRow("a control stepped after Get or Load") << 1 << 1 << false;
        // A clock setting passes although nothing was read: the known block is required for a
        // changed control, not for id 366.
        QTest::newRow("only a clock setting changed") << 0 << 366 << false;
    }

    void send_refusesAControlBlockThatWasNeverRead()
    {
        QFETCH(int, known);
        QFETCH(int, id);
        QFETCH(bool, refused);
        ControlBlockKnown = known;
        receiveProcessReply();
        ParamValues[id] = 500;
        // Ids from ProcessBlockStart on are marked as changed by their flag; for a lower id the
        // differing value is enough.
        ChangedFlags[id] = id >= ProcessBlockStart ? 1 : 0;
        ScriptedDialogs script;
        script.answers = {true};
        Form1->BitBtnZend->click();
        if (refused) {
            QCOMPARE(script.errors, QStringList{"Warning: Read the settings with Get before sending."});
            QVERIFY(script.questions.isEmpty());
            QCOMPARE(LinkState, int32_t{Poll});
            QVERIFY(Form1->BitBtnHaal->isEnabled() && Form1->BitBtnZend->isEnabled());
        } else {
            answerSendRead();
            QVERIFY(script.errors.isEmpty());
            QCOMPARE(script.questions.size(), 1);
            QCOMPARE(LinkState, int32_t{SendControls});
        }
    }

    void forgottenSettings_sayWhy_andStaySoUntilGetOrLoad_data()
    {
        QTest::addColumn<bool>("wrongEcho");
        QTest::addColumn<bool>("load");
        QTest::addColumn<QString>("why");
        const QString lost = QStringLiteral("Link was lost: read the settings again with Get before sending.");
        const QString echo = QStringLiteral("Ventrova XL confirmed other values than sent: read them again with Get.");
        // The two causes of forgetting are crossed with the two ways out, Get and Load; the last
        // column is the red sentence that belongs to the cause.
        QTest::newRow("link lost, then Get: the controls reply") << false << false << lost;
        QTest::newRow("link lost, then Load") << false << true << lost;
        QTest::newRow("wrong echo, then Get: the controls reply") << true << false << echo;
        QTest::newRow("wrong echo, then Load") << true << true << echo;
    }

    void forgottenSettings_sayWhy_andStaySoUntilGetOrLoad()
    {
        QFETCH(bool, wrongEcho);
        QFETCH(bool, load);
        QFETCH(QString, why);
        ScriptedDialogs script;
        ControlBlockKnown = 1; // read with "Get" from the controller that answered until now
        if (wrongEcho) {
            // "Supply air 1" sent as 5010, and the controller says it took 5011.
            ParamValues[ParamId::SupplyAirSetpoints[0]] = 5010;
            // Taken after the 5010 was stored, so that the echo differs from what was sent in the
            // one value changed below; a difference of 1 is enough to count as wrong.
            FrameValues echo = storedValues(WriteEcho);
            echo[ParamId::SupplyAirSetpoints[0]] = 5011;
            receiveProcessReply(); // the link is live
            LinkState = SendControls; // the echo answers the write
            receiveFrame(WriteEcho, echo);
            QCOMPARE(Form1->LabelInfo->text(), QString(WrongDataText));
        } else {
            LinkAlive = 1;
            Form1->Timer1Timer(); // the link is found lost
        }
        QCOMPARE(ControlBlockKnown, 0);
        QLabel* readAgain = Form1->LabelReadAgain;
        QVERIFY(readAgain->isVisible());
        QCOMPARE(readAgain->text(), why);
        QVERIFY(readAgain->sizeHint().width() <= readAgain->width()); // the whole sentence is seen
        QVERIFY(readAgain->sizeHint().height() <= readAgain->height());
        QVERIFY(!readAgain->geometry().intersects(Form1->LabelInfo->geometry()));
        QVERIFY(Form1->Panel1->contentsRect().contains(readAgain->geometry()));

        receiveProcessReply(); // the next poll's text covers the status line, not the red line
        QCOMPARE(Form1->LabelInfo->text(), QString(ProcessReceivedText));
        Form1->Timer1Timer();
        QVERIFY(readAgain->isVisible()); // stays while the link is away or answers...
        // click() does nothing on a disabled button, so the button is enabled by hand to reach the
        // refusal itself.
        Form1->BitBtnZend->setEnabled(true);
        // ...and "Send" would write the old copy or a value the controller did not take
        ParamValues[ParamId::SupplyAirSetpoints[0]] = 5010;
        script.answers = {true};
        Form1->BitBtnZend->click();
        QCOMPARE(script.errors, QStringList{"Warning: Read the settings with Get before sending."});
        QCOMPARE(LinkState, int32_t{Poll});
        QVERIFY(readAgain->isVisible());

        if (load) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("unit.ctl"));
            writeAll(path, EncodeControls(ControlValues));
            script.fileChoices = {path};
            script.choices = {0}; // its zeros lie outside many limits: loaded all the same
            Form1->BitBtnLoad->click();
        } else {
            // The state is set by hand in place of a click on Get, so that the reply below is
            // taken as the answer to it.
            LinkState = GetControls;
            receiveReply(ControlsReply);
        }
        QVERIFY(!readAgain->isVisible());
        QCOMPARE(Form1->LabelInfo->y(), 8);
    }

    void get_clearsEveryFlag_closesThePanel_andHandsOverToTheLink()
    {
        // The flags all start at 1, so one that Get leaves out is found by the check below.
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

    // The main window was clicked last: the window a button opens comes in front of it.
    void windowButtons_bringTheirWindowToTheFront_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("shownBefore");
        // Only Graph has a row with its window already open, because a click on Log or Overview
        // hides a window that is open.
        QTest::newRow("Graph, its window behind the main one") << "BitBtnGraph" << true;
        QTest::newRow("Graph, its window hidden") << "BitBtnGraph" << false;
        QTest::newRow("Log") << "BitBtnLog" << false;
        QTest::newRow("Overview") << "BitBtnVelumo" << false;
    }

    void windowButtons_bringTheirWindowToTheFront()
    {
        QFETCH(QString, button);
        QFETCH(bool, shownBefore);
        QWidget* window = button == "BitBtnGraph" ? static_cast<QWidget*>(Form4)
                        : button == "BitBtnLog"   ? static_cast<QWidget*>(Form3)
                                                  : static_cast<QWidget*>(Form2);
        if (shownBefore)
            window->show();
        // The main window has to be active before the click, or the last check could pass on an
        // activation that came earlier. Activation arrives through the event loop, hence the
        // waiting compares.
        Form1->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), Form1);
        Form1->findChild<QPushButton*>(button)->click();
        QVERIFY(window->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), window);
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
        // Setting the index that is already current emits no change signal, so the page is first
        // moved elsewhere: to M02 when M01 is wanted, otherwise to M01.
        Form1->PageControl1->setCurrentIndex(PageOfMenu(menu == 1 ? 2 : 1)); // a real change, even to M01
        Form1->PageControl1->setCurrentIndex(PageOfMenu(menu));
        QCOMPARE(Form1->BitBtnGraph->isVisible(), visible);
        // click() works on a hidden button too, as long as it is enabled.
        Form1->BitBtnGraph->click(); // also from a page without a graph, as at start
        QVERIFY(Form4->isVisible());
        const int shown = tab < 0 ? 2 : tab;
        QCOMPARE(tabs->currentIndex(), shown);
        QImage graph(GraphWidth, GraphHeight, QImage::Format_RGB32); // the tab's graph is drawn at once
        {
            // Draws the expected picture with the program's own drawing functions. The inner scope
            // ends the painter before the image is compared.
            QPainter painter(&graph);
            GraphValues values = StoreGraphValues();
            values.measuredKnown = false; // no process reply since the start: nothing measured is live
            DrawGraphOfTab(painter, shown, values);
            DrawSettingsNotRead(painter); // nothing was read since the start
        }
        // Images of different formats do not compare equal, so the shown pixmap is first converted
        // to the format of the expected picture.
        QCOMPARE(Form4->findChild<QLabel*>("Image1")->pixmap().toImage().convertToFormat(QImage::Format_RGB32), graph);
    }

    // The Graph window hears at once that the settings became known or unknown, without
    // waiting for its 2 s redraw.
    void graphWindow_followsTheSettingsBecomingKnownAndUnknown()
    {
        Form1->BitBtnGraph->click();
        // With the redraw timer stopped, the note can follow only from the two calls below.
        Form4->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();
        auto* note = Form4->findChild<QLabel*>(QStringLiteral("LabelSettingsNotRead"));
        QVERIFY(note->isVisible());
        // Values from a file count as known just as a reply to Get does, so the note goes without
        // any answer from the controller.
        StoreControlBlock(ControlsSource::LoadedFromFile);
        QVERIFY(!note->isVisible());
        ForgetControlBlock(ForgetReason::PortChanged);
        QVERIFY(note->isVisible());
    }
};

#include "CommandsTest.moc"

QObject* newCommandsTest() { return new CommandsTest; }
