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
struct Polyline {
    std::vector<QPoint> points;
    int dataBegin = 0;
    int dataEnd = 0;
};
void DecimatePolyline(const std::vector<double>& x, const std::vector<double>& y, const PlotMapping& mapping,
                      Polyline& out);
