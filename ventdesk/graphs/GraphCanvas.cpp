#include "GraphCanvas.h"

#include "Graphs.h"
#include "WideArithmetic.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// A text whose corner lies this far off the bitmap cannot reach into it.
constexpr int64_t FarOff = int64_t{1} << 20;

// The whole number nearest to k * d / n (n > 0); midway goes to the smaller one.
int64_t nearestMidwayDown(int64_t k, int64_t d, int64_t n)
{
    const QuotientRemainder qr = FloorMulDiv(k, d, n);
    return 2 * qr.remainder > n ? qr.quotient + 1 : qr.quotient;
}

// ceil(a * b / c) for c > 0.
int64_t ceilMulDiv(int64_t a, int64_t b, int64_t c) { return -FloorMulDiv(-a, b, c).quotient; }

// Walks a line along its major axis a, from a0 over |da| steps (the last point left
// out), only over the steps whose a lies in 0 .. limit - 1, and reports each run of
// pixels that share the minor coordinate b as paint(first a, last a, b).
template <typename Run>
void walkLine(int64_t a0, int64_t b0, int64_t da, int64_t db, int64_t limit, Run paint)
{
    const int64_t n = std::abs(da);
    const int64_t step = da > 0 ? 1 : -1;
    const int64_t kFirst = step > 0 ? std::max<int64_t>(0, -a0) : std::max<int64_t>(0, a0 - limit + 1);
    const int64_t kEnd = step > 0 ? std::min(n, limit - a0) : std::min(n, a0 + 1);
    int64_t runStart = 0;
    int64_t runB = 0;
    for (int64_t k = kFirst; k < kEnd; ++k) {
        const int64_t b = b0 + nearestMidwayDown(k, db, n);
        if (k == kFirst) {
            runStart = k;
            runB = b;
        } else if (b != runB) {
            paint(a0 + step * runStart, a0 + step * (k - 1), runB);
            runStart = k;
            runB = b;
        }
    }
    if (kFirst < kEnd)
        paint(a0 + step * runStart, a0 + step * (kEnd - 1), runB);
}

} // namespace

QColor GraphColour::ButtonFace() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Button); }

GraphCanvas::GraphCanvas(QPainter& painter)
    : m_painter(painter), m_width(painter.device()->width()), m_height(painter.device()->height())
{
    if (!painter.transform().isIdentity() || painter.hasClipping()) {
        QRectF area = painter.transform().inverted().mapRect(QRectF(0, 0, double(m_width), double(m_height)));
        if (painter.hasClipping())
            area &= painter.clipBoundingRect();
        const QRect pixels = area.toAlignedRect();
        m_left = pixels.left();
        m_top = pixels.top();
        m_width = pixels.right() + 1;
        m_height = pixels.bottom() + 1;
    }
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    m_font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    m_font.setStyleStrategy(QFont::NoAntialias);
    setFontPoints(8);
}

void GraphCanvas::setFontPoints(int points)
{
    // Points at 96 pixels an inch, rounded as the platform does; in pixels so that the
    // drawing does not depend on the resolution of the screen.
    m_font.setPixelSize((points * 96 + 36) / 72);
}

void GraphCanvas::startGraph()
{
    m_brush = GraphColour::ButtonFace();
    fillRect(0, 0, GraphWidth, GraphHeight);
    m_fontColour = GraphColour::Black;
    setFontPoints(8);
}

void GraphCanvas::moveTo(int64_t x, int64_t y) { m_penPosition = {x, y}; }

void GraphCanvas::lineTo(int64_t x, int64_t y)
{
    const GraphPoint from = m_penPosition;
    m_penPosition = {x, y};
    const int64_t dx = x - from.x;
    const int64_t dy = y - from.y;
    if (dx == 0 && dy == 0)
        return;
    // Level and upright lines, most of every graph, as one rectangle.
    if (dy == 0)
        fillPixels(dx > 0 ? from.x : x + 1, y, dx > 0 ? x : from.x + 1, y + 1, m_pen);
    else if (dx == 0)
        fillPixels(x, dy > 0 ? from.y : y + 1, x + 1, dy > 0 ? y : from.y + 1, m_pen);
    else if (std::abs(dx) >= std::abs(dy))
        walkLine(from.x, from.y, dx, dy, m_width, [this](int64_t first, int64_t last, int64_t row) {
            fillPixels(std::min(first, last), row, std::max(first, last) + 1, row + 1, m_pen);
        });
    else
        walkLine(from.y, from.x, dy, dx, m_height, [this](int64_t first, int64_t last, int64_t column) {
            fillPixels(column, std::min(first, last), column + 1, std::max(first, last) + 1, m_pen);
        });
}

void GraphCanvas::line(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    moveTo(x1, y1);
    lineTo(x2, y2);
}

void GraphCanvas::fillRect(int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    fillPixels(left, top, right, bottom, m_brush);
}

void GraphCanvas::fillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const QColor& colour)
{
    fillPixels(left, top, right, bottom, colour);
}

void GraphCanvas::fillSquare(GraphPoint centre) { fillRect(centre.x - 2, centre.y - 2, centre.x + 2, centre.y + 2); }

void GraphCanvas::polygon(std::initializer_list<GraphPoint> corners)
{
    if (corners.size() == 0)
        return;
    fillPolygonInside(corners);
    moveTo(corners.begin()->x, corners.begin()->y);
    for (auto corner = corners.begin() + 1; corner != corners.end(); ++corner)
        lineTo(corner->x, corner->y);
    lineTo(corners.begin()->x, corners.begin()->y);
}

void GraphCanvas::fillPolygonInside(std::initializer_list<GraphPoint> corners)
{
    const auto [low, high] = std::minmax_element(corners.begin(), corners.end(),
                                                 [](GraphPoint a, GraphPoint b) { return a.y < b.y; });
    const int64_t rowEnd = std::min(high->y, m_height);
    std::vector<int64_t> crossings;
    for (int64_t row = std::max<int64_t>(low->y, 0); row < rowEnd; ++row) {
        crossings.clear();
        for (auto from = corners.begin(); from != corners.end(); ++from) {
            const GraphPoint p = *from;
            const GraphPoint q = from + 1 == corners.end() ? *corners.begin() : *(from + 1);
            if (row < std::min(p.y, q.y) || row >= std::max(p.y, q.y))
                continue; // a level edge, or one this row does not cross (its lower end excluded)
            // The first pixel at or right of the crossing point.
            crossings.push_back(p.y < q.y ? p.x + ceilMulDiv(row - p.y, q.x - p.x, q.y - p.y)
                                          : q.x + ceilMulDiv(row - q.y, p.x - q.x, p.y - q.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2)
            fillPixels(crossings[i], row, crossings[i + 1], row + 1, m_brush);
    }
}

void GraphCanvas::textOut(int64_t x, int64_t y, const QString& text)
{
    if (x < -FarOff || x > FarOff || y < -FarOff || y > FarOff)
        return;
    const QFontMetrics metrics(m_font, m_painter.device());
    fillPixels(x, y, x + metrics.horizontalAdvance(text), y + metrics.height(), m_brush);
    if (m_textBoxes)
        m_textBoxes->push_back(textBox(x, y, text));
    m_painter.setFont(m_font);
    m_painter.setPen(m_fontColour);
    m_painter.drawText(QPoint(int(x), int(y) + metrics.ascent()), text);
}

QRect GraphCanvas::textBox(int64_t x, int64_t y, const QString& text) const
{
    const QFontMetrics metrics(m_font, m_painter.device());
    // A text far off stays far off, in numbers that a QRect can hold and move.
    return QRect(int(std::clamp(x, -FarOff, FarOff)), int(std::clamp(y, -FarOff, FarOff)), metrics.horizontalAdvance(text),
                 metrics.height());
}

void GraphCanvas::fillPixels(int64_t left, int64_t top, int64_t right, int64_t bottom, const QColor& colour)
{
    left = std::max(left, m_left);
    top = std::max(top, m_top);
    right = std::min(right, m_width);
    bottom = std::min(bottom, m_height);
    if (left < right && top < bottom)
        m_painter.fillRect(QRect(int(left), int(top), int(right - left), int(bottom - top)), colour);
}
