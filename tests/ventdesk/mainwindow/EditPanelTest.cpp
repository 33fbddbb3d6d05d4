/*
 * Drives the real edit panel with simulated mouse and keyboard input and checks the results in
 * widgets and in global arrays. A test finds a row's slot in RowControls by its label, sets the
 * start value at that row's id in ParamValues, gives the row's field the focus and then steps,
 * types or presses a key. The expected results are the new value, the field's text and colours,
 * the panel's messages and where the focus went. EditSelection ties these together: it holds the
 * slot the panel is open on, or -1 when it is closed. The arrays and windows are shared state, so
 * they are set up afresh around every test, and a start value has to be in place before the field
 * is entered.
 */
#include "EditPanel.h"
#include "MainWindowFixture.h"
#include "MenuPages.h"
#include "PageControl.h"
#include "PageRows.h"
#include "ParamIds.h"

#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

// Background expected of the field the panel is open on; once left, a field must return to the
// palette's Base colour.
const QColor Aqua(0, 0xFF, 0xFF);

// The row `name` at `value` (also the controller's), the link live and the panel open on it.
QLineEdit* openLiveRow(const char* name, int32_t value)
{
    // Both flags are cleared wherever a test goes on to check text colours, as the colours of a
    // changed value are expected on a live link.
    ValuesStale = ProcessValuesStale = 0;
    // A slot indexes RowControls and nothing else: the row's id indexes ParamValues, DeviceValues
    // and ChangedFlags, and its tableRow indexes ParamTable. Mixing them up would read another
    // row.
    const int slot = slotNamed(name);
    // With both sides equal the row starts unchanged, so a colour or flag seen later comes from
    // the edit under test, and a return to `value` must show as black.
    ParamValues[RowControls[slot].id] = DeviceValues[RowControls[slot].id] = value;
    // Brings the field's text in line with the new value before the panel opens; the refusal test
    // compares against this text.
    RefreshRow(slot);
    enterField(RowControls[slot].valueEdit);
    return RowControls[slot].valueEdit;
}

// Types `text` into the panel's value field from the row's field, as the engineer does: a
// digit begins it there, Enter goes there first otherwise.
void typeValue(QLineEdit* field, const QString& text)
{
    // "-12.5" has to go in by Enter, because a minus pressed in the row's field is a step and not
    // the start of a number. Testing for empty text first keeps text[0] within bounds.
    if (text.isEmpty() || !text[0].isDigit()) {
        QTest::keyClick(field, Qt::Key_Return);
        // The value field already holds the current value, so it is selected and deleted;
        // otherwise the text would be added to it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), text);
        return;
    }
    // For "6200" the row's field gets the "6", which moves the focus into the panel. The focus
    // widget is therefore asked for again before "200" is sent, or the remaining digits would go
    // to the wrong field.
    QTest::keyClicks(field, text.left(1));
    QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
}

// Asks Qt's accessibility interface instead of the widget's own properties, so the checks see what
// a screen reader would be told.
QString accessible(QWidget* widget, QAccessible::Text kind)
{
    return QAccessible::queryAccessibleInterface(widget)->text(kind);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the test of the same name, which then runs once for each row and reads the columns
// with QFETCH by name and type, so both must match the addColumn calls.
class EditPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test and before every data row. Several tests count on the
    // fresh state: one "+" on "Supply air 1" must give 10, which holds only if the value starts at
    // 0.
    void init() { startWindows(); }
    void cleanup() { stopWindows(); }

    void enteringAnEditableField_opensThePanelBesideIt()
    {
        QLineEdit* field = fieldNamed("Supply air 3");
        enterField(field);
        QCOMPARE(EditSelection, slotNamed("Supply air 3"));
        QVERIFY(Form1->PanelEdit->isVisible());
        // The panel has to be a child of the page that holds the field. The position checked next
        // is in that parent's coordinates and would mean nothing under another one.
        QCOMPARE(Form1->PanelEdit->parentWidget(), field->parentWidget());
        // The horizontal place is fixed, while the vertical one follows the row, seven pixels
        // above it: a field at y 100 puts the panel at y 93.
        QCOMPARE(Form1->PanelEdit->pos(), QPoint(500, field->y() - 7));
        QCOMPARE(Form1->PanelEdit->width(), 105);
        // The two buttons share a pixel row: the upper covers y 3 to 19 and the lower begins at
        // 19.
        QCOMPARE(stepButton("+++")->geometry(), QRect(5, 3, 25, 17));
        QCOMPARE(stepButton("- - -")->geometry(), QRect(5, 19, 25, 17));
        QCOMPARE(HighlightedEdit, field);
        QCOMPARE(background(field), Aqua);
        QVERIFY(!field->hasSelectedText());
    }

    // There is one panel for all rows, so moving it must also undo the highlight on the field it
    // came from.
    void enteringAnotherField_movesThePanel_andRestoresTheFirst()
    {
        QLineEdit* first = fieldNamed("Supply air 1");
        QLineEdit* second = fieldNamed("Exhaust air 4");
        enterField(first);
        enterField(second);
        QCOMPARE(EditSelection, slotNamed("Exhaust air 4"));
        QCOMPARE(Form1->PanelEdit->y(), second->y() - 7);
        QCOMPARE(background(second), Aqua);
        QCOMPARE(background(first), Form1->palette().color(QPalette::Base));
    }

    void enteringByTab_opensThePanelToo()
    {
        enterField(fieldNamed("Supply air 1"));
        // Sent to whichever widget has the focus, so this also shows that opening the panel left
        // the focus on the row's field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(EditSelection, slotNamed("Supply air 2"));
        // QLineEdit selects its whole text when Tab brings the focus, so this route needs its own
        // check that nothing stays selected.
        QVERIFY(!fieldNamed("Supply air 2")->hasSelectedText());
    }

    // A measured value cannot be edited. Entering one must close a panel open elsewhere, clear
    // that field's highlight and gain no highlight itself.
    void enteringAReadOnlyField_closesThePanel_andOpensNone()
    {
        enterField(fieldNamed("Supply air 1"));
        enterField(fieldNamed("Temp NTC1 (ODA)"));
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
        QCOMPARE(background(fieldNamed("Supply air 1")), Form1->palette().color(QPalette::Base));
        QCOMPARE(background(fieldNamed("Temp NTC1 (ODA)")), Form1->palette().color(QPalette::Base));
    }

    // Start and expected are raw stored numbers: minutes for times, days since 1-1-2012 for dates,
    // tenths for temperatures. A button's size depends on the kind of row, and the result is held
    // within the row's limits.
    void steps_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        // 19500 + 1000 would be 20500, so the value stops at the limit of 20000.
        QTest::newRow("airflow +++ moves 1000, clamped at 20000") << QByteArray("Supply air 1") << 19500 << "+++" << 20000;
        QTest::newRow("airflow ++ moves 100") << QByteArray("Supply air 1") << 5000 << "++" << 5100;
        QTest::newRow("airflow - moves 10") << QByteArray("Supply air 1") << 5000 << "-" << 4990;
        QTest::newRow("ordinary - - - clamped at 0") << QByteArray("Minimum speed wheel") << 5 << "- - -" << 0;
        // This row moves in steps of 100 between 0 and 100, so it can only switch between the two
        // ends; from 50 a step down would be -50 and stops at 0.
        QTest::newRow("fire percentage + from 0 gives 100") << QByteArray("Fire supply air") << 0 << "+" << 100;
        QTest::newRow("fire percentage - from 50 gives 0") << QByteArray("Fire supply air") << 50 << "-" << 0;
        // 1410 is 23:30. An hour more would be 1470, past the last minute of the day, 23 * 60 + 59
        // = 1439; the time does not wrap round to the next morning.
        QTest::newRow("time +++ is an hour, clamped at 23:59") << QByteArray("Selectclock 1-Time") << 1410 << "+++" << 1439;
        QTest::newRow("time - - - at 00:30 gives 0") << QByteArray("Selectclock 1-Time") << 30 << "- - -" << 0;
        QTest::newRow("time +++ is an hour") << QByteArray("Selectclock 1-Time") << 600 << "+++" << 660;
        QTest::newRow("time ++ is ten minutes") << QByteArray("Selectclock 1-Time") << 600 << "++" << 610;
        QTest::newRow("date ++ is 30 days") << QByteArray("Real date") << 100 << "++" << 130;
        QTest::newRow("date - - - is 365 days") << QByteArray("Real date") << 1000 << "- - -" << 635;
        // 18263 is 1-1-2062 counted from 1-1-2012: 50 * 365 days plus 13 leap days.
        QTest::newRow("date +++ clamped at 18263") << QByteArray("Real date") << 18000 << "+++" << 18263;
        // Tenths of a degree: -150 is -15.0, and a move of more than 50 downwards stops at -200,
        // which is -20.0. The sign has to survive the clamping.
        QTest::newRow("negative limits") << QByteArray("TH(low) outdoortemp") << -150 << "- - -" << -200;
        // A value outside the limits goes to the nearest one whatever the button's direction: here
        // "+" lowers 30000 to 50, and in the next row "-" raises 0 to 50.
        QTest::newRow("value above range brought in by first click") << QByteArray("Minimum speed wheel") << 30000 << "+" << 50;
        QTest::newRow("value below range brought in by first click") << QByteArray("Maximum speed wheel") << 0 << "-" << 50;
        // 32767 is the largest signed 16-bit number. It takes the place of a higher limit in the
        // table, as a larger value would not fit the frame.
        QTest::newRow("P-zone kept within a frame's 16 bits") << QByteArray("Supply Air P-zone") << 32700 << "+++" << 32767;
        QTest::newRow("P-zone loaded beyond 16 bits comes back in") << QByteArray("Exhaust Air P-zone") << 40000 << "-" << 32767;
        // 32000 + 1000 = 33000 does not fit in 16 bits and stops at 32767, although that is no
        // multiple of the row's step. The next row ends at 32000 and shows that smaller values are
        // left alone.
        QTest::newRow("filter airflow kept within 16 bits") << QByteArray("Supply m3/h set1") << 32000 << "+++" << 32767;
        QTest::newRow("filter airflow below 32767 steps freely") << QByteArray("Exhaust m3/h set2") << 31000 << "+++" << 32000;
    }

    void steps()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, start);
        QFETCH(QString, button);
        QFETCH(int, expected);
        const int slot = slotNamed(row.constData());
        // Written before the field is entered, so the panel opens on this value and the click
        // steps from it.
        ParamValues[RowControls[slot].id] = start;
        enterField(RowControls[slot].valueEdit);
        // A real mouse click at the button's place, unlike click() elsewhere, so a button that is
        // hidden or covered would show up here.
        QTest::mouseClick(stepButton(button), Qt::LeftButton);
        QCOMPARE(ParamValues[RowControls[slot].id], expected);
        QCOMPARE(EditSelection, slot); // the panel stays on the row
    }

    // A control is red while it differs from the device's value. The device value is left at its
    // initial 0, so "+" to 10 turns the text red and "-" back to 0 turns it black; the aqua
    // background stays throughout, as the panel is still open.
    void steppingAControl_turnsItRed_andBackToBlack()
    {
        ValuesStale = ProcessValuesStale = 0; // a live connection
        QLineEdit* field = fieldNamed("Supply air 1");
        enterField(field);
        stepButton("+")->click();
        QCOMPARE(field->text(), QStringLiteral("10 m3/h"));
        QCOMPARE(textColour(field), QColor(0xFF, 0, 0));
        QCOMPARE(ChangedFlags[ParamId::SupplyAirSetpoints[0]], 0); // controls have no flag
        stepButton("-")->click();
        QCOMPARE(textColour(field), QColor(0, 0, 0));
        QCOMPARE(background(field), Aqua);
    }

    // Process settings differ from controls in two ways: a change is also recorded in
    // ChangedFlags, and its colour is magenta instead of red.
    void steppingAProcessSetting_setsItsFlag_untilBackAtTheDeviceValue()
    {
        ValuesStale = ProcessValuesStale = 0; // a live connection
        ParamValues[ParamId::RealDate] = DeviceValues[ParamId::RealDate] = 4000;
        QLineEdit* field = fieldNamed("Real date");
        enterField(field);
        stepButton("++")->click();
        QCOMPARE(ParamValues[ParamId::RealDate], 4030);
        QCOMPARE(ChangedFlags[ParamId::RealDate], 1);
        QCOMPARE(textColour(field), QColor(0xFF, 0, 0xFF));
        // Takes off the same 30 days that "++" added, so 4030 is 4000 again. The flag must follow
        // the comparison with the device's value and not merely record that a step was made.
        stepButton("- -")->click();
        QCOMPARE(ChangedFlags[ParamId::RealDate], 0);
        QCOMPARE(textColour(field), QColor(0, 0, 0));
    }

    // Closing is not undoing: the value and its red text stay, and only the highlight behind them
    // goes.
    void close_keepsTheValueAndItsColour()
    {
        ValuesStale = ProcessValuesStale = 0; // a live connection
        QLineEdit* field = fieldNamed("Supply air 2");
        enterField(field);
        stepButton("++")->click();
        stepButton("X")->click();
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
        QCOMPARE(ParamValues[ParamId::SupplyAirSetpoints[1]], 100);
        QCOMPARE(textColour(field), QColor(0xFF, 0, 0));
        QCOMPARE(background(field), Form1->palette().color(QPalette::Base));
    }

    void panel_showsTheRowsLimitsAndStep_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("limits");
        QTest::newRow("airflow") << QByteArray("Supply air 1") << QStringLiteral("0 \u2026 20000 m3/h, step\u00A010");
        QTest::newRow("no unit") << QByteArray("Summernight ventilation speed") << QStringLiteral("1 \u2026 4, step\u00A01");
        QTest::newRow("tenths") << QByteArray("TH(low) outdoortemp") << QStringLiteral("-20.0 \u2026 20.0 \u00B0C, step\u00A00.1");
        QTest::newRow("percentage in steps of 100") << QByteArray("Fire supply air") << QStringLiteral("0 \u2026 100 %, step\u00A0100");
        // The upper limit shown is the 16-bit one that stepping obeys, so the panel never promises
        // a value it would not accept.
        QTest::newRow("a frame's 16 bits") << QByteArray("Supply Air P-zone") << QStringLiteral("1000 \u2026 32767 m3/h, step\u00A01");
        QTest::newRow("time of day") << QByteArray("Selectclock 1-Time") << QStringLiteral("0:00 \u2026 23:59, step\u00A01\u00A0min");
        QTest::newRow("date") << QByteArray("Real date") << QStringLiteral("1-1-2012 \u2026 1-1-2062, step\u00A01\u00A0day");
        // A choice list shows its first and last choice and no step.
        QTest::newRow("choice list") << QByteArray("Flow control mode")
                                     << QStringLiteral("0.Constant Flow (internal) \u2026 4.0..10V (negative)");
    }

    void panel_showsTheRowsLimitsAndStep()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, limits);
        QLineEdit* field = fieldNamed(row.constData());
        enterField(field);
        QLabel* label = Form1->LabelEditLimits;
        QCOMPARE(label->text(), limits);
        QVERIFY(label->isVisible());
        // The same text is given to the field as its description, so it is available without
        // reading the label in the panel.
        QCOMPARE(field->accessibleDescription(), limits);
        // Whole, under the buttons and inside the panel, which lies inside its page.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        // The limits differ in length from row to row, so the label's place is checked for each of
        // them: below the lowest left-hand button and within the panel.
        QVERIFY(label->y() > stepButton("- - -")->geometry().bottom());
        QVERIFY(Form1->PanelEdit->rect().contains(label->geometry()));
        QVERIFY(Form1->PanelEdit->rect().contains(Form1->LabelEditAtLimit->geometry()));
        QVERIFY(field->parentWidget()->rect().contains(Form1->PanelEdit->geometry()));
        // "Supply air 1" starts at 0, which is its lower limit, and still no message is shown: the
        // message reports a step that ended at a limit, not a value found there.
        QVERIFY(Form1->LabelEditAtLimit->text().isEmpty());
    }

    // Uses the lowest row of a page too long for its window, where the panel would otherwise open
    // out of sight.
    void panelOfTheLastRow_isScrolledIntoView()
    {
        const int page = PageOfMenu(10);
        QLineEdit* last = nullptr;
        // RowControls ends with an entry whose id is -1. The loop does not stop at a match, so
        // `last` ends up as the final field whose parent is this page's content widget.
        for (int slot = 0; RowControls[slot].id != -1; ++slot)
            if (Form1->ScrollBoxes[page]->widget() == RowControls[slot].valueEdit->parentWidget())
                last = RowControls[slot].valueEdit;
        enterField(last);
        QWidget* viewport = Form1->ScrollBoxes[page]->viewport();
        // The panel's position is relative to the page, which moves under the viewport when
        // scrolled; mapTo gives the place where it is seen.
        const QRect shown(Form1->PanelEdit->mapTo(viewport, QPoint(0, 0)), Form1->PanelEdit->size());
        QVERIFY2(viewport->rect().contains(shown), qPrintable(QStringLiteral("panel at %1,%2").arg(shown.x()).arg(shown.y())));
    }

    void keys_stepLikeTheButtons_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("start");
        // Holding a key and its modifiers in one int lets a row list several key presses in a
        // single column.
        QTest::addColumn<QList<int>>("keys"); // QKeyCombination::toCombined()
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("atLimit");
        const int plus = Qt::Key_Plus;
        const int minus = Qt::Key_Minus;
        const int pageUp = Qt::Key_PageUp;
        const int pageDown = Qt::Key_PageDown;
        const int shiftPlus = QKeyCombination(Qt::ShiftModifier, Qt::Key_Plus).toCombined();
        // The keypad's minus arrives with an extra modifier, so a handler that accepted keys
        // without modifiers alone would miss it.
        const int keypadMinus = QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus).toCombined();
        const int ctrlPageUp = QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp).toCombined();
        const int ctrlPageDown = QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown).toCombined();
        const int ctrlPlus = QKeyCombination(Qt::ControlModifier, Qt::Key_Plus).toCombined();
        const int altPageUp = QKeyCombination(Qt::AltModifier, Qt::Key_PageUp).toCombined();
        const QString none;
        const QString upper = QStringLiteral("At the upper limit");
        const QString lower = QStringLiteral("At the lower limit");
        QTest::newRow("+ is \"+\"") << QByteArray("Supply air 1") << 5000 << QList<int>{plus} << 5010 << none;
        QTest::newRow("Shift and + is \"+\"") << QByteArray("Supply air 1") << 5000 << QList<int>{shiftPlus} << 5010 << none;
        QTest::newRow("- is \"-\"") << QByteArray("Supply air 1") << 5000 << QList<int>{minus} << 4990 << none;
        QTest::newRow("keypad - is \"-\"") << QByteArray("Supply air 1") << 5000 << QList<int>{keypadMinus} << 4990 << none;
        QTest::newRow("Page Up is \"++\"") << QByteArray("Supply air 1") << 5000 << QList<int>{pageUp} << 5100 << none;
        QTest::newRow("Page Down is \"- -\"") << QByteArray("Supply air 1") << 5000 << QList<int>{pageDown} << 4900 << none;
        QTest::newRow("Ctrl+Page Up is \"+++\"") << QByteArray("Supply air 1") << 5000 << QList<int>{ctrlPageUp} << 6000 << none;
        QTest::newRow("Ctrl+Page Down is \"- - -\"") << QByteArray("Supply air 1") << 5000 << QList<int>{ctrlPageDown} << 4000 << none;
        QTest::newRow("Ctrl+Page Up stops at 20000") << QByteArray("Supply air 1") << 19500 << QList<int>{ctrlPageUp} << 20000 << upper;
        QTest::newRow("+ at the upper limit stays") << QByteArray("Supply air 1") << 20000 << QList<int>{plus} << 20000 << upper;
        // 19500 goes up to 20000 and brings the message, then "-" gives 19990 and must take it
        // away again.
        QTest::newRow("a step away clears the message") << QByteArray("Supply air 1") << 19500 << QList<int>{ctrlPageUp, minus} << 19990 << none;
        QTest::newRow("Ctrl+Page Down stops at 0") << QByteArray("Minimum speed wheel") << 5 << QList<int>{ctrlPageDown} << 0 << lower;
        // 2 - 1 = 1 lands exactly on the limit without being cut short, and is reported all the
        // same.
        QTest::newRow("- reaching the lower limit says so") << QByteArray("Summernight ventilation speed") << 2 << QList<int>{minus} << 1 << lower;
        QTest::newRow("16 bits of a frame are a limit too") << QByteArray("Supply Air P-zone") << 32700 << QList<int>{ctrlPageUp} << 32767 << upper;
        QTest::newRow("time: Ctrl+Page Up is an hour") << QByteArray("Selectclock 1-Time") << 600 << QList<int>{ctrlPageUp} << 660 << none;
        QTest::newRow("time: stops at 23:59") << QByteArray("Selectclock 1-Time") << 1410 << QList<int>{ctrlPageUp} << 1439 << upper;
        QTest::newRow("date: Page Up is 30 days") << QByteArray("Real date") << 100 << QList<int>{pageUp} << 130 << none;
        // Ctrl and Alt must not be ignored: Ctrl has a meaning with Page Up and Page Down only,
        // and other combinations leave the value alone.
        QTest::newRow("Ctrl with + steps nothing") << QByteArray("Supply air 1") << 5000 << QList<int>{ctrlPlus} << 5000 << none;
        QTest::newRow("Alt with Page Up steps nothing") << QByteArray("Supply air 1") << 5000 << QList<int>{altPageUp} << 5000 << none;
    }

    void keys_stepLikeTheButtons()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(int, expected);
        QFETCH(QString, atLimit);
        const int slot = slotNamed(row.constData());
        ParamValues[RowControls[slot].id] = start;
        // Some rows step nothing, so no step would update the text; without this refresh the
        // comparison with RowText would fail for them.
        RefreshRow(slot);
        enterField(RowControls[slot].valueEdit);
        for (int combined : keys) {
            const QKeyCombination key = QKeyCombination::fromCombined(combined);
            // The keys go to the row's field and not to the panel, because that is where the focus
            // stays while stepping.
            QTest::keyClick(RowControls[slot].valueEdit, key.key(), key.keyboardModifiers());
        }
        QCOMPARE(ParamValues[RowControls[slot].id], expected);
        QCOMPARE(RowControls[slot].valueEdit->text(), RowText(RowControls[slot].tableRow, expected));
        QCOMPARE(Form1->LabelEditAtLimit->text(), atLimit);
        QCOMPARE(EditSelection, slot);
    }

    void buttonStoppingAtALimit_saysSoToo()
    {
        // Id 9 is the row entered next, whose upper limit is 50: "++" asks for more than the 5
        // that are left and stops there.
        ParamValues[9] = 45;
        enterField(fieldNamed("Minimum speed wheel"));
        stepButton("++")->click();
        QCOMPARE(ParamValues[9], 50);
        QCOMPARE(Form1->LabelEditAtLimit->text(), QStringLiteral("At the upper limit"));
        QVERIFY(Form1->LabelEditAtLimit->isVisible());
    }

    void keys_colourAndFlagLikeTheButtons_escapeCloses_enterOpensAgain()
    {
        ValuesStale = ProcessValuesStale = 0; // a live connection
        // Id 367 is "Real date". Equal values leave its flag clear, so the 30 days added by Page
        // Up are the sole change.
        ParamValues[367] = DeviceValues[367] = 4000;
        QLineEdit* field = fieldNamed("Real date");
        enterField(field);
        QTest::keyClick(field, Qt::Key_PageUp);
        QCOMPARE(ChangedFlags[367], 1);
        QCOMPARE(textColour(field), QColor(0xFF, 0, 0xFF));
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(EditSelection, -1);
        QVERIFY(!Form1->PanelEdit->isVisible());
        QCOMPARE(background(field), Form1->palette().color(QPalette::Base));
        // The focus must outlast the closing, or the Enter below could not open the panel again.
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_PageDown); // the panel is closed: no step
        QCOMPARE(ParamValues[367], 4030);
        // Enter depends on the panel: closed, it opens it on this field; open, it moves on to the
        // typed value, as typeValue uses it.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(EditSelection, slotNamed("Real date"));
        // 4030 - 30 = 4000, the device's value, so flag and colour are cleared even though the
        // panel was closed in between.
        QTest::keyClick(field, Qt::Key_PageDown);
        QCOMPARE(ChangedFlags[367], 0);
        QCOMPARE(textColour(field), QColor(0, 0, 0));
    }

    void upAndDown_moveBetweenTheFieldsOfThePage()
    {
        enterField(fieldNamed("Supply air 1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), fieldNamed("Supply air 2"));
        QCOMPARE(EditSelection, slotNamed("Supply air 2"));
        QCOMPARE(ParamValues[2], 0); // moved, not stepped
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        // The first Up returns to "Supply air 1"; the second has no field above it and must
        // neither wrap round nor lose the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); // the first field of the page stays
        QCOMPARE(QApplication::focusWidget(), fieldNamed("Supply air 1"));
        // The arrows also work among read-only fields, where the panel stays closed.
        enterField(fieldNamed("Temp NTC1 (ODA)"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), fieldNamed("Temp NTC2 (SUP)"));
        QCOMPARE(EditSelection, -1);
    }

    // A click on the panel must leave the keyboard on the field: the keys go on stepping
    // and Down moves to the next field instead of scrolling the page under the panel.
    void clickOnAStepButton_leavesTheFocusOnTheField_soTheKeysGoOn()
    {
        QLineEdit* field = fieldNamed("TH(low) outdoortemp"); // -20.0 to 20.0 °C on M10, the longest page
        QScrollArea* box = Form1->ScrollBoxes[PageOfMenu(10)];
        // Stored in tenths, so this is 5.0 °C, far enough from both limits for all the steps
        // below.
        ParamValues[67] = 50;
        enterField(field);
        QVERIFY(box->verticalScrollBar()->maximum() > 0); // a page that Down could scroll
        QTest::mouseClick(stepButton("+"), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::mouseClick(Form1->LabelEditLimits, Qt::LeftButton); // the panel's text too
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        // 50 became 51 by the click, 52 by "+" and 62 by Page Up; the click on the label changed
        // nothing.
        QCOMPARE(ParamValues[67], 62);
        // One more click just before Down, so that Down is pressed with the mouse last used on the
        // panel. It brings the value to the 72 checked at the end.
        QTest::mouseClick(stepButton("++"), Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), fieldNamed("TH(low) supplytemp."));
        QCOMPARE(EditSelection, slotNamed("TH(low) supplytemp."));
        QCOMPARE(box->verticalScrollBar()->value(), 0); // the page stays where it was
        QCOMPARE(ParamValues[67], 72);
    }

    // `start` is also the device's value, so `colour` shows whether the typed value differs from
    // it.
    void typedValue_enterAppliesItAsAStep_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("colour");
        const QColor red(0xFF, 0, 0);
        QTest::newRow("airflow") << QByteArray("Supply air 1") << 5000 << "6200" << 6200 << "6200 m3/h" << red;
        QTest::newRow("with its unit") << QByteArray("Supply air 1") << 5000 << "6200 m3/h" << 6200 << "6200 m3/h" << red;
        // Typed in degrees and stored in tenths: -12.5 becomes -125.
        QTest::newRow("tenths") << QByteArray("TH(low) outdoortemp") << 50 << "-12.5" << -125 << QStringLiteral("-12.5 \u00B0C") << red;
        // 7 * 60 + 30 = 450 minutes.
        QTest::newRow("time of day") << QByteArray("Selectclock 1-Time") << 0 << "7:30" << 450 << "7:30" << red;
        // 31 days of January and 29 of February, as 2012 is a leap year, make day 60. The text
        // shown starts with a space because a one-digit day is padded to two places.
        QTest::newRow("date, a process setting") << QByteArray("Real date") << 0 << "1-3-2012" << 60 << " 1-3-2012" << QColor(0xFF, 0, 0xFF);
        QTest::newRow("the device's value again is black") << QByteArray("Supply air 1") << 5000 << "5000" << 5000 << "5000 m3/h" << QColor(0, 0, 0);
    }

    void typedValue_enterAppliesItAsAStep()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        QLineEdit* field = openLiveRow(row.constData(), start);
        typeValue(field, typed);
        // Checked first, because the Enter below is sent to this widget by name and would reach it
        // even if the typing had not moved the focus there.
        QCOMPARE(QApplication::focusWidget(), Form1->EditEditValue);
        QCOMPARE(ParamValues[RowControls[EditSelection].id], start); // nothing before Enter
        QTest::keyClick(Form1->EditEditValue, Qt::Key_Return);
        const int id = RowControls[slotNamed(row.constData())].id;
        QCOMPARE(ParamValues[id], expected);
        QCOMPARE(field->text(), shown);
        QCOMPARE(textColour(field), colour);
        // The flag is expected only for ids from ProcessBlockStart on, and only if the value
        // really changed; a control such as "Supply air 1" stays at 0.
        QCOMPARE(ChangedFlags[id], id >= ProcessBlockStart && expected != start ? 1 : 0);
        QCOMPARE(EditSelection, slotNamed(row.constData())); // the panel stays, the keys step on
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(Form1->LabelEditRefused->text().isEmpty());
        QTest::keyClick(field, Qt::Key_Plus);
        // The expected number comes from SteppedValue itself, so this checks that "+" goes on from
        // the typed value, as from 6200 to 6210, and not how large a step is.
        QCOMPARE(ParamValues[id], SteppedValue(ParamTable[RowControls[EditSelection].tableRow], expected, 1));
    }

    void typedValue_refused_changesNothing_andThePanelSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("above the limit") << QByteArray("Supply air 1") << "25000" << "25000 m3/h is above the limit of 20000 m3/h";
        // Within the limits but not a multiple of 10. The value is refused and not rounded, and
        // the message names the neighbours that would be accepted.
        QTest::newRow("between two steps") << QByteArray("Supply air 1") << "6205" << "the step is 10 m3/h: 6205 is between 6200 and 6210";
        QTest::newRow("not a number") << QByteArray("Supply air 1") << "lots" << QStringLiteral("\u201Clots\u201D is not a number");
        // 24:00 would be minute 1440, one more than the last one allowed.
        QTest::newRow("past the day") << QByteArray("Selectclock 1-Time") << "24:00" << "24:00 is above the limit of 23:59";
    }

    void typedValue_refused_changesNothing_andThePanelSaysWhy()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        // 100 is valid for both kinds of row used here: 100 m3/h or 1:40.
        QLineEdit* field = openLiveRow(row.constData(), 100);
        const QString before = field->text();
        typeValue(field, typed);
        QTest::keyClick(Form1->EditEditValue, Qt::Key_Return);
        QCOMPARE(ParamValues[RowControls[EditSelection].id], 100);
        QCOMPARE(field->text(), before);
        QCOMPARE(textColour(field), QColor(0, 0, 0));
        QCOMPARE(Form1->LabelEditRefused->text(), refusal);
        QVERIFY(Form1->LabelEditRefused->isVisible());
        QVERIFY(Form1->PanelEdit->rect().contains(Form1->LabelEditRefused->geometry()));
        // The refusal becomes the panel's own description, so it is not conveyed by the visible
        // label alone.
        QCOMPARE(accessible(Form1->PanelEdit, QAccessible::Description), refusal);
        QCOMPARE(QApplication::focusWidget(), Form1->EditEditValue); // to be mended
        // The refused text is kept and selected as a whole: it can be corrected, or replaced by
        // simply typing again.
        QCOMPARE(Form1->EditEditValue->selectedText(), typed);
        stepButton("+")->click(); // a change of the value takes the refusal away
        QVERIFY(Form1->LabelEditRefused->text().isEmpty());
    }

    void escapeInTheTypedValue_leavesTheValueAsItWas()
    {
        QLineEdit* field = openLiveRow("Supply air 1", 5000);
        typeValue(field, QStringLiteral("7000"));
        QTest::keyClick(Form1->EditEditValue, Qt::Key_Escape);
        QCOMPARE(ParamValues[1], 5000);
        // The typed field holds the bare number, without the unit that the row's field shows.
        QCOMPARE(Form1->EditEditValue->text(), QStringLiteral("5000"));
        QCOMPARE(QApplication::focusWidget(), field);
        // Escape here gives up the typing and leaves the panel open; it takes Escape in the row's
        // field to close it.
        QCOMPARE(EditSelection, slotNamed("Supply air 1"));
        stepButton("++")->click(); // the field follows the value while nothing is typed
        QCOMPARE(Form1->EditEditValue->text(), QStringLiteral("5100"));
    }

    // A row with a list of choices gets the combo box in place of the typed field. The same keys
    // apply: Enter goes in, Enter applies and Escape goes back.
    void choiceRow_offersItsChoices_enterApplies_escapeLeaves()
    {
        QLineEdit* field = openLiveRow("Flow control mode", 1);
        QComboBox* box = Form1->ComboEditValue;
        QVERIFY(box->isVisible());
        QVERIFY(!Form1->EditEditValue->isVisible());
        QCOMPARE(box->count(), 5);
        QCOMPARE(box->currentText(), QStringLiteral("1.Constant Pressure (positive)"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), box);
        // Moves the box to choice 2 while the value stays at 1. Applying on a change of the
        // current item, instead of on Enter, would break this.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(ParamValues[92], 1); // shown, not applied
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(ParamValues[92], 1);
        // Escape must also put the box back to the applied choice, or it would go on showing one
        // that is not in force.
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Return);
        // With five choices numbered from 0, End selects number 4.
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(ParamValues[92], 4);
        QCOMPARE(field->text(), QStringLiteral("4.0..10V (negative)"));
        QCOMPARE(textColour(field), QColor(0xFF, 0, 0));
        QCOMPARE(QApplication::focusWidget(), field);
        enterField(fieldNamed("Supply air 1")); // a number row again: the typed field
        QVERIFY(Form1->EditEditValue->isVisible());
        QVERIFY(!box->isVisible());
    }

    void default_setsTheFactoryValue_withinTheLimits_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("airflow") << QByteArray("Supply air 1") << "Default 5000 m3/h" << 5000 << QString();
        QTest::newRow("choice") << QByteArray("Flow control mode") << "Default 0.Constant Flow (internal)" << 0 << QString();
        // The table's factory value of this row lies outside its own limits.
        QTest::newRow("outside its limits") << QByteArray("DeltaT heat/cool failure") << QStringLiteral("Default 2.5 \u00B0C") << 3
                                            << QStringLiteral("2.5 \u00B0C is above the limit of 1.0 \u00B0C");
    }

    void default_setsTheFactoryValue_withinTheLimits()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, shown);
        QFETCH(int, expected);
        QFETCH(QString, refusal);
        // 3 differs from the defaults of the first two rows, 5000 and 0, so a Default button that
        // did nothing would be noticed.
        QLineEdit* field = openLiveRow(row.constData(), 3);
        QCOMPARE(Form1->LabelEditDefault->text(), shown);
        QVERIFY(Form1->LabelEditDefault->isVisible());
        QCOMPARE(accessible(Form1->ButtonEditDefault, QAccessible::Description), shown);
        QTest::keyClick(field, Qt::Key_D, Qt::AltModifier);
        const int id = RowControls[slotNamed(row.constData())].id;
        QTRY_COMPARE(ParamValues[id], expected); // a mnemonic clicks as an animated click
        // In the refused row the value is right from the outset and the line above passes at once,
        // so the wait for the click to finish happens here.
        QTRY_COMPARE(Form1->LabelEditRefused->text(), refusal);
    }

    void typedValueControls_areNamedForTheAccessibilityBus()
    {
        enterField(fieldNamed("Supply air 1"));
        QCOMPARE(accessible(Form1->EditEditValue, QAccessible::Name), QStringLiteral("Type a value"));
        QCOMPARE(accessible(Form1->EditEditValue, QAccessible::Description), Form1->LabelEditLimits->text());
        QCOMPARE(accessible(Form1->ButtonEditDefault, QAccessible::Name), QStringLiteral("Default"));
        enterField(fieldNamed("Flow control mode"));
        // The box's accessible value is the current choice, which is number 0 as this row's value
        // has not been set.
        QCOMPARE(accessible(Form1->ComboEditValue, QAccessible::Value), QStringLiteral("0.Constant Flow (internal)"));
        QCOMPARE(accessible(Form1->ComboEditValue, QAccessible::Description), Form1->LabelEditLimits->text());
    }

    // Calls the step handler directly, since a closed panel has no button to click. With no row
    // selected there is no single value to look at, so the whole array is checked for a stray
    // write.
    void stepWithThePanelClosed_changesNothing()
    {
        ButtonEditPPMMClick(100);
        for (int32_t value : ParamValues)
            QCOMPARE(value, 0);
    }
};

#include "EditPanelTest.moc"

// The class is defined in this source file and has no header, so other code creates the test
// through this function. The object has no parent; its lifetime is up to the caller.
QObject* newEditPanelTest() { return new EditPanelTest; }
