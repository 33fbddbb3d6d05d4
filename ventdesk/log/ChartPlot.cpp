#include "ChartPlot.h"

#include <QImage>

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

namespace {

void addSpan(int x, int from, int to, const QRect& clip, std::vector<ColumnSpan>& out)
{
    const int top = std::max(std::min(from, to), clip.top());
    const int bottom = std::min(std::max(from, to), clip.bottom());
    if (x >= clip.left() && x <= clip.right() && top <= bottom)
        out.push_back({x, top, bottom});
}

long long floorDiv(long long n, long long d) // d > 0
{
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// The line from `a` to `b` (b to the right) as the painter draws it with a one-pixel pen:
// a flat line has a pixel in each column, a steep one in each row, in the row or column
// where the line passes, rounded as the painter rounds (downwards for a line that falls
// to the right, just below the half for one that rises). In integers, so that no
// rounding of a double moves a pixel.
void addJoin(QPoint a, QPoint b, const QRect& clip, std::vector<ColumnSpan>& out)
{
    const long long dx = b.x() - a.x();
    const long long dy = b.y() - a.y();
    if (std::abs(dy) <= dx) {
        const int first = std::max(a.x(), clip.left());
        const int last = std::min(b.x(), clip.right());
        for (int x = first; x <= last; ++x) {
            const long long along = x - a.x();
            const auto y = static_cast<int>(dy > 0 ? floorDiv(2 * dx * a.y() + dy * (2 * along + 1) - 1, 2 * dx)
                                                   : floorDiv(dx * a.y() + dy * along, dx));
            addSpan(x, y, y, clip, out);
        }
        return;
    }
    // Row by row from the upper end; runs of rows in one column make one span.
    const QPoint upper = dy > 0 ? a : b;
    const long long down = std::abs(dy);
    const long long across = dy > 0 ? dx : -dx;
    const auto columnOf = [&](int y) {
        const long long along = y - upper.y();
        return static_cast<int>(dy > 0 ? floorDiv(2 * down * upper.x() + across * (2 * along + 1) - 1, 2 * down)
                                       : floorDiv(down * upper.x() + across * along, down));
    };
    const int from = std::max(upper.y(), clip.top());
    const int to = std::min(upper.y() + static_cast<int>(down), clip.bottom());
    if (from > to)
        return;
    int runStart = from;
    int column = columnOf(from);
    for (int y = from + 1; y <= to; ++y) {
        const int x = columnOf(y);
        if (x == column)
            continue;
        addSpan(column, runStart, y - 1, clip, out);
        runStart = y;
        column = x;
    }
    addSpan(column, runStart, to, clip, out);
}

} // namespace

void SpansOfPolyline(const Polyline& line, const QRect& clip, std::vector<ColumnSpan>& out)
{
    out.clear();
    const std::vector<QPoint>& p = line.points;
    const auto total = static_cast<int>(p.size());
    for (std::size_t piece = 0; piece < line.pieceStarts.size(); ++piece) {
        const int begin = line.pieceStarts[piece];
        const int end = piece + 1 < line.pieceStarts.size() ? line.pieceStarts[piece + 1] : total;
        int run = begin; // the first point of the run on the column of p[run]
        for (int i = begin; i < end; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            if (i + 1 < end && p[at + 1].x() == p[at].x())
                continue;
            const auto [low, high] = std::minmax_element(p.begin() + run, p.begin() + i + 1,
                                                         [](QPoint a, QPoint b) { return a.y() < b.y(); });
            addSpan(p[at].x(), low->y(), high->y(), clip, out);
            if (i + 1 < end)
                addJoin(p[at], p[at + 1], clip, out);
            run = i + 1;
        }
    }
}

void FillSpans(QImage& image, const std::vector<ColumnSpan>& spans, QPoint offset, QRgb colour)
{
    const int width = image.width();
    const int lastRow = image.height() - 1;
    const qsizetype stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
    auto* pixels = reinterpret_cast<QRgb*>(image.bits());
    for (const ColumnSpan& span : spans) {
        const int x = span.x + offset.x();
        const int top = std::max(0, span.top + offset.y());
        const int bottom = std::min(lastRow, span.bottom + offset.y());
        if (x < 0 || x >= width)
            continue;
        for (int y = top; y <= bottom; ++y)
            pixels[y * stride + x] = colour;
    }
}
