/*
 * Checks the values of a controls file against the limits of the page rows and turns the breaches
 * into one question. ValuesOutsideLimits() gathers them in page order, LimitsQuestion() words them
 * and TakeOutsideLimits() asks, all on the same breach list.
 */
#include "ControlsLimits.h"

#include "ChangeList.h"
#include "Dialogs.h"
#include "PageRows.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QStringList>

namespace {

constexpr int BreachesNamed = 5; // enough to see what kind of file it is

QString breachLine(const LimitBreach& breach)
{
    return QStringLiteral("%1: %2, limits %3")
        .arg(RowCaption(breach.tableRow, 1), RowLineText(breach.tableRow, breach.value), RowLimitsText(breach.tableRow));
}

} // namespace

std::vector<LimitBreach> ValuesOutsideLimits(const int32_t* controls, const std::function<bool(int)>& counted)
{
    std::vector<LimitBreach> breaches;
    for (const PageRow& page : PageRows()) {
        // The range test must come first, as it guards the index into controls. An empty counted
        // lets every id through.
        if (page.id >= 0 && page.id < ValuesPerBlock && (!counted || counted(page.id)) &&
            OutsideRowLimits(page.tableRow, controls[page.id]))
            breaches.push_back({page.tableRow, controls[page.id]});
    }
    return breaches;
}

QString LimitsQuestion(const std::vector<LimitBreach>& breaches, const QString& proceed)
{
    const int count = static_cast<int>(breaches.size());
    QStringList named;
    for (const LimitBreach& breach : breaches)
        named << breachLine(breach);
    QStringList lines;
    lines << (count == 1 ? QStringLiteral("1 setting in this file lies outside its limits:")
                         : QStringLiteral("%1 settings in this file lie outside their limits:").arg(count));
    lines << AbridgedLines(named, BreachesNamed) << QString() << proceed;
    return lines.join(QLatin1Char('\n'));
}

bool TakeOutsideLimits(QWidget* parent, const std::vector<LimitBreach>& breaches, const QString& proceed)
{
    // With no breaches the || skips the dialog. Otherwise only answer 0, the OK button, takes the
    // values.
    return breaches.empty() ||
           dialogs().askChoice(parent, QStringLiteral("Warning"), LimitsQuestion(breaches, proceed), {QStringLiteral("OK")}) == 0;
}
