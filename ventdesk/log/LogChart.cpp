#include "LogChart.h"

#include "ChartColours.h"
#include "ChartCursor.h"
#include "DateTimeSerial.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int AxisWidth = 60;    // room for one value axis' labels
constexpr int RightMargin = 40;  // without a right axis: half a date label past the last tick
constexpr int TickLength = 4;
constexpr int TopMargin = 34;    // room for "Reset zoom" and the note beside it
constexpr int ResetWidth = 90;
constexpr int ResetHeight = 24;
constexpr int BottomMargin = 40; // two label lines: time of day, date
constexpr int ValueLabelSpacing = 28;
constexpr int LabelGap = 4;
// Zooming stops at a few milliseconds and at the dates that can be shown; values at a
// millionth, and where doubles would lose whole units.
constexpr AxisLimits TimeLimits{10 / MsPerDay, FirstShownSerial, EndShownSerial};
constexpr AxisLimits ValueLimits{1e-6, -1e15, 1e15};
const QColor GridColour(0xE0, 0xE0, 0xE0);
const QColor Background(Qt::white);
const QColor CursorColour(0x60, 0x60, 0x60);

} // namespace

LogChart::LogChart(const ChartSeries* series, int count, const QStringList& axisUnits, QWidget* parent)
    : QWidget(parent), m_series(series), m_count(count), m_listOrder(static_cast<std::size_t>(count)),
      m_axes(static_cast<std::size_t>(axisUnits.size()))
{
    std::iota(m_listOrder.begin(), m_listOrder.end(), 0);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Chart"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Background);
    setPalette(white);
    m_heldNote = new QLabel(QStringLiteral("Zoomed: new samples are not followed until Reset zoom"), this);
    m_heldNote->setObjectName(QStringLiteral("LabelZoomHeld"));
    m_heldNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_heldNote->hide();
    m_resetButton = new QPushButton(QStringLiteral("Reset zoom"), this);
    m_resetButton->setObjectName(QStringLiteral("ButtonResetZoom"));
    connect(m_resetButton, &QPushButton::clicked, this, &LogChart::resetZoom);
    m_lines.resize(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < m_axes.size(); ++k) {
        QLabel* unit = new QLabel(axisUnits[static_cast<qsizetype>(k)], this);
        unit->setObjectName(QStringLiteral("LabelAxisUnit%1").arg(k));
        unit->hide();
        m_axes[k].unit = unit;
    }
    m_readout = new QLabel(this);
    m_readout->setObjectName(QStringLiteral("LabelCursor"));
    m_readout->setTextFormat(Qt::RichText);
    m_readout->setFrameShape(QFrame::Box);
    m_readout->setMargin(3);
    m_readout->setAutoFillBackground(true);
    m_readout->setAttribute(Qt::WA_TransparentForMouseEvents); // the mouse still moves the cursor over it
    m_readout->hide();
    setMouseTracking(true);
    seriesChanged();
}

void LogChart::seriesChanged()
{
    updateRanges();
    placeAxes();
    layoutAxes();
    update();
}

// While the view follows the data every range is the data's. A held view keeps its
// ranges, but an axis whose series show for the first time since then takes theirs.
void LogChart::updateRanges()
{
    const std::optional<AxisRange> time = TimeRange(m_series, m_count);
    m_hasData = time.has_value();
    if (m_following && time)
        m_x = *time;
    for (std::size_t k = 0; k < m_axes.size(); ++k) {
        ValueAxis& axis = m_axes[k];
        const std::optional<AxisRange> values = ValueRange(m_series, m_count, static_cast<int>(k));
        axis.visible = values.has_value();
        if (values && (m_following || !axis.placed))
            axis.range = *values;
        axis.placed = m_following ? axis.visible : axis.placed || axis.visible;
    }
}

// The shown axes take their places in turn: left, right, then outside those.
void LogChart::placeAxes()
{
    int shown = 0;
    for (ValueAxis& axis : m_axes) {
        if (!axis.visible)
            continue;
        axis.side = shown % 2;
        axis.depth = shown / 2;
        ++shown;
    }
    const int left = (shown + 1) / 2;
    const int right = shown / 2;
    m_leftMargin = AxisWidth * std::max(1, left);
    m_rightMargin = right > 0 ? AxisWidth * right : RightMargin;
}

int LogChart::axisLineX(const ValueAxis& axis) const
{
    const QRect area = plotArea();
    return axis.side == 0 ? area.left() - axis.depth * AxisWidth : area.right() + axis.depth * AxisWidth;
}

void LogChart::setMarkersVisible(bool visible)
{
    if (visible == m_markers)
        return;
    m_markers = visible;
    m_plotValid = false;
    update();
}

void LogChart::zoom(int percent, QPointF anchor)
{
    holdView();
    m_x = ZoomedRange(m_x, percent, TimeLimits, anchor.x());
    for (ValueAxis& axis : m_axes)
        axis.range = ZoomedRange(axis.range, percent, ValueLimits, anchor.y());
    layoutAxes();
    update();
}

void LogChart::holdView()
{
    m_following = false;
    m_heldNote->show();
}

void LogChart::resetZoom()
{
    m_following = true;
    m_heldNote->hide();
    m_wheel.clear();
    seriesChanged();
}

QList<QLabel*> LogChart::bottomLabels() const
{
    return {m_bottomLabels.begin(), m_bottomLabels.begin() + static_cast<qsizetype>(m_xTicks.values.size())};
}

QList<QLabel*> LogChart::valueLabels(int axis) const
{
    const ValueAxis& shown = m_axes[static_cast<std::size_t>(axis)];
    return {shown.labels.begin(), shown.labels.begin() + static_cast<qsizetype>(shown.ticks.values.size())};
}

QRect LogChart::plotArea() const
{
    return QRect(m_leftMargin, TopMargin, std::max(1, width() - m_leftMargin - m_rightMargin),
                 std::max(1, height() - TopMargin - BottomMargin));
}

void LogChart::layoutAxes()
{
    m_plotValid = false;
    const QRect area = plotArea();
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("28-12-2026"));
    m_xTicks = m_hasData ? TimeTicks(m_x, area.width(), dateWidth + 3 * LabelGap) : AxisTicks{};
    placeTimeLabels();
    for (ValueAxis& axis : m_axes) {
        axis.ticks = axis.visible ? ValueTicks(axis.range, area.height(), ValueLabelSpacing) : AxisTicks{};
        placeValueLabels(axis);
    }
    const int top = (TopMargin - ResetHeight) / 2;
    m_resetButton->setGeometry(area.right() - ResetWidth + 1, top, ResetWidth, ResetHeight);
    m_heldNote->setGeometry(area.left(), top, std::max(0, area.width() - ResetWidth - 2 * LabelGap), ResetHeight);
    placeReadout();
}

void LogChart::setCursorTime(std::optional<double> time)
{
    // Only the cursor's old and new columns are painted again.
    const QRect area = plotArea();
    const PlotMapping mapping{m_x, {}, QRectF(area)};
    for (const std::optional<double>& at : {m_cursor, time})
        if (at && std::isfinite(mapping.pixelX(*at))) {
            const double x = std::clamp(std::round(mapping.pixelX(*at)), -1.0, double(width()));
            update(QRect(static_cast<int>(x) - 1, area.top(), 3, area.height() + 1));
        }
    m_cursor = time;
    placeReadout();
}

// Beside the cursor line at the top of the plot, to its right where there is room.
void LogChart::placeReadout()
{
    const QRect area = plotArea();
    const double x = m_cursor ? PlotMapping{m_x, {}, QRectF(area)}.pixelX(*m_cursor) : 0;
    if (!m_cursor || !m_hasData || x < area.left() || x > area.right() + 1) {
        m_readout->hide();
        return;
    }
    m_readout->setText(CursorReadout(m_series, m_listOrder, *m_cursor, Background));
    const QSize size = m_readout->sizeHint();
    const int px = static_cast<int>(std::lround(x));
    const int left = px + LabelGap + size.width() <= area.right() ? px + LabelGap : px - LabelGap - size.width();
    m_readout->setGeometry(std::max(0, left), area.top() + LabelGap, size.width(), size.height());
    m_readout->show();
}

void LogChart::stepCursor(bool forward)
{
    const double from = m_cursor.value_or(forward ? m_x.min : m_x.max);
    // A first step from nowhere may land on the view's own end.
    const double start = m_cursor ? from : (forward ? std::nextafter(from, -1e300) : std::nextafter(from, 1e300));
    if (const std::optional<double> next = StepSampleTime(m_series, m_count, start, forward);
        next && *next >= m_x.min && *next <= m_x.max)
        setCursorTime(next);
}

namespace {

// Labels made as they are first needed and kept; those beyond `used` are hidden.
void growPool(std::vector<QLabel*>& pool, std::size_t used, Qt::Alignment alignment, QWidget* parent)
{
    while (pool.size() < used) {
        auto* label = new QLabel(parent);
        label->setAlignment(alignment);
        pool.push_back(label);
    }
    for (std::size_t i = used; i < pool.size(); ++i)
        pool[i]->hide();
}

} // namespace

void LogChart::placeTimeLabels()
{
    growPool(m_bottomLabels, m_xTicks.values.size(), Qt::AlignHCenter | Qt::AlignTop, this);
    const PlotMapping mapping{m_x, {}, plotArea()};
    const int width = 2 * RightMargin;
    for (std::size_t i = 0; i < m_xTicks.values.size(); ++i) {
        QLabel* label = m_bottomLabels[i];
        label->setText(TimeLabel(m_xTicks.values[i], m_xTicks.step));
        const int x = static_cast<int>(std::lround(mapping.pixelX(m_xTicks.values[i])));
        label->setGeometry(x - width / 2, mapping.area.bottom() + LabelGap, width, 2 * fontMetrics().height() + 2);
        label->show();
    }
}

// The tick labels beside the axis line, outside the plot; the unit above them.
void LogChart::placeValueLabels(ValueAxis& axis)
{
    const Qt::Alignment side = axis.side == 0 ? Qt::AlignRight : Qt::AlignLeft;
    growPool(axis.labels, axis.ticks.values.size(), side | Qt::AlignVCenter, this);
    axis.unit->setVisible(axis.visible);
    if (!axis.visible)
        return;
    const PlotMapping mapping{m_x, axis.range, plotArea()};
    const int lineX = axisLineX(axis);
    const int labelWidth = AxisWidth - TickLength - 2 * LabelGap;
    const int labelLeft = axis.side == 0 ? lineX - TickLength - LabelGap - labelWidth : lineX + TickLength + LabelGap;
    const int lineHeight = fontMetrics().height();
    for (std::size_t i = 0; i < axis.ticks.values.size(); ++i) {
        QLabel* label = axis.labels[i];
        label->setText(ValueLabel(axis.ticks.values[i], axis.ticks.step));
        const int y = static_cast<int>(std::lround(mapping.pixelY(axis.ticks.values[i])));
        label->setGeometry(labelLeft, y - lineHeight / 2, labelWidth, lineHeight);
        label->show();
    }
    axis.unit->setAlignment(side | Qt::AlignVCenter);
    axis.unit->setGeometry(labelLeft, (TopMargin - ResetHeight) / 2, labelWidth, ResetHeight);
}

void LogChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = plotArea();
    if (!m_plotValid)
        renderPlot(area);
    painter.drawImage(area.topLeft() + QPoint(1, 1), m_plotImage);
    drawValueAxes(painter, area);
    if (m_cursor && m_hasData) {
        const double x = std::round(PlotMapping{m_x, {}, QRectF(area)}.pixelX(*m_cursor));
        if (x > area.left() && x <= area.right()) {
            painter.setPen(QPen(CursorColour, 0));
            painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
    }
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine) : QPen(Qt::black));
    painter.drawRect(area);
}

// The inside of the frame: the grid and the lines, into an image that later paints reuse
// as long as nothing drawn there changed, so that moving the cursor does not draw every
// line again.
void LogChart::renderPlot(const QRect& area)
{
    const QRect inside = area.adjusted(1, 1, 0, 0);
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(inside.size()) * ratio).toSize();
    if (m_plotImage.size() != pixels)
        m_plotImage = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_plotImage.setDevicePixelRatio(ratio);
    m_plotImage.fill(Background);
    QPainter painter(&m_plotImage);
    // The plot in the image's own coordinates, so that a line's points are the pixels
    // that FillSpans sets.
    const QRect local = area.translated(-inside.topLeft());
    drawGrid(painter, local);
    m_plotValid = true;
    if (!m_hasData)
        return;
    for (int k = 0; k < m_count; ++k) {
        const ChartSeries& series = m_series[k];
        const auto axis = static_cast<std::size_t>(series.axis);
        if (!series.shown || series.x.empty() || axis >= m_axes.size())
            continue;
        Polyline& line = m_lines[static_cast<std::size_t>(k)];
        // The axis' range in the series' stored unit, so the points are drawn as stored.
        const AxisRange shown = m_axes[axis].range;
        const PlotMapping mapping{m_x, {shown.min / series.axisScale, shown.max / series.axisScale}, QRectF(local)};
        DecimatePolyline(series.x, series.y, series.breaks, mapping, line);
        // A pixel beyond the image each side, for the outline.
        SpansOfPolyline(line, QRect(QPoint(-1, -1), inside.size() + QSize(2, 2)), m_spans);
        if (const std::optional<QColor> outline = LineOutline(series.colour, Background))
            drawOutline(painter, *outline);
        drawPlotLines(painter, series.colour, {});
        if (m_markers)
            drawMarkers(painter, line, series.colour);
    }
}

// Grid lines at the time ticks and at the first value axis' ticks.
void LogChart::drawGrid(QPainter& painter, const QRect& area)
{
    painter.setPen(GridColour);
    const PlotMapping time{m_x, {}, QRectF(area)};
    for (double value : m_xTicks.values) {
        const double x = std::round(time.pixelX(value));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    }
    const auto first = std::find_if(m_axes.begin(), m_axes.end(), [](const ValueAxis& axis) { return axis.visible; });
    if (first == m_axes.end())
        return;
    const PlotMapping values{m_x, first->range, QRectF(area)};
    for (double value : first->ticks.values) {
        const double y = std::round(values.pixelY(value));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    }
}

// For every shown axis its line (the frame for the inner two) and a tick mark outwards
// at each label.
void LogChart::drawValueAxes(QPainter& painter, const QRect& area)
{
    painter.setPen(Qt::black);
    for (const ValueAxis& axis : m_axes) {
        if (!axis.visible)
            continue;
        const PlotMapping mapping{m_x, axis.range, QRectF(area)};
        const int lineX = axisLineX(axis);
        const int outwards = axis.side == 0 ? -TickLength : TickLength;
        for (double value : axis.ticks.values) {
            const double y = std::round(mapping.pixelY(value));
            painter.drawLine(QPointF(lineX, y), QPointF(lineX + outwards, y));
        }
        if (axis.depth > 0)
            painter.drawLine(lineX, area.top(), lineX, area.bottom());
    }
}

// The line in m_spans, moved by `offset`. The image's pixels are the plot's own unless
// the screen scales; there the painter draws the spans.
void LogChart::drawPlotLines(QPainter& painter, const QColor& colour, QPoint offset)
{
    if (m_plotImage.devicePixelRatio() == 1) {
        FillSpans(m_plotImage, m_spans, offset, colour.rgb());
        return;
    }
    painter.setPen(QPen(colour, 0));
    for (const ColumnSpan& span : m_spans)
        painter.drawLine(span.x + offset.x(), span.top + offset.y(), span.x + offset.x(), span.bottom + offset.y());
}

// The line drawn again a pixel above, below, left and right of its place, so that under
// the line itself a band three pixels wide shows on every side. Four one-pixel lines
// cost far less than one three-pixel pen, which the painter outlines as a polygon.
void LogChart::drawOutline(QPainter& painter, const QColor& colour)
{
    for (const QPoint offset : {QPoint(0, -1), QPoint(0, 1), QPoint(-1, 0), QPoint(1, 0)})
        drawPlotLines(painter, colour, offset);
}

// A 3 × 3 square on every kept sample, so that it stands out of the one-pixel line.
void LogChart::drawMarkers(QPainter& painter, const Polyline& line, const QColor& colour)
{
    m_markerRects.clear();
    for (int i = line.dataBegin; i < line.dataEnd; ++i)
        m_markerRects.emplace_back(line.points[i] - QPoint(1, 1), QSize(3, 3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRects(m_markerRects.data(), static_cast<int>(m_markerRects.size()));
    painter.setBrush(Qt::NoBrush);
}

void LogChart::resizeEvent(QResizeEvent*) { layoutAxes(); }

void LogChart::wheelEvent(QWheelEvent* event)
{
    const QRectF area(plotArea());
    const QPointF at = event->position();
    const QPointF anchor(std::clamp((at.x() - area.left()) / area.width(), 0.0, 1.0),
                         std::clamp((area.bottom() - at.y()) / area.height(), 0.0, 1.0));
    const int steps = m_wheel.add(event->angleDelta().y());
    for (int k = 0; k < -steps; ++k)
        emit wheelDown(anchor);
    for (int k = 0; k < steps; ++k)
        emit wheelUp(anchor);
    event->accept();
}

void LogChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    m_dragFrom = event->position().toPoint();
    m_dragX = m_x;
    for (ValueAxis& axis : m_axes)
        axis.dragFrom = axis.range;
    event->accept();
}

void LogChart::mouseMoveEvent(QMouseEvent* event)
{
    const QRect area = plotArea();
    const QPointF at = event->position();
    if (m_hasData && area.contains(at.toPoint()))
        setCursorTime(m_x.min + (at.x() - area.left()) * m_x.span() / area.width());
    if (!(event->buttons() & Qt::LeftButton) || !m_hasData)
        return QWidget::mouseMoveEvent(event);
    const QPoint moved = event->position().toPoint() - m_dragFrom;
    if (moved.isNull())
        return;
    holdView();
    // The data follows the mouse: a drag to the right shows earlier times, upwards lower values.
    m_x = PannedRange(m_dragX, -double(moved.x()) / area.width(), TimeLimits);
    for (ValueAxis& axis : m_axes)
        axis.range = PannedRange(axis.dragFrom, double(moved.y()) / area.height(), ValueLimits);
    layoutAxes();
    update();
    event->accept();
}

void LogChart::leaveEvent(QEvent* event)
{
    setCursorTime(std::nullopt);
    QWidget::leaveEvent(event);
}

void LogChart::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        stepCursor(event->key() == Qt::Key_Right);
        return;
    case Qt::Key_Escape:
        if (!m_cursor)
            return QWidget::keyPressEvent(event);
        setCursorTime(std::nullopt);
        return;
    case Qt::Key_Plus:
        emit wheelDown({0.5, 0.5});
        return;
    case Qt::Key_Minus:
        emit wheelUp({0.5, 0.5});
        return;
    case Qt::Key_Home:
        resetZoom();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
