#pragma once
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

class QPainter;

// Pixel coordinates of the graphs: origin top left, y downwards. 64 bits, so that a
// position worked out from any 32-bit value (a controls file can hold any) is exact.
struct GraphPoint {
    int64_t x;
    int64_t y;
};

// Colours of the graphs.
namespace GraphColour {
inline const QColor Black{0, 0, 0};
inline const QColor Gray{128, 128, 128};
inline const QColor Blue{0, 0, 255};
inline const QColor Red{255, 0, 0};
inline const QColor Lime{0, 255, 0};
inline const QColor Orange{255, 128, 0};
inline const QColor Navy{0, 0, 128};
// The system's button-face colour, which the window's background shares.
QColor ButtonFace();
} // namespace GraphColour

// A drawing surface with the pixel rules the graphs were made for, on any QPainter:
// - a line from the pen position to a point lights one pixel per column (mostly
//   horizontal lines) or per row (mostly vertical ones), the pixel nearest the exact
//   line; a line passing midway between two pixels lights the upper or the left one.
//   The start pixel is lit, the end pixel is not.
// - a rectangle (left, top)-(right, bottom) covers left..right-1 and top..bottom-1;
// - a polygon fills the pixels whose corner point lies inside it (points on a left or
//   top edge count, on a right or bottom edge not; alternate rule), then is outlined
//   with the pen as a closed line;
// - a text stands with its top-left corner at the point, in a box of the brush colour.
// Nothing is clipped but by the edge of the painter's device, or by its clip where it has
// one (a report places a graph on a page with a transform and a clip). Not antialiased.
class GraphCanvas {
public:
    explicit GraphCanvas(QPainter& painter);

    // Lines take the pen, fills and the boxes behind texts the brush, letters the font
    // colour; each stays until set again.
    void setPen(const QColor& colour) { m_pen = colour; }
    void setBrush(const QColor& colour) { m_brush = colour; }
    void setFontColour(const QColor& colour) { m_fontColour = colour; }
    void setFontPoints(int points);

    // What every graph begins with: the whole picture in button face, black 8-point text.
    void startGraph();

    void moveTo(int64_t x, int64_t y);
    void lineTo(int64_t x, int64_t y); // the pen position moves to (x, y)
    void line(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    void fillRect(int64_t left, int64_t top, int64_t right, int64_t bottom); // with the brush
    void fillSquare(GraphPoint centre);                                       // the 4 x 4 point mark
    void fillRect(int64_t left, int64_t top, int64_t right, int64_t bottom, const QColor& colour);
    void polygon(std::initializer_list<GraphPoint> corners);
    void textOut(int64_t x, int64_t y, const QString& text);
    // The box a text would take with its top-left corner at (x, y), in the font set now.
    QRect textBox(int64_t x, int64_t y, const QString& text) const;
    // Every text drawn into `boxes` (as its box), from now on; nullptr: none.
    void recordTextsInto(std::vector<QRect>* boxes) { m_textBoxes = boxes; }

private:
    void fillPixels(int64_t left, int64_t top, int64_t right, int64_t bottom, const QColor& colour);
    void fillPolygonInside(std::initializer_list<GraphPoint> corners);

    QColor m_pen = GraphColour::Black;
    QColor m_brush = GraphColour::ButtonFace();
    QColor m_fontColour = GraphColour::Black;
    QPainter& m_painter;
    int64_t m_left = 0; // what can show, in the painter's coordinates
    int64_t m_top = 0;
    int64_t m_width;
    int64_t m_height;
    GraphPoint m_penPosition{0, 0};
    QFont m_font;
    std::vector<QRect>* m_textBoxes = nullptr;
};
