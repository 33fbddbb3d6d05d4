/*
 * Checks the list of settings that differ between the PC and the controller by clicking the real
 * windows and writing straight into the shared arrays ParamValues, DeviceValues and ChangedFlags.
 * init makes both sides equal, so a test starts from zero changes, and makeThreeChanges then
 * creates three known differences. The results are read back from the tree, from the count on the
 * button and from the questions that ScriptedDialogs records. After a direct write to the arrays
 * RefreshAllRows has to run before the windows are read.
 */
#include "ChangesWindow.h"
#include "EditPanel.h"
#include "MainWindowFixture.h"
#include "ParamIds.h"
#include "ScriptedDialogs.h"

#include <QAccessible>
#include <QTest>
#include <QTreeWidget>

namespace {

QTreeWidget* changesList() { return Form1->FormChanges->TreeChanges; }

// Takes the tooltip of the first column, which holds the whole change as one line of text and so
// can be compared with a line of the Send question.
QStringList listedLines()
{
    QStringList lines;
    for (int i = 0; i < changesList()->topLevelItemCount(); ++i)
        lines << changesList()->topLevelItem(i)->toolTip(0);
    return lines;
}

// The changes of the Send question, without its heading.
QStringList sendQuestionChanges(const QString& question)
{
    const QStringList lines = question.split(QLatin1Char('\n'));
    // The + 2 steps over the heading and the blank line below it: with the heading at index 0 the
    // changes start at index 2. The heading has to match as a whole line, "Warning: " included.
    return lines.mid(lines.indexOf(QStringLiteral("Warning: Sending data from PC to Ventrova XL, sure to do this?")) + 2);
}

} // namespace

// The "Changes" list of every setting that "Send" would change, its count in the main
// window, its reverts, and the questions before pending changes are given up.
class ChangesTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindows();
        ControlBlockKnown = 1; // as after "Get"
        // Both sides get the same number, so nothing counts as changed yet. Id 108 is stored in
        // tenths of a degree: 5 stands for 0.5 °C.
        for (int id : {1, 2, 108}) // Supply air 1 and 2, DeltaT heat/cool failure
            ParamValues[id] = DeviceValues[id] = id == 108 ? 5 : 5000;
        ParamValues[ParamId::RealTime] = DeviceValues[ParamId::RealTime] = 600;
        receiveProcessReply(); // the controller's clock: 10:00
        ValuesStale = 0;       // the settings read and live
        // The arrays were filled without the windows knowing, so the rows are redrawn before a
        // test reads their texts or colours.
        RefreshAllRows();
    }
    void cleanup() { stopWindows(); }

    // One stepped control, one beyond its limits as from a file, one clock setting.
    void makeThreeChanges()
    {
        // One "+" takes the air flow from 5000 to 5010 m3/h, and the "+++" below takes the clock
        // from 600 to 660 minutes, 11:00. The tests rely on these numbers.
        enterField(fieldNamed("Supply air 1"));
        stepButton("+")->click();
        ParamValues[108] = 25; // 2.5 °C, above the limit of 1.0 °C
        enterField(fieldNamed("Real time"));
        stepButton("+++")->click();
        ButtonXEditClick(Form1);
        RefreshAllRows();
    }

    void changes_listEveryPendingChange_asTheSendQuestionDoes_lineForLine()
    {
        QCOMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 0"));
        makeThreeChanges();
        QCOMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 3"));
        QCOMPARE(QAccessible::queryAccessibleInterface(Form1->ButtonChanges)->text(QAccessible::Description),
                 QStringLiteral("3 settings differ from Ventrova XL"));
        Form1->ButtonChanges->click();
        QVERIFY(Form1->FormChanges->isVisible());
        QCOMPARE(Form1->FormChanges->LabelChanges->text(), QStringLiteral("3 settings differ from Ventrova XL"));
        // The rows come in the order supply air, DeltaT, clock; the tests pick them by index 0, 1
        // and 2.
        QTreeWidgetItem* first = changesList()->topLevelItem(0);
        QCOMPARE(first->text(0), QStringLiteral("M02.01"));
        QCOMPARE(first->text(1), QStringLiteral("Supply air 1"));
        QCOMPARE(first->text(2), QStringLiteral("5000 m3/h"));
        QCOMPARE(first->text(3), QStringLiteral("5010 m3/h"));
        QTreeWidgetItem* outside = changesList()->topLevelItem(1);
        QCOMPARE(outside->text(4), QStringLiteral("outside the limits 0.0 \u00B0C to 1.0 \u00B0C"));
        QCOMPARE(outside->foreground(3).color(), QColor(0xC0, 0, 0));
        QCOMPARE(changesList()->topLevelItem(2)->text(3), QStringLiteral("11:00"));

        ScriptedDialogs script;
        Form1->BitBtnZend->click();
        // Send asks nothing until the controller's settings have been read again, so this answer
        // has to come before the question is looked at.
        answerSendRead();
        QCOMPARE(script.questions.size(), 1);
        QCOMPARE(listedLines(), sendQuestionChanges(script.questions[0]));
        // Without this count two empty lists would also compare as equal.
        QCOMPARE(listedLines().size(), 3);
    }

    void revert_putsOneBack_revertAllTheRest()
    {
        makeThreeChanges();
        Form1->ButtonChanges->click();
        // Opening the window makes the first row current, so the selection is cleared to see the
        // button without one.
        changesList()->clearSelection();
        QVERIFY(!Form1->FormChanges->ButtonRevert->isEnabled()); // nothing selected
        changesList()->setCurrentItem(changesList()->topLevelItem(0));
        Form1->FormChanges->ButtonRevert->click();
        QCOMPARE(ParamValues[1], 5000);
        QCOMPARE(textColour(fieldNamed("Supply air 1")), QColor(0, 0, 0));
        QCOMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 2"));
        QCOMPARE(changesList()->topLevelItemCount(), 2);
        // With the air flow gone, the DeltaT row has moved up to index 0 and the clock to index 1.
        changesList()->setCurrentItem(changesList()->topLevelItem(1));
        QTest::keyClick(changesList(), Qt::Key_Delete); // the clock
        QCOMPARE(ParamValues[ParamId::RealTime], 600);
        // A clock setting is also marked in ChangedFlags, so a revert has to clear the mark as
        // well as restore 600.
        QCOMPARE(ChangedFlags[ParamId::RealTime], 0);
        Form1->FormChanges->ButtonRevertAll->click();
        QCOMPARE(ParamValues[108], 5);
        QCOMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 0"));
        QCOMPARE(Form1->FormChanges->LabelChanges->text(), QStringLiteral("No setting differs from Ventrova XL."));
        QVERIFY(!Form1->FormChanges->ButtonRevertAll->isEnabled());
    }

    void newValues_rewriteTheLinesInPlace_keepingTheSelection()
    {
        makeThreeChanges();
        Form1->ButtonChanges->click();
        QTreeWidgetItem* chosen = changesList()->topLevelItem(1);
        changesList()->setCurrentItem(chosen);
        ParamValues[108] = 8; // back within the limits
        RefreshAllRows();
        // Compares pointers: the row must be the same item, not a new one with the same text. It
        // comes first because a failed QCOMPARE leaves the test, so chosen is not read after its
        // row was replaced.
        QCOMPARE(changesList()->topLevelItem(1), chosen);
        QVERIFY(chosen->isSelected());
        QCOMPARE(chosen->text(3), QStringLiteral("0.8 \u00B0C"));
        QVERIFY(chosen->text(4).isEmpty());
        // An empty brush means the dark red was taken off again, leaving the list's normal text
        // colour.
        QCOMPARE(chosen->foreground(3), QBrush());
    }

    void aChangeRevertedByHand_isAChangeNeverMade()
    {
        enterField(fieldNamed("Supply air 1"));
        stepButton("+")->click();
        QCOMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 1"));
        stepButton("-")->click();
        enterField(fieldNamed("Real time"));
        stepButton("++")->click();
        // The count is 1 and not 2: the air flow went 5000, 5010, 5000 and no longer differs.
        QCOMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 1"));
        stepButton("- -")->click();
        QCOMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 0"));
        ScriptedDialogs script;
        QVERIFY(Form1->FormCloseQuery()); // nothing to ask about
        QVERIFY(script.questions.isEmpty());
    }

    void closeOrLoad_withChangesPending_askFirst_namingHowMany_data()
    {
        QTest::addColumn<QString>("command");
        // What the scripted question returns: false for Cancel, true for OK.
        QTest::addColumn<bool>("answer");
        QTest::newRow("close, Cancel") << "close" << false;
        QTest::newRow("close, OK") << "close" << true;
        QTest::newRow("load, Cancel") << "load" << false;
        QTest::newRow("load, OK") << "load" << true;
    }

    void closeOrLoad_withChangesPending_askFirst_namingHowMany()
    {
        QFETCH(QString, command);
        QFETCH(bool, answer);
        makeThreeChanges();
        ScriptedDialogs script;
        script.answers = {answer};
        if (command == QLatin1String("close")) {
            QCOMPARE(Form1->FormCloseQuery(), answer);
            QCOMPARE(script.questions, QStringList{"Warning: 3 changed settings were not sent to Ventrova XL.\nClose all the same?"});
        } else {
            // No file is scripted to be chosen, so even after OK nothing is loaded and the 5010
            // checked at the end still stands.
            Form1->BitBtnLoad->click();
            QCOMPARE(script.questions.value(0),
                     QStringLiteral("Warning: 3 changed settings were not sent to Ventrova XL.\nLoad a file over them?"));
            QCOMPARE(script.fileDialogs.size(), answer ? size_t(1) : size_t(0)); // Cancel: no file is asked for
        }
        QCOMPARE(ParamValues[1], 5010); // the changes stay while nothing replaced them
    }

    void changesWindow_isReadableAndWorkedFromTheKeyboard()
    {
        makeThreeChanges();
        Form1->ButtonChanges->click();
        // Keyboard focus goes to a widget of the active window, and it arrives through the event
        // loop, hence the waiting compare below.
        QApplication::setActiveWindow(Form1->FormChanges);
        QCOMPARE(QAccessible::queryAccessibleInterface(changesList())->text(QAccessible::Name), QStringLiteral("Changes not sent"));
        QCOMPARE(QAccessible::queryAccessibleInterface(changesList())->text(QAccessible::Description),
                 QStringLiteral("3 settings differ from Ventrova XL"));
        QTRY_COMPARE(QApplication::focusWidget(), changesList());
        QCOMPARE(changesList()->currentItem(), changesList()->topLevelItem(0));
        QTest::keyClick(changesList(), Qt::Key_A, Qt::AltModifier); // "Revert &all"
        QTRY_COMPARE(Form1->ButtonChanges->text(), QStringLiteral("C&hanges: 0"));
        QTest::keyClick(changesList(), Qt::Key_Escape);
        QVERIFY(!Form1->FormChanges->isVisible());
    }
};

#include "ChangesTest.moc"

QObject* newChangesTest() { return new ChangesTest; }
