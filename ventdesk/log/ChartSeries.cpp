/*
 * Keeps points and breaks sorted on insertion, as the binary searches over them need.
 */
#include "ChartSeries.h"

#include <algorithm>

void ChartSeries::addPoint(double px, double py)
{
    const auto at = std::upper_bound(x.begin(), x.end(), px);
    // Taken before the insert into x invalidates `at`.
    const auto index = at - x.begin();
    x.insert(at, px);
    y.insert(y.begin() + index, py);
}

void ChartSeries::addBreak(double px) { breaks.insert(std::upper_bound(breaks.begin(), breaks.end(), px), px); }

void ChartSeries::clear()
{
    x.clear();
    y.clear();
    breaks.clear();
}
