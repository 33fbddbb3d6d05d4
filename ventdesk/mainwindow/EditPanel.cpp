/*
 * Runs the single edit panel that opens beside an editable row of the pages. Edit1Enter() ties the
 * panel to a row by putting its slot into EditSelection, and closePanel() sets that back to -1, on
 * which the panel's actions do nothing. A step goes through SteppedValue(), which keeps it within
 * the limits; a typed, chosen or default value goes through applyChecked(), which may refuse it.
 * Both ways end in setSelectedValue(), the one place here that writes ParamValues, and it then
 * brings the row, the labels and the list of changes up to date.
 */
#include "EditPanel.h"

#include "Cp1252.h"
#include "FormatValue.h"
#include "MainWindow.h"
#include "ParamTable.h"
#include "PageRows.h"
#include "ParameterPages.h"
#include "ParseValue.h"
#include "ValueStore.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <utility>

// An index into RowControls, not into ParamTable; -1 while the panel is closed.
int32_t EditSelection = -1;
// The field coloured last. It stays set after the panel closes, and closePanel() uses it again, so
// the field must not be deleted before then.
QLineEdit* HighlightedEdit = nullptr;

namespace {

constexpr int PanelAboveField = 7;
constexpr int PanelLabelsLeft = 4;  // inside the bevel
constexpr int PanelLabelsBottom = 3;

const QColor Aqua(0x00, 0xFF, 0xFF);

void setBackground(QLineEdit* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

// The selection is cleared before the panel hides: hiding can move the focus and so run other
// handlers, which must find no row selected.
void closePanel()
{
    EditSelection = -1;
    Form1->PanelEdit->hide();
    Form1->PanelEdit->setFocusProxy(nullptr);
    if (HighlightedEdit)
        setBackground(HighlightedEdit, Form1->palette().color(QPalette::Base));
}

// Searches all the slots; -1 when the object is not the value field of any row.
int slotOf(const QObject* field)
{
    for (int slot = 0; slot < RowControlSlots; ++slot)
        if (RowControls[slot].valueEdit == field)
            return slot;
    return -1;
}

QScrollArea* scrollBoxOf(const QWidget* column)
{
    for (QScrollArea* box : Form1->ScrollBoxes)
        if (box->widget() == column)
            return box;
    return nullptr;
}

// The labels under the buttons take the height their text needs; the page grows
// where the panel of its last rows would reach beyond it, and scrolls to show it.
void fitPanel(QWidget* column)
{
    QFrame* panel = Form1->PanelEdit;
    const int width = panel->width() - 2 * PanelLabelsLeft;
    // QRect::bottom() is the last pixel inside, so + 2 leaves one pixel free: a button at 40 with
    // height 20 has its bottom at 59, and the labels start at 61.
    int top = Form1->ButtonEditDefault->geometry().bottom() + 2;
    for (QLabel* label : {Form1->LabelEditLimits, Form1->LabelEditDefault, Form1->LabelEditAtLimit, Form1->LabelEditRefused}) {
        // An empty label gets height 0, so the panel shrinks again when a refusal or limit text
        // goes.
        const int height = label->text().isEmpty() ? 0 : label->heightForWidth(width);
        label->setGeometry(PanelLabelsLeft, top, width, height);
        top += height;
    }
    panel->resize(panel->width(), top + PanelLabelsBottom);
    // A column of height 600 covers 0 to 599. A panel whose bottom is at 620 makes it 621 high;
    // nothing here makes it lower again.
    if (panel->geometry().bottom() >= column->height())
        column->setFixedHeight(panel->geometry().bottom() + 1);
    if (QScrollArea* box = scrollBoxOf(column))
        box->ensureWidgetVisible(panel, 0, 0);
}

// Up and Down: the field above or below, on the same page only.
void focusFieldBeside(const QLineEdit* field, int direction)
{
    // Slots that follow each other are taken as neighbours. A slot without a field, or one on
    // another page, stops the move; it is not skipped.
    const int slot = slotOf(field) + direction;
    if (slot < 0 || slot >= RowControlSlots)
        return;
    QLineEdit* beside = RowControls[slot].valueEdit;
    if (!beside || beside->parentWidget() != field->parentWidget())
        return;
    beside->setFocus(Qt::TabFocusReason);
    if (QScrollArea* box = scrollBoxOf(beside->parentWidget()))
        box->ensureWidgetVisible(beside, 0, 0);
}

// The row's text as one would type it: a line "45 %" with the unit "%" gives "45". A choice keeps
// its whole text, since its unitOrList is no unit.
QString typedText(int tableRow, int32_t value)
{
    const ParamRow& row = ParamTable[tableRow];
    QString text = RowLineText(tableRow, value);
    const QString unit = Cp1252::toUnicode(row.unitOrList).trimmed();
    if (row.format != ChoiceList && !unit.isEmpty() && text.endsWith(unit))
        text = text.chopped(unit.size()).trimmed();
    return text;
}

// A choice row offers each value of its range, as the pages write it.
void fillChoices(int tableRow)
{
    QComboBox* box = Form1->ComboEditValue;
    // The property is 0 when it was never set, which is also a valid table row, so only the count
    // shows that the box has been filled at all.
    if (box->property("tableRow").toInt() == tableRow && box->count() > 0)
        return;
    box->setProperty("tableRow", tableRow);
    const StepRange range = StepRangeOf(ParamTable[tableRow]);
    box->clear();
    // Each item carries its raw value as data: RefreshTypedValue() finds the item by it and
    // TypedValueApply() reads it back.
    for (int32_t value = range.lowest; value <= range.highest; ++value)
        box->addItem(RowLineText(tableRow, value), value);
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 24);
}

void showRefusal(const QString& refusal)
{
    Form1->LabelEditRefused->setText(refusal);
    Form1->PanelEdit->setAccessibleDescription(refusal);
    // The text decides the label's height, so the panel is fitted after each change of it.
    fitPanel(Form1->PanelEdit->parentWidget());
}

// Sets the selected row to `value` as a step does: the flag of a process-block setting,
// the row's text and colour, and whether a limit was reached.
void setSelectedValue(int32_t value)
{
    // The caller must have checked that a row is selected and that the value is allowed; neither
    // is tested here.
    const RowControl& control = RowControls[EditSelection];
    const int32_t id = control.id;
    const ParamRow& row = ParamTable[control.tableRow];
    ParamValues[id] = value;
    // The flag compares with the device's copy and not with the previous value: with 20 in the
    // device, a step to 21 sets it and a step back to 20 clears it. Ids below ProcessBlockStart
    // get no flag here.
    if (id >= ProcessBlockStart)
        ChangedFlags[id] = ParamValues[id] != DeviceValues[id] ? 1 : 0;
    RefreshRow(EditSelection);
    Form1->LabelEditAtLimit->setText(LimitReachedText(row, value));
    Form1->LabelEditRefused->clear();
    fitPanel(control.valueEdit->parentWidget());
    Form1->RefreshChanges();
}

// The value typed, or chosen, checked as the panel's steps keep it; `typed` from `sender`.
void applyChecked(const TypedValue& typed, QWidget* sender)
{
    if (EditSelection == -1)
        return;
    const RowControl& control = RowControls[EditSelection];
    const QString refusal = TypedValueRefusal(ParamTable[control.tableRow], typed);
    if (!refusal.isEmpty()) {
        showRefusal(refusal);
        // With the refused text selected, the next key typed replaces it. The row's value is
        // unchanged.
        if (auto* edit = qobject_cast<QLineEdit*>(sender))
            edit->selectAll();
        return;
    }
    QLineEdit* field = control.valueEdit;
    // Back on the row's field the keys step on from the new value.
    if (sender && sender->hasFocus())
        field->setFocus(Qt::OtherFocusReason);
    // Setting the focus runs other handlers, which may close the panel or open it for another row.
    // The selection is compared again so that the value cannot land in a row it was not checked
    // for.
    if (EditSelection != -1 && RowControls[EditSelection].valueEdit == field)
        setSelectedValue(static_cast<int32_t>(typed.raw));
}

// Turns a step of 10 or 100 into calendar units, which SteppedValue() multiplies by the row's own
// step. With a row step of 1, 100 becomes 60 minutes on a time, and 10 and 100 become 30 and 365
// days on a date. Other pairs pass unchanged: 10 on a time stays 10.
int adjustedStep(int32_t format, int baseStep)
{
    if (format == TimeOfDay && (baseStep == 100 || baseStep == -100))
        return baseStep / 100 * 60; // an hour
    if (format == Date && (baseStep == 10 || baseStep == -10))
        return baseStep / 10 * 30; // a month
    if (format == Date && (baseStep == 100 || baseStep == -100))
        return baseStep / 100 * 365; // a year
    return baseStep;
}

} // namespace

void ValueEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // QLineEdit selects its whole text when the focus comes by Tab, so this has to follow the base
    // call.
    deselect();
    emit entered();
}

namespace {

// Keys that begin a typed value; + and - step, so a negative value is typed in the field.
bool beginsTypedValue(const QKeyEvent* event)
{
    const QString text = event->text();
    return text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.') || text[0] == QLatin1Char(','));
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

} // namespace

// What a key does depends on whether the panel is open for this very field. If so, Escape closes
// it, Enter or a digit moves into the panel, and the step keys change the value; if not, Enter
// opens it. Up and Down change field in both cases. Any other key goes to QLineEdit, which decides
// itself whether to accept it.
void ValueEdit::keyPressEvent(QKeyEvent* event)
{
    const bool panelHere = EditSelection != -1 && RowControls[EditSelection].valueEdit == this;
    const int key = event->key();
    const bool choices = panelHere && ParamTable[RowControls[EditSelection].tableRow].format == ChoiceList;
    if (panelHere && key == Qt::Key_Escape) {
        ButtonXEditClick(this);
    } else if (panelHere && choices && isEnter(key)) {
        Form1->ComboEditValue->setFocus(Qt::TabFocusReason);
    } else if (panelHere && !choices && (isEnter(key) || beginsTypedValue(event))) {
        TypedValueEdit* typed = Form1->EditEditValue;
        // The focus moves first, because arriving by Tab selects the text: a digit put in before
        // would be selected, and the second digit would overwrite it.
        typed->setFocus(Qt::TabFocusReason);
        if (isEnter(key))
            typed->selectAll();
        else
            typed->setText(event->text()); // what the engineer began to type
    } else if (const int baseStep = panelHere ? StepOfKey(key, event->modifiers()) : 0) {
        ButtonEditPPMMClick(baseStep);
    } else if (!panelHere && isEnter(key)) {
        Edit1Enter(this);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        focusFieldBeside(this, key == Qt::Key_Up ? -1 : 1);
    } else {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Enter and Escape are only reported as signals and do not reach QLineEdit; this class knows
// nothing of the selected row.
void TypedValueEdit::keyPressEvent(QKeyEvent* event)
{
    if (isEnter(event->key()))
        emit applyAsked();
    else if (event->key() == Qt::Key_Escape)
        emit escapeAsked();
    else
        QLineEdit::keyPressEvent(event);
}

// The keys move through the list without applying anything, so one can look through the choices
// and leave with Escape; Enter applies.
void TypedChoiceBox::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    int index = currentIndex();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: emit applyAsked(); return;
    case Qt::Key_Escape: emit escapeAsked(); return;
    case Qt::Key_Up: --index; break;
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            showPopup();
            return;
        }
        ++index;
        break;
    case Qt::Key_Home: index = 0; break;
    case Qt::Key_End: index = count() - 1; break;
    default: QComboBox::keyPressEvent(event); return;
    }
    // The ends hold and do not wrap: in a list of four, Down on index 3 gives 4, which is brought
    // back to 3.
    setCurrentIndex(std::clamp(index, 0, count() - 1)); // shown, not applied
}

// An ignored wheel event goes on to the parent, so turning the wheel over the box cannot change
// the choice by accident.
void TypedChoiceBox::wheelEvent(QWheelEvent* event) { event->ignore(); }

void TypedChoiceBox::showPopup()
{
    m_popupOpen = true;
    // Kept for hidePopup(), which tells a pick from a mere closing by comparing the index.
    m_indexAtPopup = currentIndex();
    QComboBox::showPopup();
}

// A pick from the open list applies it; the list closed without a pick changes nothing.
// (The box also hides its list whenever it hides itself.)
void TypedChoiceBox::hidePopup()
{
    QComboBox::hidePopup();
    // exchange() clears the flag as it reads it, so a second hidePopup() for the same list cannot
    // apply again.
    if (std::exchange(m_popupOpen, false) && currentIndex() != m_indexAtPopup)
        emit applyAsked();
}

// Steps from the current value as it is, without rounding to a multiple of the step, then holds it
// within the limits. With limits 0 to 100 and a step of 5, one step up from 98 gives 103 and so
// 100. A value that was outside comes back to the nearer limit if the step leaves it outside.
int32_t SteppedValue(const ParamRow& row, int32_t current, int baseStep)
{
    const StepRange range = StepRangeOf(row);
    // Reckoned in 64 bits: a large step near the end of the 32-bit range would overflow before the
    // limits could hold it.
    int64_t value = int64_t{current} + int64_t{adjustedStep(row.format, baseStep)} * row.step;
    if (value > range.highest)
        value = range.highest;
    if (value < range.lowest)
        value = range.lowest;
    return static_cast<int32_t>(value);
}

QString LimitsText(int tableRow)
{
    const ParamRow& row = ParamTable[tableRow];
    const StepRange range = StepRangeOf(row);
    // A number's unit is written once, after the upper limit.
    const auto text = [&row](const char* unitOrList, int32_t value) {
        char buffer[FormatBufferSize];
        FormatValueInto(buffer, FormatBufferSize, row.format, unitOrList, value);
        return Cp1252::toUnicode(buffer).trimmed();
    };
    // For a choice, unitOrList is what the value's text comes from, so the lower limit needs it
    // too.
    const char* lowerUnit = row.format == ChoiceList ? row.unitOrList : "";
    const QString span = text(lowerUnit, range.lowest) + QStringLiteral(" \u2026 ") + text(row.unitOrList, range.highest);
    // "step" and its amount stay on one line when the label wraps.
    switch (row.format) {
    case ChoiceList:
        return span;
    case TimeOfDay:
        return span + QStringLiteral(", step\u00A0%1\u00A0min").arg(row.step);
    case Date:
        return span + QStringLiteral(", step\u00A0%1\u00A0%2").arg(row.step).arg(QLatin1String(row.step == 1 ? "day" : "days"));
    default:
        return span + QStringLiteral(", step\u00A0") + text("", row.step);
    }
}

QString LimitReachedText(const ParamRow& row, int32_t value)
{
    const StepRange range = StepRangeOf(row);
    // The upper limit is tested first, so a row whose two limits are equal reports the upper one.
    if (value == range.highest)
        return QStringLiteral("At the upper limit");
    if (value == range.lowest)
        return QStringLiteral("At the lower limit");
    return {};
}

// The base step of a key, 0 for a key that does not step: Page Up gives 10, with Ctrl 100. Ctrl
// with + or - gives 0.
int StepOfKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift and the keypad flag are dropped, since + needs Shift on many keyboards and may come
    // from the keypad. Alt, or Ctrl together with Alt, is no step.
    const Qt::KeyboardModifiers held = modifiers & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool ctrl = held == Qt::ControlModifier;
    if (held != Qt::NoModifier && !ctrl)
        return 0;
    switch (key) {
    case Qt::Key_Plus:
        return ctrl ? 0 : 1;
    case Qt::Key_Minus:
        return ctrl ? 0 : -1;
    case Qt::Key_PageUp:
        return ctrl ? 100 : 10;
    case Qt::Key_PageDown:
        return ctrl ? -100 : -10;
    default:
        return 0;
    }
}

void Edit1Enter(QObject* sender)
{
    auto* field = qobject_cast<QLineEdit*>(sender);
    if (!field)
        return;
    // The old panel closes before the new field is looked at, so entering a field that cannot be
    // edited leaves no panel open for another row.
    if (EditSelection != -1)
        closePanel();
    const int slot = slotOf(field);
    if (slot < 0 || !IsEditable(ParamTable[RowControls[slot].tableRow]))
        return;
    EditSelection = slot;
    QFrame* panel = Form1->PanelEdit;
    // setParent() also hides the panel, hence the show() below, and move() must follow it because
    // the position counts from the new parent.
    panel->setParent(field->parentWidget()); // on the page's scroll box, so it scrolls with the row
    panel->move(field->x() + field->width(), field->y() - PanelAboveField);
    const int tableRow = RowControls[slot].tableRow;
    const ParamRow& row = ParamTable[tableRow];
    Form1->LabelEditLimits->setText(LimitsText(tableRow));
    Form1->LabelEditDefault->setText(QStringLiteral("Default %1").arg(RowLineText(tableRow, row.defaultValue)));
    Form1->ButtonEditDefault->setAccessibleDescription(Form1->LabelEditDefault->text());
    Form1->LabelEditAtLimit->clear();
    Form1->LabelEditRefused->clear();
    Form1->PanelEdit->setAccessibleDescription({});
    const bool choices = row.format == ChoiceList;
    Form1->EditEditValue->setVisible(!choices);
    Form1->ComboEditValue->setVisible(choices);
    if (choices)
        fillChoices(tableRow);
    Form1->EditEditValue->setAccessibleDescription(Form1->LabelEditLimits->text());
    Form1->ComboEditValue->setAccessibleDescription(Form1->LabelEditLimits->text());
    field->setAccessibleDescription(Form1->LabelEditLimits->text()); // read out with the field
    // A click on the panel gives the focus back to the field, or leaves it there: the step
    // keys go on working, and Down moves to the next field instead of scrolling the page.
    panel->setFocusProxy(field);
    panel->show();
    panel->raise();
    // Measures the labels, so it comes after their texts are set and the panel has its place.
    fitPanel(field->parentWidget());
    HighlightedEdit = field;
    setBackground(field, Aqua);
    RefreshTypedValue();
}

// `baseStep` is a number of steps as StepOfKey() gives them, negative for down, not an amount in
// the row's unit.
void ButtonEditPPMMClick(int baseStep)
{
    if (EditSelection == -1)
        return;
    const RowControl& control = RowControls[EditSelection];
    setSelectedValue(SteppedValue(ParamTable[control.tableRow], ParamValues[control.id], baseStep));
}

void TypedValueApply()
{
    if (EditSelection == -1)
        return;
    const ParamRow& row = ParamTable[RowControls[EditSelection].tableRow];
    if (row.format != ChoiceList) {
        applyChecked(ParseValueText(row.format, row.unitOrList, Form1->EditEditValue->text()), Form1->EditEditValue);
        return;
    }
    QComboBox* box = Form1->ComboEditValue;
    // No item is chosen when the row's value has none of its own in the list; there is nothing to
    // apply then.
    if (box->currentIndex() < 0)
        return;
    TypedValue chosen{TypedValue::Raw, box->currentData().toLongLong(), box->currentText()};
    applyChecked(chosen, box);
}

void TypedValueEscape()
{
    if (EditSelection == -1)
        return;
    Form1->LabelEditRefused->clear();
    // Together with the focus leaving, this lets RefreshTypedValue() put the row's value over the
    // text typed. The panel stays open.
    Form1->EditEditValue->setModified(false);
    RowControls[EditSelection].valueEdit->setFocus(Qt::OtherFocusReason);
    RefreshTypedValue();
    fitPanel(Form1->PanelEdit->parentWidget());
}

void ButtonEditDefaultClick()
{
    if (EditSelection == -1)
        return;
    const ParamRow& row = ParamTable[RowControls[EditSelection].tableRow];
    // The default takes the same check as a typed value and can be refused like one.
    TypedValue factory{TypedValue::Raw, row.defaultValue, {}};
    applyChecked(factory, Form1->ButtonEditDefault);
}

void RefreshTypedValue()
{
    if (EditSelection == -1)
        return;
    const RowControl& control = RowControls[EditSelection];
    const int32_t value = ParamValues[control.id];
    TypedValueEdit* edit = Form1->EditEditValue;
    // Text being typed is kept while the row's value is refreshed; it is replaced once the field
    // has lost the focus or is unmodified.
    if (!edit->isModified() || !edit->hasFocus())
        edit->setText(typedText(control.tableRow, value)); // also clears the modified flag
    QComboBox* box = Form1->ComboEditValue;
    // A choice being looked through is kept in the same way. A value that is not in the list gives
    // -1, which shows no choice.
    if (!box->hasFocus())
        box->setCurrentIndex(box->findData(value));
}

// Values already stepped or applied stay in ParamValues: closing the panel undoes nothing.
void ButtonXEditClick(QObject*)
{
    if (EditSelection == -1)
        return;
    closePanel();
}
