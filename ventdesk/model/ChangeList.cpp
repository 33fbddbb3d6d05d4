#include "ChangeList.h"

#include "PageRows.h"
#include "ValueStore.h"

#include <bitset>

namespace {

// The same rule as the writes of the link: the control frame only for a known block,
// the second frame for flagged settings.
bool willChange(int id)
{
    if (ParamValues[id] == DeviceValues[id])
        return false;
    if (id < ValuesPerBlock)
        return ControlBlockKnown != 0;
    return id >= ProcessBlockStart && id < ProcessBlockStart + ValuesPerBlock && ChangedFlags[id] == 1;
}

} // namespace

QStringList SendChanges()
{
    QStringList lines;
    std::bitset<ParamIdCount> listed;
    for (const PageRow& row : PageRows()) {
        if (row.id < 0 || row.id >= ParamIdCount || listed[row.id] || !willChange(row.id))
            continue;
        listed[row.id] = true;
        lines << QStringLiteral("%1: %2 \u2192 %3")
                     .arg(RowCaption(row.tableRow, 1), RowLineText(row.tableRow, DeviceValues[row.id]),
                          RowLineText(row.tableRow, ParamValues[row.id]));
    }
    for (int id = 0; id < ValuesPerBlock; ++id)
        if (!listed[id] && willChange(id))
            lines << QStringLiteral("Id %1: %2 \u2192 %3").arg(id).arg(DeviceValues[id]).arg(ParamValues[id]);
    return lines;
}

QStringList AbridgedLines(const QStringList& lines, int shown)
{
    if (lines.size() <= shown)
        return lines;
    return lines.first(shown) << QStringLiteral("and %1 more").arg(lines.size() - shown);
}
