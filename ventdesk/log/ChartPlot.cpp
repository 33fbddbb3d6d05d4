#include "ChartPlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels beyond which a point off the plot is pulled in: far enough that the visible
// part of a steep line keeps its place, near enough for any painter.
constexpr double OffPlotReach = 1e5;

QPoint pixel(const PlotMapping& m, double x, double y)
{
    const double py = std::clamp(m.pixelY(y), m.area.top() - OffPlotReach, m.area.bottom() + OffPlotReach);
    return {static_cast<int>(std::lround(m.pixelX(x))), static_cast<int>(std::lround(py))};
}

void append(std::vector<QPoint>& points, QPoint p)
{
    if (points.empty() || points.back() != p)
        points.push_back(p);
}

// The point of the segment (x0, y0)-(x1, y1) at `atX`, which lies between x0 and x1.
QPoint onSegment(const PlotMapping& m, double x0, double y0, double x1, double y1, double atX)
{
    const double t = (atX - x0) / (x1 - x0);
    return pixel(m, atX, y0 + t * (y1 - y0));
}

// Whether a break lies between x[i - 1] and x[i]. Asked for ascending i, so the first
// break after x[i - 1] only moves forward.
class BreakFinder {
public:
    BreakFinder(const std::vector<double>& x, const std::vector<double>& breaks) : m_x(x), m_breaks(breaks) {}

    bool brokenBefore(std::ptrdiff_t i)
    {
        if (i <= 0)
            return false;
        while (m_next != m_breaks.end() && *m_next <= m_x[i - 1])
            ++m_next;
        return m_next != m_breaks.end() && *m_next <= m_x[i];
    }

private:
    const std::vector<double>& m_x;
    const std::vector<double>& m_breaks;
    std::vector<double>::const_iterator m_next = m_breaks.begin();
};

} // namespace

void DecimatePolyline(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& breaks,
                      const PlotMapping& m, Polyline& out)
{
    out.points.clear();
    out.pieceStarts.assign(1, 0);
    BreakFinder finder(x, breaks);
    const auto n = static_cast<std::ptrdiff_t>(x.size());
    const std::ptrdiff_t lo = std::lower_bound(x.begin(), x.end(), m.x.min) - x.begin();
    const std::ptrdiff_t hi = std::upper_bound(x.begin() + lo, x.end(), m.x.max) - x.begin();
    if (lo > 0 && lo < n && !finder.brokenBefore(lo))
        out.points.push_back(onSegment(m, x[lo - 1], y[lo - 1], x[lo], y[lo], m.x.min));
    out.dataBegin = static_cast<int>(out.points.size());

    std::ptrdiff_t i = lo;
    while (i < hi) {
        if (i > lo && finder.brokenBefore(i))
            out.pieceStarts.push_back(static_cast<int>(out.points.size()));
        const auto column = static_cast<long long>(std::floor(m.pixelX(x[i])));
        std::ptrdiff_t low = i;
        std::ptrdiff_t high = i;
        std::ptrdiff_t last = i;
        for (std::ptrdiff_t j = i + 1;
             j < hi && static_cast<long long>(std::floor(m.pixelX(x[j]))) == column && !finder.brokenBefore(j); ++j) {
            if (y[j] < y[low])
                low = j;
            if (y[j] > y[high])
                high = j;
            last = j;
        }
        const bool pieceBegins = out.pieceStarts.back() == static_cast<int>(out.points.size());
        std::ptrdiff_t kept[] = {i, std::min(low, high), std::max(low, high), last};
        const auto end = std::unique(std::begin(kept), std::end(kept));
        for (auto k = std::begin(kept); k != end; ++k) {
            const QPoint p = pixel(m, x[*k], y[*k]);
            if (k == std::begin(kept) && pieceBegins)
                out.points.push_back(p); // the first point of a piece, even on the pixel of the last one
            else
                append(out.points, p);
        }
        i = last + 1;
    }

    out.dataEnd = static_cast<int>(out.points.size());
    if (hi > 0 && hi < n && !finder.brokenBefore(hi))
        append(out.points, onSegment(m, x[hi - 1], y[hi - 1], x[hi], y[hi], m.x.max));
}
