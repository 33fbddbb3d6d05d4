#include "ParameterPages.h"

#include "Cp1252.h"
#include "EditPanel.h"
#include "FormatValue.h"
#include "MainWindow.h"
#include "MenuPages.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QLabel>
#include <QScrollArea>

#include <algorithm>

RowControl RowControls[RowControlSlots];

namespace {

constexpr int RowHeight = 20;
constexpr int FirstRowTop = 10;
constexpr int RowWidth = 200;
constexpr int CaptionLeft = 5;
constexpr int ValueLeft = 300;
constexpr int MenuNumbers = 100;

QLineEdit* createValueField(QWidget* column, int top)
{
    auto* field = new ValueEdit(column);
    field->setGeometry(ValueLeft, top, RowWidth, RowHeight);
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

QString formattedText(int tableRow, int32_t value)
{
    FormatValue(tableRow, value);
    return Cp1252::toUnicode(FormatBuffer);
}

// The scroll box content grows with its column so that long pages scroll.
void fitColumns(const int (&menuTop)[MenuNumbers])
{
    for (int page = 0; page < MenuPageCount; ++page) {
        QWidget* column = Form1->ScrollBoxes[page]->widget();
        column->setFixedSize(EditPanelRight + CaptionLeft, menuTop[MenuPages[page].menu] + FirstRowTop);
        column->setAccessibleName(QLatin1String(MenuPages[page].caption));
    }
}

} // namespace

QString RowCaption(int tableRow)
{
    const ParamRow& row = ParamTable[tableRow];
    return QStringLiteral("M%1.%2   %3")
        .arg(row.menu, 2, 10, QLatin1Char('0'))
        .arg(row.item, 2, 10, QLatin1Char('0'))
        .arg(Cp1252::toUnicode(row.name));
}

QColor RowColour(int32_t value, int32_t deviceValue, int32_t stale, int32_t id)
{
    if (value == deviceValue)
        return stale ? QColor(0x80, 0x80, 0x80) : QColor(0x00, 0x00, 0x00);
    if (stale)
        return QColor(192, 112, 112);
    return id < ControlFrameIds ? QColor(0xFF, 0x00, 0x00) : QColor(0xFF, 0x00, 0xFF);
}

void BuildParameterPages()
{
    int menuTop[MenuNumbers];
    for (int& top : menuTop)
        top = FirstRowTop;
    for (RowControl& slot : RowControls)
        slot = RowControl{};

    int slot = 0;
    for (int i = 0; ParamTable[i].menu != -1 && slot < RowControlSlots; ++i) {
        const ParamRow& row = ParamTable[i];
        const int page = PageOfMenu(row.menu);
        if (page < 0 || row.item == 0)
            continue;
        QWidget* column = Form1->ScrollBoxes[page]->widget();
        int& top = menuTop[row.menu];
        RowControls[slot] = {createCaption(column, top, i), createValueField(column, top), row.id, i};
        top += RowHeight;
        ++slot;
    }
    fitColumns(menuTop);
    RefreshAllRows();
}

void RefreshRow(int slot)
{
    const RowControl& control = RowControls[slot];
    if (control.id < 0 || control.id >= ParamIdCount || !control.valueEdit)
        return;
    const int32_t value = ParamValues[control.id];
    control.valueEdit->setText(formattedText(control.tableRow, value));
    QPalette palette = control.valueEdit->palette();
    palette.setColor(QPalette::Text, RowColour(value, DeviceValues[control.id], ValuesStale, control.id));
    control.valueEdit->setPalette(palette);
}

void RefreshAllRows()
{
    for (int slot = 0; slot < RowControlSlots; ++slot)
        RefreshRow(slot);
}

QString RowValueText(int id)
{
    for (const RowControl& control : RowControls) {
        if (control.id == -1)
            break;
        if (control.id == id)
            return formattedText(control.tableRow, ParamValues[id]);
    }
    return QStringLiteral("?");
}
