#pragma once
#include "ChartSeries.h"

#include <QString>
#include <optional>
#include <vector>

// The arithmetic of the chart's axes, apart from any widget: visible ranges, the
// wheel zoom, and ticks at round steps with their labels.

struct AxisRange {
    double min = 0;
    double max = 1;
    double span() const { return max - min; }
    bool operator==(const AxisRange&) const = default;
};

// How far an axis may be zoomed: never below `minSpan`, never beyond lowest..highest.
struct AxisLimits {
    double minSpan;
    double lowest;
    double highest;
};

// The range after one zoom step: 2d, with d = span × (percent − 100) / 100, comes off
// the span, so 110 keeps 0.8 of the span and 90 widens it to 1.2. The value at
// `anchorShare` of the span (0 at min, 1 at max) stays where it is: the middle, 0.5,
// takes d off each end; the mouse's place keeps the value under the mouse. A step that
// would leave `limits` gives `range` unchanged.
AxisRange ZoomedRange(AxisRange range, int percent, const AxisLimits& limits, double anchorShare = 0.5);

// The range moved by `shareOfSpan` of its span (positive: towards higher values), its
// span kept. A move that would leave `limits` stops at the limit.
AxisRange PannedRange(AxisRange range, double shareOfSpan, const AxisLimits& limits);

// Turns wheel rotation into whole zoom steps. A mouse wheel notch reports 120 (in
// eighths of a degree); a touchpad's smooth scrolling reports many small amounts, which
// add up to the same steps as the notches they replace.
class WheelSteps {
public:
    static constexpr int PerStep = 120;
    // The whole steps that `angleDelta` completes, signed as the rotation; the rest is
    // kept for the next call.
    int add(int angleDelta);
    void clear() { m_rest = 0; }

private:
    int m_rest = 0;
};

// The times from the first point of the shown series to the last; nullopt when no
// shown series has a point. A single instant is widened to a minute.
std::optional<AxisRange> TimeRange(const ChartSeries* series, int count);
// The values (y × axisScale) of the shown series drawn against value axis `axis`, with a
// free margin of 5 % of their span below the lowest and above the highest, a constant
// value one unit each side; nullopt when no shown series of that axis has a point.
std::optional<AxisRange> ValueRange(const ChartSeries* series, int count, int axis);

struct AxisTicks {
    double step = 0;
    std::vector<double> values; // ascending, each a whole multiple of step
};

// Ticks of a value axis at steps of 1, 2 or 5 times a power of ten, standing at least
// `minSpacingPx` apart on an axis `lengthPx` long. No ticks for an empty or unusable range.
AxisTicks ValueTicks(AxisRange range, int lengthPx, int minSpacingPx);
// Ticks of a date-time axis (serials in days) at round clock steps: 1, 2, 5, 10, 15 or
// 30 seconds or minutes, 1, 2, 3, 6 or 12 hours, then 1, 2, 5, 10... days. Multiples of
// a step fall on whole minutes, hours and midnights.
AxisTicks TimeTicks(AxisRange range, int lengthPx, int minSpacingPx);

// A value label with as many decimals as the step needs.
QString ValueLabel(double value, double step);
// A date-time label: "d-M-yyyy" for steps of a day or more; below that the time of
// day ("HH:mm", or "HH:mm:ss" for steps under a minute) above the date.
QString TimeLabel(double serial, double step);
