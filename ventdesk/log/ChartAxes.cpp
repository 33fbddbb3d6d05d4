/*
 * Works out what a chart axis shows: the range that fits the shown series, that range after a zoom
 * or pan, and the ticks and labels drawn along it. Tick steps start from the least step that keeps
 * ticks far enough apart in pixels, which is then rounded up to a readable one. The label
 * functions take that same step to choose their precision. Apart from the wheel's leftover
 * rotation nothing is kept between calls; ranges go in and come out by value.
 */
#include "ChartAxes.h"

#include "DateTimeSerial.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>

namespace {

constexpr double SecondInDays = 1.0 / 86400.0;
// A single sample or a flat line still gets a span to draw in.
constexpr double LoneInstantHalfSpan = 30 * SecondInDays;
constexpr double FlatValueHalfSpan = 1.0;
// The share of the value span left free below the lowest and above the highest value,
// so that a line at an extreme stands clear of the plot's frame.
constexpr double ValueMarginShare = 0.05;
// More ticks than this on one axis only happen for an unusable range.
constexpr double MaxTicks = 1000;

// The smallest of 1, 2, 5 times a power of ten not below `raw` (> 0).
double roundStepAbove(double raw)
{
    // For raw = 0.03 the power is 0.01, and the factors give 0.01, 0.02, then 0.05, the first not
    // below raw. The tolerance keeps a raw that rounding left a hair above a round step from
    // jumping to the next one.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= raw * (1 - 1e-12))
            return factor * power;
    return 10 * power;
}

AxisTicks ticksAt(AxisRange range, double step)
{
    AxisTicks ticks;
    if (!(step > 0) || !std::isfinite(step))
        return ticks;
    const double first = std::ceil(range.min / step);
    const double last = std::floor(range.max / step);
    // Checked before the loop, so that a tiny step in a huge range cannot fill the memory; the
    // caller gets no ticks and step 0.
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > MaxTicks)
        return ticks;
    ticks.step = step;
    // Each tick is multiplied out from its whole number k, so rounding errors do not add up along
    // the axis.
    for (double k = first; k <= last; ++k)
        ticks.values.push_back(k * step + 0.0); // + 0.0: a tick at -0 reads "0"
    return ticks;
}

// The least step that keeps ticks `minSpacingPx` apart; 0 when the range cannot have ticks.
double minimumStep(AxisRange range, int lengthPx, int minSpacingPx)
{
    const double span = range.span();
    if (!(span > 0) || !std::isfinite(span) || lengthPx <= 0)
        return 0;
    // A span of 100 on 500 px with 50 px spacing gives 10. A spacing below 1 counts as 1, which
    // keeps the step above 0.
    return span * std::max(1, minSpacingPx) / lengthPx;
}

} // namespace

AxisRange ZoomedRange(AxisRange range, int percent, const AxisLimits& limits, double anchorShare)
{
    const double share = std::clamp(anchorShare, 0.0, 1.0);
    // With 0..100, percent 110 and share 0.25, cut is 20 and the result 5..85: the value 25 still
    // stands at a quarter of the span.
    const double cut = 2 * range.span() * (percent - 100) / 100.0;
    const AxisRange zoomed{range.min + cut * share, range.max - cut * (1 - share)};
    const bool usable = zoomed.span() >= limits.minSpan && zoomed.min >= limits.lowest
                        && zoomed.max <= limits.highest && std::isfinite(zoomed.span());
    return usable ? zoomed : range;
}

AxisRange PannedRange(AxisRange range, double shareOfSpan, const AxisLimits& limits)
{
    const double lowestShift = limits.lowest - range.min;
    const double highestShift = limits.highest - range.max;
    const double shift = range.span() * shareOfSpan;
    // A range wider than the limits has no shift that fits, and std::clamp needs its bounds in
    // order.
    if (!std::isfinite(shift) || lowestShift > highestShift)
        return range;
    const double kept = std::clamp(shift, lowestShift, highestShift);
    return {range.min + kept, range.max + kept};
}

int WheelSteps::add(int angleDelta)
{
    if ((m_rest > 0 && angleDelta < 0) || (m_rest < 0 && angleDelta > 0))
        m_rest = 0; // turning back starts afresh
    // The clamp keeps the sum far from overflow, as the rest is always smaller than one step.
    m_rest += std::clamp(angleDelta, -100 * PerStep, 100 * PerStep);
    // Division truncates towards zero, so the rest keeps its sign: 150 gives one step and leaves
    // 30, -150 gives -1 and leaves -30.
    const int steps = m_rest / PerStep;
    m_rest -= steps * PerStep;
    return steps;
}

std::optional<AxisRange> TimeRange(const ChartSeries* series, int count)
{
    std::optional<AxisRange> range;
    for (const ChartSeries& s : std::span(series, static_cast<std::size_t>(count))) {
        if (!s.shown || s.x.empty())
            continue;
        // Only the ends are read, so x must be in ascending order.
        range = range ? AxisRange{std::min(range->min, s.x.front()), std::max(range->max, s.x.back())}
                      : AxisRange{s.x.front(), s.x.back()};
    }
    if (range && range->span() <= 0)
        range = AxisRange{range->min - LoneInstantHalfSpan, range->max + LoneInstantHalfSpan};
    return range;
}

std::optional<AxisRange> ValueRange(const ChartSeries* series, int count, int axis)
{
    std::optional<AxisRange> range;
    for (const ChartSeries& s : std::span(series, static_cast<std::size_t>(count))) {
        if (!s.shown || s.y.empty() || s.axis != axis)
            continue;
        const auto [low, high] = std::minmax_element(s.y.begin(), s.y.end());
        // A positive scale keeps the order; the products are what the readout shows.
        const AxisRange own{*low * s.axisScale, *high * s.axisScale};
        range = range ? AxisRange{std::min(range->min, own.min), std::max(range->max, own.max)} : own;
    }
    if (!range)
        return range;
    // Values 10..30 get a margin of 1 and show as 9..31; a constant 5 shows as 4..6.
    const double margin = range->span() > 0 ? range->span() * ValueMarginShare : FlatValueHalfSpan;
    return AxisRange{range->min - margin, range->max + margin};
}

AxisTicks ValueTicks(AxisRange range, int lengthPx, int minSpacingPx)
{
    const double least = minimumStep(range, lengthPx, minSpacingPx);
    return least > 0 ? ticksAt(range, roundStepAbove(least)) : AxisTicks{};
}

AxisTicks TimeTicks(AxisRange range, int lengthPx, int minSpacingPx)
{
    static constexpr double ClockSteps[] = {1,    2,    5,    10,   15,    30,    60,    120,  300,
                                            600,  900,  1800, 3600, 7200,  10800, 21600, 43200};
    const double least = minimumStep(range, lengthPx, minSpacingPx);
    if (!(least > 0))
        return {};
    // One hour on 600 px with 80 px spacing needs at least 480 s, so the 600 s step is taken.
    for (double seconds : ClockSteps)
        if (seconds * SecondInDays >= least)
            return ticksAt(range, seconds * SecondInDays);
    // Beyond 12 hours steps are whole days; without the floor of 1, a least step of 0.6 days could
    // fall between the clock steps and a day.
    return ticksAt(range, roundStepAbove(std::max(1.0, least)));
}

QString ValueLabel(double value, double step)
{
    if (std::abs(value) >= 1e9)
        return QString::number(value, 'g', 6);
    // Step 0.05 gives ceil(1.30) = 2 decimals. The small subtraction stops a step of 0.01 from
    // getting a third one when its logarithm lands just above 2.
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    return QString::number(value, 'f', decimals);
}

QString TimeLabel(double serial, double step)
{
    const QDateTime at = SerialDateTime(serial);
    if (!at.isValid())
        return {};
    const QString date = at.toString(QStringLiteral("d-M-yyyy"));
    if (step >= 1 - 1e-9)
        return date;
    // The tolerance lets a step of one minute, itself a rounded fraction of a day, count as a full
    // minute and drop the seconds.
    const QString time = at.toString(step < 60 * SecondInDays - 1e-12 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
    return time + QLatin1Char('\n') + date;
}
