#pragma once
#include "ChartAxes.h"
#include "ChartPlot.h"
#include "ChartSeries.h"

#include <QWidget>
#include <vector>

class QLabel;
class QPainter;

// A line chart drawing series it does not own: a date-time bottom axis, a value left
// axis, each series as a polyline decimated per pixel column, optional point markers.
// The ranges follow the data until the engineer zooms; resetZoom() makes them follow
// it again. Tick labels are QLabels, so that every text on the chart can be read out.
// Keys, for work without a mouse: "+" and "-" as the wheel, Home to follow the data.
class LogChart final : public QWidget {
    Q_OBJECT
public:
    // `series[0..count)` must outlive the chart.
    LogChart(const ChartSeries* series, int count, QWidget* parent);

    // After points were added or removed, or series shown or hidden.
    void seriesChanged();
    void setMarkersVisible(bool visible);
    bool markersVisible() const { return m_markers; }
    // Zooms both axes by `percent` (see ZoomedRange) and repaints.
    void zoom(int percent);
    void resetZoom();

    AxisRange xRange() const { return m_x; }
    AxisRange yRange() const { return m_y; }
    // The tick labels of each axis in use, left to right and bottom to top.
    QList<QLabel*> bottomLabels() const;
    QList<QLabel*> leftLabels() const;

signals:
    void wheelDown();
    void wheelUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect plotArea() const;
    void layoutAxes();
    void drawPieces(QPainter& painter);
    void drawMarkers(QPainter& painter, const QColor& colour);
    void placeLabels(std::vector<QLabel*>& pool, const AxisTicks& ticks, bool bottom);

    const ChartSeries* m_series;
    int m_count;
    bool m_markers = false;
    bool m_following = true; // the ranges follow the data
    bool m_hasData = false;
    AxisRange m_x;
    AxisRange m_y;
    AxisTicks m_xTicks;
    AxisTicks m_yTicks;
    std::vector<QLabel*> m_bottomLabels;
    std::vector<QLabel*> m_leftLabels;
    Polyline m_line;                 // reused by every paint
    std::vector<QRect> m_markerRects; // likewise
};
