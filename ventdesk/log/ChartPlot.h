#pragma once
#include "ChartAxes.h"

#include <QRect>
#include <QPoint>
#include <QRgb>
#include <QRectF>
#include <vector>

// Where data lands in the plot area: x grows to the right, y upwards.
struct PlotMapping {
    AxisRange x;
    AxisRange y;
    QRectF area;

    double pixelX(double value) const { return area.left() + (value - x.min) * area.width() / x.span(); }
    double pixelY(double value) const { return area.bottom() - (value - y.min) * area.height() / y.span(); }
};

// The polyline that draws one series (x ascending) in whole pixels, decimated per
// pixel column: of the points falling into a column only the first, lowest, highest
// and last are kept, in time order, and a point on the pixel of the one before is
// dropped, so drawing costs the width of the plot and not the number of points, and
// every peak still shows. Where the line runs on beyond an end
// of the visible x range, it gets a point on that end. points[dataBegin, dataEnd)
// are real samples (where markers go); the others are those end points.
// The line is drawn in pieces: a break (ascending x values, see ChartSeries) between
// two points starts a new piece there, and no point joins the two. pieceStarts holds
// the index in points where each piece begins, the first at 0; a piece may be one point.
struct Polyline {
    std::vector<QPoint> points;
    std::vector<int> pieceStarts;
    int dataBegin = 0;
    int dataEnd = 0;
};
void DecimatePolyline(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& breaks,
                      const PlotMapping& mapping, Polyline& out);

// The pixels that a one-pixel pen sets along the polyline's pieces (but for a pixel here
// and there at a joint, which the painter rounds its own way), as vertical spans, at
// most one a pixel column and line segment. The polyline runs up and down each pixel
// column, over some pixels two or three times; here each column's run is one span from
// its lowest to its highest point, and the line that joins it to the next column is a
// span in each column it crosses. Only what falls within `clip` is kept, so a point far
// off the plot costs no more than one on its edge.
struct ColumnSpan {
    int x;
    int top;    // the smaller y
    int bottom; // the larger y, also drawn
};
void SpansOfPolyline(const Polyline& line, const QRect& clip, std::vector<ColumnSpan>& out);

class QImage;
// Sets the pixels of `spans`, moved by `offset`, to the opaque `colour` in `image`
// (32-bit, no scaling), clipped to the image: a store a pixel, where a painter's
// lines cost a blend a pixel and more for each line, which at full data is most of the
// chart's drawing.
void FillSpans(QImage& image, const std::vector<ColumnSpan>& spans, QPoint offset, QRgb colour);
