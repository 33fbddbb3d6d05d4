#include "EditPanel.h"

#include "MainWindow.h"
#include "ParamTable.h"
#include "ParameterPages.h"
#include "ValueStore.h"

#include <QFrame>
#include <QPushButton>

#include <algorithm>

int32_t EditSelection = -1;
QLineEdit* HighlightedEdit = nullptr;

namespace {

constexpr int PanelAboveField = 7;

const QColor Aqua(0x00, 0xFF, 0xFF);

void setBackground(QLineEdit* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

void closePanel()
{
    EditSelection = -1;
    Form1->PanelEdit->hide();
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
    deselect();
    emit entered();
}

int32_t SteppedValue(const ParamRow& row, int32_t current, int baseStep)
{
    int64_t highest = row.maxValue;
    int64_t lowest = row.minValue;
    if (row.id < ValuesPerBlock) { // the frame carries 16 bits; more would arrive wrapped
        highest = std::min<int64_t>(highest, INT16_MAX);
        lowest = std::max<int64_t>(lowest, INT16_MIN);
    }
    int64_t value = int64_t{current} + int64_t{adjustedStep(row.format, baseStep)} * row.step;
    if (value > highest)
        value = highest;
    if (value < lowest)
        value = lowest;
    return static_cast<int32_t>(value);
}

void Edit1Enter(QObject* sender)
{
    auto* field = qobject_cast<QLineEdit*>(sender);
    if (!field)
        return;
    if (EditSelection != -1)
        closePanel();
    const int slot = slotOf(field);
    if (slot < 0 || !IsEditable(ParamTable[RowControls[slot].tableRow]))
        return;
    EditSelection = slot;
    QFrame* panel = Form1->PanelEdit;
    panel->setParent(field->parentWidget()); // on the page's scroll box, so it scrolls with the row
    panel->move(field->x() + field->width(), field->y() - PanelAboveField);
    panel->show();
    panel->raise();
    HighlightedEdit = field;
    setBackground(field, Aqua);
}

void ButtonEditPPMMClick(int baseStep)
{
    if (EditSelection == -1)
        return;
    const RowControl& control = RowControls[EditSelection];
    const int32_t id = control.id;
    ParamValues[id] = SteppedValue(ParamTable[control.tableRow], ParamValues[id], baseStep);
    if (id >= ProcessBlockStart)
        ChangedFlags[id] = ParamValues[id] != DeviceValues[id] ? 1 : 0;
    RefreshRow(EditSelection);
}

void ButtonXEditClick(QObject*)
{
    if (EditSelection == -1)
        return;
    closePanel();
}
