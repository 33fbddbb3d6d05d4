/*
 * Compares blocks of values indexed by id and words each difference for the engineer.
 * SettingChanges does the comparing; PendingSendChanges runs it from DeviceValues to ParamValues
 * with willChange as the filter, and SendChanges and SendQuestionLines turn its results into
 * lines. SendQuestionLines also compares an earlier read of the control block with DeviceValues,
 * to report what changed meanwhile. RevertChange is the one function here that writes to the
 * shared value arrays.
 */
#include "ChangeList.h"

#include "Cp1252.h"
#include "PageRows.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <algorithm>
#include <array>
#include <bitset>

namespace {

// The same rule as the writes of the link: the control frame only for a known block,
// the second frame for flagged settings.
bool willChange(int id, bool controls, bool processSettings)
{
    if (ParamValues[id] == DeviceValues[id])
        return false;
    if (id < ValuesPerBlock)
        return controls && ControlBlockKnown != 0;
    return processSettings && id >= ProcessBlockStart && id < ProcessBlockStart + ValuesPerBlock &&
           ChangedFlags[id] == 1;
}

SettingChange pageRowChange(const PageRow& pageRow, int32_t before, int32_t after)
{
    const ParamRow& row = ParamTable[pageRow.tableRow];
    SettingChange change{pageRow.id,
                         pageRow.tableRow,
                         QStringLiteral("M%1.%2").arg(row.menu, 2, 10, QLatin1Char('0')).arg(row.item, 2, 10, QLatin1Char('0')),
                         Cp1252::toUnicode(row.name),
                         before,
                         after,
                         RowLineText(pageRow.tableRow, before),
                         RowLineText(pageRow.tableRow, after),
                         {}};
    // One arg call with all the texts fills the places in a single pass, so a percent sign and
    // digit inside a caption or unit are not taken for a place.
    change.text = QStringLiteral("%1 %2: %3 \u2192 %4").arg(change.row, change.caption, change.beforeText, change.afterText);
    return change;
}

SettingChange unshownChange(int id, int32_t before, int32_t after)
{
    // Without a table row there is no unit or format, so the raw numbers are shown; the -1 keeps
    // ChangeOutsideLimits from looking up limits in ParamTable.
    SettingChange change{id, -1, QStringLiteral("Id %1").arg(id), {}, before, after,
                         QString::number(before), QString::number(after), {}};
    change.text = QStringLiteral("%1: %2 \u2192 %3").arg(change.row, change.beforeText, change.afterText);
    return change;
}

} // namespace

std::vector<SettingChange> SettingChanges(const int32_t* before, const int32_t* after,
                                          const std::function<bool(int)>& counted, bool everyRow)
{
    std::vector<SettingChange> changes;
    std::bitset<ParamIdCount> listed;
    for (const PageRow& row : PageRows()) {
        // The range is tested first because the bitset and both arrays are indexed by id, and
        // counted is asked only about valid ids. Where several rows show one id, the first one
        // lists it.
        if (row.id < 0 || row.id >= ParamIdCount || listed[row.id] || !counted(row.id) ||
            (!everyRow && before[row.id] == after[row.id]))
            continue;
        listed[row.id] = true;
        changes.push_back(pageRowChange(row, before[row.id], after[row.id]));
    }
    // A control shown on a page has met the same tests above, so one that passes here unlisted has
    // no row. The loop ends with the control block: a process value without a row is not reported.
    for (int id = 0; id < ValuesPerBlock; ++id)
        if (!listed[id] && counted(id) && (everyRow || before[id] != after[id]))
            changes.push_back(unshownChange(id, before[id], after[id]));
    return changes;
}

std::vector<SettingChange> PendingSendChanges(bool controls, bool processSettings)
{
    return SettingChanges(DeviceValues, ParamValues,
                          [=](int id) { return willChange(id, controls, processSettings); });
}

std::vector<int32_t> FactoryValues()
{
    std::vector<int32_t> values(ParamIdCount, 0);
    // The first row of an id decides even when its default is 0, which a test for a value still at
    // 0 could not tell.
    std::bitset<ParamIdCount> seen;
    for (int i = 0; ParamTable[i].menu != -1; ++i) {
        const ParamRow& row = ParamTable[i];
        if (row.item == 0 || row.id < 0 || row.id >= ValuesPerBlock || seen[row.id])
            continue;
        seen[row.id] = true;
        values[row.id] = row.defaultValue;
    }
    return values;
}

QStringList SendChanges()
{
    QStringList lines;
    for (const SettingChange& change : PendingSendChanges())
        lines << change.text;
    return lines;
}

QStringList AbridgedLines(const QStringList& lines, int shown)
{
    if (lines.size() <= shown)
        return lines;
    // Twelve lines with shown at 10 become eleven, the last one "and 2 more"; shown must not be
    // negative.
    return lines.first(shown) << QStringLiteral("and %1 more").arg(lines.size() - shown);
}

bool OutsideRowLimits(int tableRow, int32_t value)
{
    const ParamRow& row = ParamTable[tableRow];
    return IsEditable(row) && (value < row.minValue || value > row.maxValue);
}

QString RowLimitsText(int tableRow)
{
    const ParamRow& row = ParamTable[tableRow];
    return QStringLiteral("%1 to %2").arg(RowLineText(tableRow, row.minValue), RowLineText(tableRow, row.maxValue));
}

bool ChangeOutsideLimits(const SettingChange& change)
{
    return change.tableRow >= 0 && OutsideRowLimits(change.tableRow, change.after);
}

QString ChangeLineText(const SettingChange& change)
{
    if (!ChangeOutsideLimits(change))
        return change.text;
    return QStringLiteral("%1 (outside the limits %2)").arg(change.text, RowLimitsText(change.tableRow));
}

void RevertChange(int id)
{
    if (id < 0 || id >= ParamIdCount)
        return;
    // Value and flag go back together: with the flag left up, willChange would count a
    // process-block setting again as soon as the two copies differ.
    ParamValues[id] = DeviceValues[id];
    ChangedFlags[id] = 0;
}

namespace {

// The controls that differ between the block the changes were made on and the one read now.
QStringList changedSinceRead(std::span<const int32_t> madeAgainst)
{
    if (madeAgainst.size() != ValuesPerBlock)
        return {};
    // SettingChanges indexes its arrays by any valid id, so the block is copied into one of full
    // length. The zeros after it are never compared, because the filter turns those ids down
    // first.
    std::array<int32_t, ParamIdCount> before{};
    std::copy(madeAgainst.begin(), madeAgainst.end(), before.begin());
    QStringList lines;
    for (const SettingChange& change : SettingChanges(before.data(), DeviceValues, [](int id) { return id < ValuesPerBlock; }))
        lines << change.text;
    return lines;
}

} // namespace

QStringList SendQuestionLines(std::span<const int32_t> madeAgainst, int listed)
{
    QStringList lines;
    const QStringList changedOutside = changedSinceRead(madeAgainst);
    if (!changedOutside.isEmpty()) {
        // The count is taken before the list is shortened: 15 values with listed at 10 give "15
        // values", ten lines, "and 5 more" and a blank line.
        const auto count = changedOutside.size();
        lines << QStringLiteral("The controller's settings changed since they were read: %1 %2")
                     .arg(count)
                     .arg(count == 1 ? QStringLiteral("value") : QStringLiteral("values"))
              << AbridgedLines(changedOutside, listed) << QString();
    }
    lines << QStringLiteral("Sending data from PC to Ventrova XL, sure to do this?") << QString();
    QStringList changes;
    for (const SettingChange& change : PendingSendChanges())
        changes << ChangeLineText(change);
    if (changes.isEmpty())
        lines << QLatin1String(NothingDiffersText);
    else
        lines << AbridgedLines(changes, listed);
    return lines;
}
