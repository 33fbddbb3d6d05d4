/*
 * Checks loaded control values against the limits in the parameter table and words the question
 * put to the user. The first function walks the page rows and collects breaches by table row; the
 * second turns those rows back into captions and formatted limits. Neither changes the values.
 */
#include "ControlsLimits.h"

#include "ChangeList.h"
#include "PageRows.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QStringList>

namespace {

constexpr int BreachesNamed = 5; // enough to see what kind of file it is

QString breachLine(const LimitBreach& breach)
{
    const ParamRow& row = ParamTable[breach.tableRow];
    // The four texts go into one arg() call, so a percent sign followed by a digit in one of them
    // is not taken for a place marker.
    return QStringLiteral("%1: %2, limits %3 to %4")
        .arg(RowCaption(breach.tableRow, 1), RowLineText(breach.tableRow, breach.value),
             RowLineText(breach.tableRow, row.minValue), RowLineText(breach.tableRow, row.maxValue));
}

} // namespace

std::vector<LimitBreach> ValuesOutsideLimits(const int32_t* controls)
{
    std::vector<LimitBreach> breaches;
    for (const PageRow& page : PageRows()) {
        const ParamRow& row = ParamTable[page.tableRow];
        // The id is checked before it is used as an index into `controls`.
        if (page.id < 0 || page.id >= ValuesPerBlock || !IsEditable(row))
            continue;
        const int32_t value = controls[page.id];
        // The limits themselves are allowed: with limits 1000 to 100000, 1000 passes and 999 is a
        // breach.
        if (value < row.minValue || value > row.maxValue)
            breaches.push_back({page.tableRow, value});
    }
    return breaches;
}

QString LimitsQuestion(const std::vector<LimitBreach>& breaches)
{
    const int count = static_cast<int>(breaches.size());
    QStringList named;
    for (const LimitBreach& breach : breaches)
        named << breachLine(breach);
    QStringList lines;
    lines << (count == 1 ? QStringLiteral("1 setting in this file lies outside its limits:")
                         : QStringLiteral("%1 settings in this file lie outside their limits:").arg(count));
    lines << AbridgedLines(named, BreachesNamed) << QString() << QStringLiteral("Load the file all the same?");
    return lines.join(QLatin1Char('\n'));
}
