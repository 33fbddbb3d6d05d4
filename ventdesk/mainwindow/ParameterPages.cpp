#include "ParameterPages.h"

#include "CachedPanelStyle.h"
#include "EditPanel.h"
#include "MainWindow.h"
#include "MenuPages.h"
#include "PageRows.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QLabel>
#include <QScrollArea>

#include <algorithm>
#include <iterator>

RowControl RowControls[RowControlSlots];

namespace {

constexpr int RowHeight = 20;
constexpr int FirstRowTop = 10;
constexpr int RowWidth = 200;
constexpr int CaptionLeft = 5;
constexpr int ValueLeft = 300;
// A menu number indexes menuTop directly, so it must lie in 0 to 99.
constexpr int MenuNumbers = 100;

// What a slot's field was last drawn from.
struct ShownRow {
    const QLineEdit* field = nullptr;
    int32_t value = 0;
    int32_t deviceValue = 0;
    int32_t stale = 0;
    bool operator==(const ShownRow&) const = default;
};
ShownRow shownRows[RowControlSlots];

QLineEdit* createValueField(QWidget* column, int top)
{
    auto* field = new ValueEdit(column);
    field->setStyle(Form1->CachedPanels);
    field->setGeometry(ValueLeft, top, RowWidth, RowHeight);
    // Opaque, in the page's colour behind its rounded corners: a new value repaints the
    // field alone, not the page behind it.
    field->setBackgroundRole(QPalette::Window);
    field->setAutoFillBackground(true);
    field->setReadOnly(true);
    QFont bold = field->font();
    bold.setBold(true);
    field->setFont(bold);
    QObject::connect(field, &ValueEdit::entered, Form1, [field] { Edit1Enter(field); });
    field->show();
    return field;
}

QLabel* createCaption(QWidget* column, int top, int tableRow)
{
    auto* label = new QLabel(column);
    label->setGeometry(CaptionLeft, top, RowWidth, RowHeight);
    label->setText(RowCaption(tableRow));
    // As wide as its text, so that long names are not cut at 200 pixels.
    label->resize(std::max(RowWidth, label->sizeHint().width()), RowHeight);
    label->show();
    return label;
}

// The scroll box content grows with its column so that long pages scroll.
void fitColumns(const int (&menuTop)[MenuNumbers])
{
    for (int page = 0; page < MenuPageCount; ++page) {
        QWidget* column = Form1->ScrollBoxes[page]->widget();
        // menuTop now holds the next free top: three rows give 10 + 3 * 20 = 70, and the bottom
        // margin makes the column 80 high.
        column->setFixedSize(EditPanelRight + CaptionLeft, menuTop[MenuPages[page].menu] + FirstRowTop);
        column->setAccessibleName(QLatin1String(MenuPages[page].caption));
    }
}

} // namespace

void BuildParameterPages()
{
    int menuTop[MenuNumbers];
    for (int& top : menuTop)
        top = FirstRowTop;
    for (RowControl& slot : RowControls)
        slot = RowControl{};
    std::fill(std::begin(shownRows), std::end(shownRows), ShownRow{});

    int slot = 0;
    for (const PageRow& row : PageRows()) {
        if (slot == RowControlSlots)
            break;
        QWidget* column = Form1->ScrollBoxes[row.page]->widget();
        int& top = menuTop[ParamTable[row.tableRow].menu];
        RowControls[slot++] = {createCaption(column, top, row.tableRow), createValueField(column, top), row.id, row.tableRow};
        top += RowHeight;
    }
    fitColumns(menuTop);
    RefreshAllRows();
}

void RefreshRow(int slot)
{
    const RowControl& control = RowControls[slot];
    if (control.id < 0 || control.id >= ParamIdCount || !control.valueEdit)
        return;
    // Every reply rewrites every row: a field's text and colour follow from its value,
    // the device's copy and the staleness alone, so a row whose three are as it last
    // showed them is left alone (formatting every row costs more than the rest of a reply).
    const int32_t value = ParamValues[control.id];
    const ShownRow now{control.valueEdit, value, DeviceValues[control.id], StalenessOf(control.id)};
    if (shownRows[slot] == now)
        return;
    shownRows[slot] = now;
    // Touch only what changed: each text or palette set costs a layout and a repaint.
    const QString text = RowText(control.tableRow, value);
    if (control.valueEdit->text() != text)
        control.valueEdit->setText(text);
    const QColor colour = RowColour(value, DeviceValues[control.id], StalenessOf(control.id), control.id);
    if (control.valueEdit->palette().color(QPalette::Text) != colour) {
        QPalette palette = control.valueEdit->palette();
        palette.setColor(QPalette::Text, colour);
        control.valueEdit->setPalette(palette);
    }
    if (slot == EditSelection)
        RefreshTypedValue();
}

void RefreshAllRows()
{
    for (int slot = 0; slot < RowControlSlots; ++slot)
        RefreshRow(slot);
    if (Form1)
        Form1->RefreshChanges();
}
