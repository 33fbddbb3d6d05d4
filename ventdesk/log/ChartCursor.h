#pragma once
#include "ChartSeries.h"

#include <QString>
#include <optional>
#include <span>

// The chart's cursor, apart from any widget: the value each series has at the cursor's
// time, the sample times the keys step to, and the readout text.

// The value of `series` at time `x`: that of its last point at or before `x`, the
// sample in force then (a sample holds until the next one is taken). None before the
// first point, and none where a break lies after that point and at or before `x`: the
// values were stale there, and the old sample no longer held.
std::optional<double> ValueAtOrBefore(const ChartSeries& series, double x);

// The nearest sample time of the shown series after `x` (forward) or before it; none
// when no shown series has a point that way.
std::optional<double> StepSampleTime(const ChartSeries* series, int count, double x, bool forward);

// Rich text: the date and time of `x` ("d-M-yyyy HH:mm:ss") on the first line, then one
// line "name: value" for each shown series of `series`, taken by the indices in `order`,
// the value as its axis reads it, in the series' colour, or in the colour of its line's
// outline where the colour is too light to read on `background`; "-" where it has no
// value at `x`.
QString CursorReadout(const ChartSeries* series, std::span<const int> order, double x, const QColor& background);
