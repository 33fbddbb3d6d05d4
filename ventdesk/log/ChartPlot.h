#pragma once
#include "ChartAxes.h"

#include <QPoint>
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
