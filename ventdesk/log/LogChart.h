#pragma once
#include "ChartAxes.h"
#include "ChartPlot.h"
#include "ChartSeries.h"

#include <QImage>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QPainter;

// A line chart drawing series it does not own: a date-time bottom axis, a value axis per
// unit, each series as a polyline decimated per pixel column, optional point markers.
// Every series is drawn against its own unit's axis (ChartSeries::axis), so a
// temperature near 20 and an airflow near 6000 both fill the plot's height. Only the
// axes of shown series stand, each with its unit above it: the first on the left, the
// second on the right, further ones outside those, left and right in turn. The grid
// follows the first.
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
    // `series[0..count)` must outlive the chart; `axisUnits` names the value axes that
    // the series' `axis` indices refer to.
    LogChart(const ChartSeries* series, int count, const QStringList& axisUnits, QWidget* parent);

    // The indices 0..count-1 in the order the cursor's readout lists the series (the
    // order of the window's legend); 0..count-1 until set.
    void setListOrder(std::vector<int> order) { m_listOrder = std::move(order); }

    // After points were added or removed, or series shown or hidden.
    void seriesChanged();
    void setMarkersVisible(bool visible);
    bool markersVisible() const { return m_markers; }
    // Zooms the time axis and every value axis by `percent` about the point at `anchor`
    // (shares of the plot's width from the left and height from the bottom, see
    // ZoomedRange) and repaints.
    void zoom(int percent, QPointF anchor = {0.5, 0.5});
    void resetZoom();
    // False while a zoom or pan holds the view.
    bool following() const { return m_following; }

    // Where the lines are drawn, in the chart's coordinates.
    QRect plotArea() const;
    AxisRange xRange() const { return m_x; }
    AxisRange yRange(int axis) const { return m_axes[static_cast<std::size_t>(axis)].range; }
    // The tick labels in use: of the time axis left to right, of a value axis bottom to
    // top (none while the axis stands hidden), and the label with the axis' unit.
    QList<QLabel*> bottomLabels() const;
    QList<QLabel*> valueLabels(int axis) const;
    QLabel* unitLabel(int axis) const { return m_axes[static_cast<std::size_t>(axis)].unit; }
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
    struct ValueAxis {
        AxisRange range;
        bool visible = false; // a shown series with points is drawn against it
        bool placed = false;  // its range came from data, and a held view keeps it
        int side = 0;         // 0 left of the plot, 1 right
        int depth = 0;        // 0 on the plot's frame, 1 one axis width outside it
        AxisTicks ticks;
        std::vector<QLabel*> labels;
        QLabel* unit = nullptr;
        AxisRange dragFrom;
    };

    void updateRanges();
    void placeAxes();
    void layoutAxes();
    int axisLineX(const ValueAxis& axis) const;
    void drawValueAxes(QPainter& painter, const QRect& area);
    void holdView();
    void renderPlot(const QRect& area);
    void drawGrid(QPainter& painter, const QRect& area);
    void drawPlotLines(QPainter& painter, const QColor& colour, QPoint offset);
    void drawOutline(QPainter& painter, const QColor& colour);
    void drawMarkers(QPainter& painter, const Polyline& line, const QColor& colour);
    void placeReadout();
    void stepCursor(bool forward);
    void placeTimeLabels();
    void placeValueLabels(ValueAxis& axis);

    const ChartSeries* m_series;
    int m_count;
    std::vector<int> m_listOrder;
    bool m_markers = false;
    bool m_following = true; // the ranges follow the data
    bool m_hasData = false;
    AxisRange m_x;
    AxisTicks m_xTicks;
    std::vector<QLabel*> m_bottomLabels;
    std::vector<ValueAxis> m_axes;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    QLabel* m_heldNote;
    QPushButton* m_resetButton;
    std::optional<double> m_cursor;
    QLabel* m_readout;
    WheelSteps m_wheel;
    // A drag pans from the ranges at the press, so the data stays under the mouse.
    QPoint m_dragFrom;
    AxisRange m_dragX;
    // The grid and the lines inside the frame, drawn again only when the data, the ranges,
    // the size or the markers change: moving the cursor repaints from the image.
    QImage m_plotImage;
    bool m_plotValid = false;
    std::vector<Polyline> m_lines; // the series' lines in pixels, as last drawn
    std::vector<ColumnSpan> m_spans; // the one being drawn, as spans
    std::vector<QRect> m_markerRects;
};
