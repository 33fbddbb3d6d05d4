/*
 * Presses the main window's shortcuts and mnemonics and checks the command each one starts, mostly
 * by the state the link enters. It also follows the keyboard focus through a whole Send, from the
 * click or key to the confirmed question, and looks at the ring drawn around the focused control.
 * init() puts the window in a state where Get and Send can run, and tests that need less or more
 * change it from there. Keys go to the focused widget or the window, never straight to a command's
 * button, so a command can only start through its key.
 */
#include "EditPanel.h"
#include "FocusRing.h"
#include "MainWindowFixture.h"
#include "OverviewWindow.h"
#include "ScriptedDialogs.h"
#include "VisitWindow.h"

#include <QAccessible>
#include <QTest>

namespace {

// The description that assistive software reads out for the widget, which is separate from its
// tool tip.
QString description(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description); }

} // namespace

// The main window's keys: the commands' shortcuts and mnemonics, where the keyboard goes
// after "Send", and the ring that shows where it is.
class KeysTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        enableTransferButtons();
        ControlBlockKnown = 1;
        // Neither block counts as stale, so the tests begin as if the values on screen had just
        // been read.
        ValuesStale = ProcessValuesStale = 0;
    }
    void cleanup() { stopWindows(); }

    void shortcuts_runTheirCommands_andAreNamedInTipAndDescription_data()
    {
        // The key and its modifiers travel as one int, because that is a plain column type; the
        // test splits them again with fromCombined().
        QTest::addColumn<int>("key"); // QKeyCombination::toCombined()
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("named");
        QTest::newRow("F5 is Get") << QKeyCombination(Qt::Key_F5).toCombined() << "BitBtnHaal" << "F5";
        QTest::newRow("Ctrl+Return is Send") << QKeyCombination(Qt::ControlModifier, Qt::Key_Return).toCombined() << "BitBtnZend"
                                             << "Ctrl+Return";
        // The keypad's Enter is a different key code from Return and carries its own modifier, so
        // it needs a row of its own. The tip still names only Ctrl+Return.
        QTest::newRow("Ctrl+Enter of the keypad too") << QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter).toCombined()
                                                      << "BitBtnZend" << "Ctrl+Return";
        QTest::newRow("Ctrl+J is the Visit window") << QKeyCombination(Qt::ControlModifier, Qt::Key_J).toCombined() << "BitBtnJournal"
                                                    << "Ctrl+J";
    }

    void shortcuts_runTheirCommands_andAreNamedInTipAndDescription()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(QString, named);
        auto* target = Form1->findChild<QPushButton*>(button);
        QVERIFY(target->toolTip().contains(named));
        QVERIFY(description(target).contains(named));
        enterField(fieldNamed("Supply air 1")); // from a field, as the engineer works
        const QKeyCombination combination = QKeyCombination::fromCombined(key);
        QTest::keyClick(QApplication::focusWidget(), combination.key(), combination.keyboardModifiers());
        // Each command leaves its own trace. Send does not go straight to sending: it first reads
        // the unit, hence ReadBeforeSend.
        if (button == QLatin1String("BitBtnHaal"))
            QCOMPARE(LinkState, GetControls);
        else if (button == QLatin1String("BitBtnZend"))
            QCOMPARE(LinkState, ReadBeforeSend);
        else
            QVERIFY(FormVisit->isVisible());
    }

    // A shortcut must respect the disabled state of its button, or it could start a transfer that
    // the window is holding back. The link therefore has to stay at Poll.
    void aDisabledCommandsKey_doesNothing()
    {
        Form1->BitBtnHaal->setEnabled(false);
        Form1->BitBtnZend->setEnabled(false);
        QTest::keyClick(Form1, Qt::Key_F5);
        QTest::keyClick(Form1, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(LinkState, Poll);
    }

    void mnemonics_clickTheButtons_theCaptionsReadAsBefore()
    {
        QCOMPARE(Form1->BitBtnVelumo->text(), QStringLiteral("&Overview"));
        QTest::keyClick(Form1, Qt::Key_G, Qt::AltModifier);
        // The click comes a moment after the key, so the result is waited for and not compared at
        // once.
        QTRY_COMPARE(LinkState, GetControls); // a mnemonic clicks as an animated click
        QTest::keyClick(Form1, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(Form2->isVisible());
    }

    void afterSend_theKeyboardIsBackWhereItWas_data()
    {
        QTest::addColumn<bool>("fromAField"); // by Ctrl+Return on a field, else by a click from the search
        QTest::newRow("a click from the search field") << false;
        QTest::newRow("Ctrl+Return on a value field") << true;
    }

    void afterSend_theKeyboardIsBackWhereItWas()
    {
        QFETCH(bool, fromAField);
        // One setting differs from the unit, 5010 against 5000, so Send has something to ask about
        // and to send.
        ParamValues[1] = 5010;
        DeviceValues[1] = 5000;
        receiveProcessReply(); // polling: the link can read before the question
        ScriptedDialogs script;
        script.answers = {true};
        // Remembers the widget that had the keyboard before Send; the same one must have it after
        // the click and again after the question.
        QWidget* before = fromAField ? static_cast<QWidget*>(fieldNamed("Supply air 1")) : Form1->EditSearch;
        if (fromAField) {
            enterField(fieldNamed("Supply air 1"));
            QTest::keyClick(before, Qt::Key_Return, Qt::ControlModifier);
        } else {
            before->setFocus(Qt::MouseFocusReason);
            QTest::mouseClick(Form1->BitBtnZend, Qt::LeftButton);
        }
        QCOMPARE(QApplication::focusWidget(), before);
        // Completes the read that Send began. The question follows from it, and the scripted yes
        // takes the link on to SendControls.
        answerSendRead();
        QCOMPARE(script.questions.size(), 1);
        QCOMPARE(LinkState, SendControls);
        QCOMPARE(QApplication::focusWidget(), before);
        QCOMPARE(EditSelection, -1); // Send closed the panel; Enter on the field opens it again
    }

    void theFocus_isRingedInTheWindowsHighlightColour_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("a large button") << "BitBtnVelumo";
        QTest::newRow("a value field") << "field";
        QTest::newRow("the search field") << "EditSearch";
    }

    // Checks the ring in three ways: it belongs to the focused widget, it encloses that widget,
    // and its pixels have the highlight colour.
    void theFocus_isRingedInTheWindowsHighlightColour()
    {
        QFETCH(QString, control);
        // "field" is no object name; it stands for a value field found by its caption, which is
        // entered as the user would do it.
        QWidget* widget = control == QLatin1String("field") ? fieldNamed("Temp NTC1 (ODA)") : Form1->findChild<QWidget*>(control);
        if (control == QLatin1String("field"))
            enterField(static_cast<QLineEdit*>(widget));
        else
            widget->setFocus(Qt::TabFocusReason);
        FocusRing* ring = FocusRing::current();
        QVERIFY(ring);
        QCOMPARE(ring->widget(), widget);
        QTRY_VERIFY(ring->isVisible());
        // With the same parent both geometries use the same coordinates, so the containment check
        // below is meaningful.
        QCOMPARE(ring->parentWidget(), widget->parentWidget());
        QVERIFY(ring->geometry().contains(widget->geometry()));
        const QImage picture = ring->grab().toImage();
        const QColor highlight = widget->palette().color(QPalette::Active, QPalette::Highlight);
        // Samples the middle of the left edge and, next, the middle of the top edge one row down,
        // where the ring's frame should be.
        QCOMPARE(picture.pixelColor(0, picture.height() / 2), highlight);
        QCOMPARE(picture.pixelColor(picture.width() / 2, 1), highlight);
        // The ring covers the control's surroundings, so it must let mouse events through to what
        // lies beneath.
        QVERIFY(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
};

#include "KeysTest.moc"

// Gives other code a new test object without needing a header for the class.
QObject* newKeysTest() { return new KeysTest; }
