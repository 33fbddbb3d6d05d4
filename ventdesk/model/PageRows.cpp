/*
 * Derives the page rows from ParamTable and words captions, values and colours for them.
 * collectPageRows walks the table once, up to the entry whose menu is -1, and the lookup by id
 * searches that result.
 */
#include "PageRows.h"

#include "Cp1252.h"
#include "FormatValue.h"
#include "MenuPages.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <vector>

namespace {

std::vector<PageRow> collectPageRows()
{
    std::vector<PageRow> rows;
    for (int i = 0; ParamTable[i].menu != -1; ++i) {
        const ParamRow& row = ParamTable[i];
        const int page = PageOfMenu(row.menu);
        if (page >= 0 && row.item != 0)
            rows.push_back({row.id, i, page});
    }
    return rows;
}

} // namespace

std::span<const PageRow> PageRows()
{
    // Built on the first call and never changed after, so the spans handed out and the indices
    // into them stay valid.
    static const std::vector<PageRow> rows = collectPageRows();
    return rows;
}

QString RowCaption(int tableRow, int gap)
{
    const ParamRow& row = ParamTable[tableRow];
    return QStringLiteral("M%1.%2%3%4")
        .arg(row.menu, 2, 10, QLatin1Char('0'))
        .arg(row.item, 2, 10, QLatin1Char('0'))
        .arg(QString(gap, QLatin1Char(' ')), Cp1252::toUnicode(row.name));
}

QString RowText(int tableRow, int32_t value)
{
    FormatValue(tableRow, value);
    // FormatBuffer is shared and overwritten by the next FormatValue call, so its text is
    // converted before anything else is formatted.
    return Cp1252::toUnicode(FormatBuffer);
}

QString RowLineText(int tableRow, int32_t value) { return RowText(tableRow, value).trimmed(); }

QString RowValueText(int id) { return IdValueText(id, ParamValues[id]); }

QString IdValueText(int id, int32_t value)
{
    for (const PageRow& row : PageRows())
        if (row.id == id)
            return RowText(row.tableRow, value);
    return QStringLiteral("?");
}

QColor RowColour(int32_t value, int32_t deviceValue, int32_t stale, int32_t id)
{
    if (value == deviceValue)
        return stale ? StaleGrey : QColor(0x00, 0x00, 0x00);
    if (stale)
        return QColor(192, 112, 112);
    return id < ValuesPerBlock ? QColor(0xFF, 0x00, 0x00) : QColor(0xFF, 0x00, 0xFF);
}
