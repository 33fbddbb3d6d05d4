/*
 * Edits one page row at a time through a single panel that is moved beside the row's value field.
 * EditSelection holds the row's slot in RowControls and steers the keys, the buttons and closing;
 * HighlightedEdit remembers the coloured field so that closing can undo the colour. Entering a
 * field closes the panel where it was and, for an editable row, opens it there. A step then
 * changes ParamValues within StepRangeOf and has the row rewritten. The order of RowControls also
 * decides where Up and Down lead.
 */
#include "EditPanel.h"

#include "Cp1252.h"
#include "FormatValue.h"
#include "MainWindow.h"
#include "ParamTable.h"
#include "ParameterPages.h"
#include "ValueStore.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

int32_t EditSelection = -1;
QLineEdit* HighlightedEdit = nullptr;

namespace {

constexpr int PanelAboveField = 7;
constexpr int PanelLabelsTop = 37;  // below the two rows of step buttons
constexpr int PanelLabelsLeft = 4;  // inside the bevel
constexpr int PanelLabelsBottom = 3;

const QColor Aqua(0x00, 0xFF, 0xFF);

void setBackground(QLineEdit* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

// Dropping the focus proxy keeps the hidden panel from passing focus to a field it has left.
// HighlightedEdit stays set; only the field's background returns to the main window's base colour.
void closePanel()
{
    EditSelection = -1;
    Form1->PanelEdit->hide();
    Form1->PanelEdit->setFocusProxy(nullptr);
    if (HighlightedEdit)
        setBackground(HighlightedEdit, Form1->palette().color(QPalette::Base));
}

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
    QLabel* limits = Form1->LabelEditLimits;
    QLabel* reached = Form1->LabelEditAtLimit;
    // Each part is placed from the one above, and bottom() is the last pixel inside, hence the +
    // 1. With limits 26 high and the second label 13: limits cover 37 to 62, the second label 63
    // to 75, and the panel becomes 75 + 1 + 3 = 79 high.
    limits->setGeometry(PanelLabelsLeft, PanelLabelsTop, width, limits->heightForWidth(width));
    reached->setGeometry(PanelLabelsLeft, limits->geometry().bottom() + 1, width, reached->sizeHint().height());
    panel->resize(panel->width(), reached->geometry().bottom() + 1 + PanelLabelsBottom);
    if (panel->geometry().bottom() >= column->height())
        column->setFixedHeight(panel->geometry().bottom() + 1);
    if (QScrollArea* box = scrollBoxOf(column))
        box->ensureWidgetVisible(panel, 0, 0);
}

// Up and Down: the field above or below, on the same page only.
void focusFieldBeside(const QLineEdit* field, int direction)
{
    const int slot = slotOf(field) + direction;
    if (slot < 0 || slot >= RowControlSlots)
        return;
    QLineEdit* beside = RowControls[slot].valueEdit;
    // Neighbouring slots can be without a field or belong to another page; a shared parent widget
    // is what proves the same page.
    if (!beside || beside->parentWidget() != field->parentWidget())
        return;
    beside->setFocus(Qt::TabFocusReason);
    if (QScrollArea* box = scrollBoxOf(beside->parentWidget()))
        box->ensureWidgetVisible(beside, 0, 0);
}

// Turns the larger buttons into calendar and clock units: +++ on a time gives 60 instead of 100,
// ++ on a date 30, +++ on a date 365, with the sign kept. The caller still multiplies by the row's
// step, so these are an hour, a month and a year for a row whose step is 1.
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
    // QLineEdit selects its text when focus arrives by Tab, so this has to follow the base class
    // call.
    deselect();
    emit entered();
}

void ValueEdit::keyPressEvent(QKeyEvent* event)
{
    const bool panelHere = EditSelection != -1 && RowControls[EditSelection].valueEdit == this;
    const int key = event->key();
    if (panelHere && key == Qt::Key_Escape) {
        ButtonXEditClick(this);
    } else if (const int baseStep = panelHere ? StepOfKey(key, event->modifiers()) : 0) {
        ButtonEditPPMMClick(baseStep);
    } else if (!panelHere && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Edit1Enter(this);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        focusFieldBeside(this, key == Qt::Key_Up ? -1 : 1);
    } else {
        QLineEdit::keyPressEvent(event);
        // Returns before accept() so that the base class's own decision stands and a key it
        // ignores can travel on to the parent.
        return;
    }
    event->accept();
}

// A control with limits 0 to 40000 and an id below ValuesPerBlock gets 0 to 32767; the same row
// with a higher id keeps 40000.
StepRange StepRangeOf(const ParamRow& row)
{
    if (row.id >= ValuesPerBlock)
        return {row.minValue, row.maxValue};
    // The frame carries 16 bits; more would arrive wrapped.
    return {std::max<int32_t>(row.minValue, INT16_MIN), std::min<int32_t>(row.maxValue, INT16_MAX)};
}

int32_t SteppedValue(const ParamRow& row, int32_t current, int baseStep)
{
    const StepRange range = StepRangeOf(row);
    // Summed in 64 bits so that a value near the end of int32_t cannot overflow before it is
    // clamped. With step 10 and an upper limit of 100, "+" takes 95 to 100, and "-" then gives 90,
    // not 95. A value already outside comes back too: 130 less 10 is 120, which becomes 100.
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
    // For a choice list this argument is the list of names itself, so both ends need it.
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
    // Compares for equality, which suffices after SteppedValue has clamped. Where both limits are
    // the same, the upper one is named.
    const StepRange range = StepRangeOf(row);
    if (value == range.highest)
        return QStringLiteral("At the upper limit");
    if (value == range.lowest)
        return QStringLiteral("At the lower limit");
    return {};
}

int StepOfKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift is dropped because many keyboards need it to type "+". Ctrl counts with the Page keys
    // only: Ctrl+Page Up is 100, Ctrl and "+" is 0, and Alt with any key is 0.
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
    // Closing comes before the new row is judged, so a read-only row leaves the panel closed with
    // EditSelection at -1.
    if (EditSelection != -1)
        closePanel();
    const int slot = slotOf(field);
    if (slot < 0 || !IsEditable(ParamTable[RowControls[slot].tableRow]))
        return;
    EditSelection = slot;
    QFrame* panel = Form1->PanelEdit;
    panel->setParent(field->parentWidget()); // on the page's scroll box, so it scrolls with the row
    panel->move(field->x() + field->width(), field->y() - PanelAboveField);
    const int tableRow = RowControls[slot].tableRow;
    Form1->LabelEditLimits->setText(LimitsText(tableRow));
    Form1->LabelEditAtLimit->clear();
    field->setAccessibleDescription(Form1->LabelEditLimits->text()); // read out with the field
    // A click on the panel gives the focus back to the field, or leaves it there: the step
    // keys go on working, and Down moves to the next field instead of scrolling the page.
    panel->setFocusProxy(field);
    // setParent hides a widget, so it must be shown again; raise() puts it above the rows of its
    // new page. Fitting follows, as the label heights depend on the texts set above.
    panel->show();
    panel->raise();
    fitPanel(field->parentWidget());
    HighlightedEdit = field;
    setBackground(field, Aqua);
}

void ButtonEditPPMMClick(int baseStep)
{
    if (EditSelection == -1)
        return;
    const RowControl& control = RowControls[EditSelection];
    const int32_t id = control.id;
    const ParamRow& row = ParamTable[control.tableRow];
    ParamValues[id] = SteppedValue(row, ParamValues[id], baseStep);
    // The flag follows the difference, not the click: with 50 in the device, a step to 51 sets it
    // and a step back to 50 clears it. Lower ids get no flag here.
    if (id >= ProcessBlockStart)
        ChangedFlags[id] = ParamValues[id] != DeviceValues[id] ? 1 : 0;
    RefreshRow(EditSelection);
    Form1->LabelEditAtLimit->setText(LimitReachedText(row, ParamValues[id]));
}

// The argument is unused, as there is only one panel. Window commands call this without knowing
// whether it is open, so a closed panel is a normal case.
void ButtonXEditClick(QObject*)
{
    if (EditSelection == -1)
        return;
    closePanel();
}
