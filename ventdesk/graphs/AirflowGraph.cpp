// The ventilation setpoints of the four speeds, supply and exhaust side by side.
#include "GraphGeometry.h"
#include "Graphs.h"
#include "ParamIds.h"

#include <QPainter>

namespace {

struct AirflowPanel {
    int64_t left;
    const char* title;
    const int* setpointIds; // speeds 1..4
    int requestId;          // the flow asked for now
};
constexpr AirflowPanel SupplyPanel{0, "Supply", ParamId::SupplyAirSetpoints, ParamId::RequestSupplyAir};
constexpr AirflowPanel ExhaustPanel{348, "Exhaust", ParamId::ExhaustAirSetpoints, ParamId::RequestExhaustAir};
constexpr int64_t PanelWidth = 348;
// The flow axis stands this far into its panel: room on its left for "10000 m3/h".
constexpr int64_t AxisX = 64;
// Pixels from one speed to the next, so that speed 4 stays inside the panel.
constexpr int64_t SpeedStep = 70;
// A text on the flow axis ends this far left of it, clear of the ticks.
constexpr int64_t AxisTextGap = 3;

QString flowText(int64_t flow) { return QStringLiteral("%1 m3/h").arg(flow); }

// The box of a text on the flow axis at height y: ending left of the axis, but not
// beyond the panel's left edge.
QRect axisTextBox(const GraphCanvas& canvas, int64_t x0, int64_t y, const QString& text)
{
    QRect box = canvas.textBox(0, y - 5, text);
    box.moveLeft(int(std::max(x0, x0 + AxisX - AxisTextGap - box.width())));
    return box;
}

// The texts of a panel in the order they are placed: the fixed ones first, the flow asked
// for last, moving up or down off the others.
struct AirflowTexts {
    GraphTexts texts;
    size_t title = 0;
    size_t speeds[5] = {};
    size_t speedTitle = 0;
    size_t axis[10] = {};
    size_t request = 0;
};

AirflowTexts placeTexts(const GraphCanvas& canvas, const AirflowPanel& panel, const AirflowScale& scale,
                        const GraphValues& values, int32_t request)
{
    const int64_t x0 = panel.left;
    const int64_t axis = x0 + AxisX;
    AirflowTexts t;
    t.title = t.texts.add(canvas, x0 + 70, 0, QLatin1String(panel.title));
    for (int64_t k = 0; k <= 4; ++k)
        t.speeds[k] = t.texts.add(canvas, axis - 3 + SpeedStep * k, GraphBaselineY + 4, QString::number(k));
    t.speedTitle = t.texts.add(canvas, axis + 3 * SpeedStep + 12, 426, QStringLiteral("Speed"));
    for (int64_t i = 1; i <= 10; ++i) {
        const int64_t flow = scale.perPixel * 40 * i;
        t.axis[i - 1] = t.texts.add(axisTextBox(canvas, x0, AirflowY(flow, scale), flowText(flow)), flowText(flow));
    }
    if (values.measuredKnown)
        t.request = t.texts.add(axisTextBox(canvas, x0, AirflowY(request, scale), flowText(request)), flowText(request),
                                QPoint(0, 1), LabelReach);
    t.texts.place(QRect(int(x0), 0, int(PanelWidth), GraphHeight));
    return t;
}

void drawGrid(GraphCanvas& canvas, int64_t x0, const AirflowScale& scale, const AirflowTexts& t)
{
    // A tick every 4 pixels up to the top of the axis, a grid line and a text every tenth.
    const int64_t axis = x0 + AxisX;
    canvas.line(axis, AirflowY(scale.full, scale), axis, GraphBaselineY);
    for (int64_t i = 1; i <= 100; ++i) {
        const int64_t y = AirflowY(4 * i * scale.perPixel, scale);
        canvas.line(axis, y, axis - 2, y);
        if (i % 10 == 0) {
            canvas.lineTo(axis + 4 * SpeedStep, y);
            t.texts.draw(canvas, t.axis[i / 10 - 1]);
        }
    }
    canvas.line(axis, GraphBaselineY, axis + 4 * SpeedStep, GraphBaselineY);
    for (int64_t k = 0; k <= 4; ++k) {
        canvas.line(axis + SpeedStep * k, GraphBaselineY, axis + 2 + SpeedStep * k, GraphBaselineY + 2);
        t.texts.draw(canvas, t.speeds[k]);
    }
    t.texts.draw(canvas, t.speedTitle);
}

void drawPanel(GraphCanvas& canvas, const AirflowPanel& panel, const GraphValues& values)
{
    const int64_t x0 = panel.left;
    const int64_t axis = x0 + AxisX;
    const std::array<int32_t, 4> setpoints{values[panel.setpointIds[0]], values[panel.setpointIds[1]],
                                           values[panel.setpointIds[2]], values[panel.setpointIds[3]]};
    const AirflowScale scale = AirflowScaleOf(setpoints);
    const int32_t request = values[panel.requestId];
    const AirflowTexts texts = placeTexts(canvas, panel, scale, values, request);

    canvas.setPen(GraphColour::Gray);
    canvas.setBrush(GraphColour::ButtonFace());
    canvas.setFontColour(GraphColour::Black);
    texts.texts.draw(canvas, texts.title);
    drawGrid(canvas, x0, scale, texts);

    // From no flow at speed 0 straight up to speed 1, then from speed to speed.
    canvas.setPen(GraphColour::Blue);
    canvas.setBrush(GraphColour::Blue);
    canvas.moveTo(axis, GraphBaselineY - 1);
    canvas.lineTo(axis + 2, GraphBaselineY - 1);
    canvas.lineTo(axis + 2, AirflowY(setpoints[0], scale));
    for (int64_t k = 0; k < 4; ++k)
        canvas.lineTo(axis + SpeedStep * (k + 1), AirflowY(setpoints[k], scale));
    for (int64_t k = 0; k < 4; ++k)
        canvas.fillSquare({axis + SpeedStep * (k + 1), AirflowY(setpoints[k], scale)});

    if (!values.measuredKnown)
        return;
    const int64_t y = AirflowY(request, scale);
    canvas.setFontColour(GraphColour::ButtonFace());
    canvas.line(axis - 2, y, axis + 5, y);
    texts.texts.draw(canvas, texts.request);
}

} // namespace

void DrawAirflowGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts)
{
    GraphCanvas canvas(painter);
    canvas.recordTextsInto(texts);
    canvas.startGraph();
    drawPanel(canvas, SupplyPanel, values);
    drawPanel(canvas, ExhaustPanel, values);
}
