#pragma once
#include "ChartAxes.h"
#include "ChartPlot.h"
#include "ChartSeries.h"

#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QPainter;

// A line chart drawing series it does not own: a date-time bottom axis, a value left
// axis, each series as a polyline decimated per pixel column, optional point markers.
// The ranges follow the data until the engineer zooms or pans; then a note says that
// new samples are not followed, and "Reset zoom" (or Home) makes the ranges follow the
// data again. The wheel zooms about the mouse, one step per notch; dragging with the
// left button pans. Lines too light for the white background get a darker outline.
// Tick labels are QLabels, so that every text on the chart can be read out.
// Over the plot the mouse sets a cursor: a vertical line, and beside it a label with its
// time and each shown series' value then (see ValueAtOrBefore).
// Keys, for work without a mouse: "+" and "-" as the wheel, Home to follow the data,
// Left and Right move the cursor to the sample before or after, Escape hides it.
class LogChart final : public QWidget {
    Q_OBJECT
public:
    // `series[0..count)` must outlive the chart.
    LogChart(const ChartSeries* series, int count, QWidget* parent);

    // After points were added or removed, or series shown or hidden.
    void seriesChanged();
    void setMarkersVisible(bool visible);
    bool markersVisible() const { return m_markers; }
    // Zooms both axes by `percent` about the point at `anchor` (shares of the plot's
    // width from the left and height from the bottom, see ZoomedRange) and repaints.
    void zoom(int percent, QPointF anchor = {0.5, 0.5});
    void resetZoom();
    // False while a zoom or pan holds the view.
    bool following() const { return m_following; }

    // Where the lines are drawn, in the chart's coordinates.
    QRect plotArea() const;
    AxisRange xRange() const { return m_x; }
    AxisRange yRange() const { return m_y; }
    // The tick labels of each axis in use, left to right and bottom to top.
    QList<QLabel*> bottomLabels() const;
    QList<QLabel*> leftLabels() const;
    // The cursor's time (a date-time serial), none while hidden; the readout beside it.
    std::optional<double> cursorTime() const { return m_cursor; }
    void setCursorTime(std::optional<double> time);
    QLabel* readout() const { return m_readout; }

signals:
    // One step each, at the mouse's place as zoom() takes it.
    void wheelDown(QPointF anchor);
    void wheelUp(QPointF anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void layoutAxes();
    void holdView();
    void drawPieces(QPainter& painter, const Polyline& line);
    void drawOutline(QPainter& painter, const Polyline& line, const QColor& colour);
    void drawMarkers(QPainter& painter, const Polyline& line, const QColor& colour);
    void placeReadout();
    void stepCursor(bool forward);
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
    QLabel* m_heldNote;
    QPushButton* m_resetButton;
    std::optional<double> m_cursor;
    QLabel* m_readout;
    WheelSteps m_wheel;
    // A drag pans from the ranges at the press, so the data stays under the mouse.
    QPoint m_dragFrom;
    AxisRange m_dragX;
    AxisRange m_dragY;
    // The series' lines in pixels, kept from one paint to the next until the data, the
    // ranges or the size change: moving the cursor repaints without decimating again.
    std::vector<Polyline> m_lines;
    bool m_linesValid = false;
    std::vector<QRect> m_markerRects; // likewise
};
