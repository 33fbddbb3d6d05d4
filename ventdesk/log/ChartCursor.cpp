/*
 * Looks up cursor values and step targets by binary search, which relies on each series' x and
 * breaks being ascending. CursorReadout calls ValueAtOrBefore for each shown series it is given,
 * and no state is kept between calls.
 */
#include "ChartCursor.h"

#include "ChartColours.h"
#include "DateTimeSerial.h"

#include <algorithm>

std::optional<double> ValueAtOrBefore(const ChartSeries& series, double x)
{
    // Of several points at the same x, the last one inserted is taken.
    const auto after = std::upper_bound(series.x.begin(), series.x.end(), x);
    if (after == series.x.begin())
        return std::nullopt;
    const auto index = after - series.x.begin() - 1;
    const double sampleTime = series.x[static_cast<std::size_t>(index)];
    // A break at the sample's own time does not end it. With samples at 10 and 20 and a break at
    // 15, x = 14 reads the sample at 10, but x = 15 reads none.
    const auto breakAfter = std::upper_bound(series.breaks.begin(), series.breaks.end(), sampleTime);
    if (breakAfter != series.breaks.end() && *breakAfter <= x)
        return std::nullopt;
    return series.y[static_cast<std::size_t>(index)];
}

std::optional<double> StepSampleTime(const ChartSeries* series, int count, double x, bool forward)
{
    std::optional<double> best;
    for (int k = 0; k < count; ++k) {
        const std::vector<double>& times = series[k].x;
        if (!series[k].shown || times.empty())
            continue;
        std::optional<double> candidate;
        if (forward) {
            // Strictly after `x`, so a cursor already on a sample moves off it.
            const auto at = std::upper_bound(times.begin(), times.end(), x);
            if (at != times.end())
                candidate = *at;
        } else {
            const auto at = std::lower_bound(times.begin(), times.end(), x);
            if (at != times.begin())
                candidate = *(at - 1);
        }
        // Forward keeps the earliest candidate of the shown series, backward the latest.
        if (candidate && (!best || (forward ? *candidate < *best : *candidate > *best)))
            best = candidate;
    }
    return best;
}

QString CursorReadout(const ChartSeries* series, std::span<const int> order, double x, const QColor& background)
{
    const QDateTime time = SerialDateTime(x);
    // An invalid time leaves the first line empty; the values still follow.
    QString text = time.isValid() ? time.toString(QStringLiteral("d-M-yyyy HH:mm:ss")) : QString();
    for (int k : order) {
        const ChartSeries& one = series[k];
        if (!one.shown)
            continue;
        const std::optional<double> value = ValueAtOrBefore(one, x);
        text += QStringLiteral("<br><span style=\"color:%1\">%2: %3</span>")
                    .arg(LineOutline(one.colour, background).value_or(one.colour).name(), one.name.toHtmlEscaped(),
                         value ? QString::number(*value * one.axisScale, 'g', 10) : QStringLiteral("-"));
    }
    return text;
}
