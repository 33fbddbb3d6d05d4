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

void drawGrid(GraphCanvas& canvas, int64_t x0, const AirflowScale& scale)
{
    // A tick every 4 pixels up to the top of the axis, a grid line and a text every tenth.
    canvas.line(x0 + 50, AirflowY(scale.full, scale), x0 + 50, GraphBaselineY);
    for (int64_t i = 1; i <= 100; ++i) {
        const int64_t y = AirflowY(4 * i * scale.perPixel, scale);
        canvas.line(x0 + 50, y, x0 + 48, y);
        if (i % 10 == 0) {
            canvas.lineTo(x0 + 350, y);
            canvas.textOut(x0 + 5, y - 5, QStringLiteral("%1m3").arg(scale.perPixel * 4 * i));
        }
    }
    canvas.line(x0 + 50, GraphBaselineY, x0 + 350, GraphBaselineY);
    for (int64_t k = 0; k <= 4; ++k) {
        canvas.line(x0 + 50 + 75 * k, GraphBaselineY, x0 + 52 + 75 * k, GraphBaselineY + 2);
        canvas.textOut(x0 + 47 + 75 * k, GraphBaselineY + 4, QString::number(k));
    }
    canvas.textOut(x0 + 290, 426, QStringLiteral("Speed"));
}

void drawPanel(GraphCanvas& canvas, const AirflowPanel& panel, const GraphValues& values)
{
    const int64_t x0 = panel.left;
    const std::array<int32_t, 4> setpoints{values[panel.setpointIds[0]], values[panel.setpointIds[1]],
                                           values[panel.setpointIds[2]], values[panel.setpointIds[3]]};
    const AirflowScale scale = AirflowScaleOf(setpoints);

    canvas.setPen(GraphColour::Gray);
    canvas.setBrush(GraphColour::ButtonFace());
    canvas.setFontColour(GraphColour::Black);
    canvas.textOut(x0 + 70, 0, QLatin1String(panel.title));
    drawGrid(canvas, x0, scale);

    // From no flow at speed 0 straight up to speed 1, then from speed to speed.
    canvas.setPen(GraphColour::Blue);
    canvas.setBrush(GraphColour::Blue);
    canvas.moveTo(x0 + 50, GraphBaselineY - 1);
    canvas.lineTo(x0 + 52, GraphBaselineY - 1);
    canvas.lineTo(x0 + 52, AirflowY(setpoints[0], scale));
    for (int64_t k = 0; k < 4; ++k)
        canvas.lineTo(x0 + 125 + 75 * k, AirflowY(setpoints[k], scale));
    for (int64_t k = 0; k < 4; ++k)
        canvas.fillSquare({x0 + 125 + 75 * k, AirflowY(setpoints[k], scale)});

    if (!values.measuredKnown)
        return;
    const int32_t request = values[panel.requestId];
    const int64_t y = AirflowY(request, scale);
    canvas.setFontColour(GraphColour::ButtonFace());
    canvas.line(x0 + 48, y, x0 + 55, y);
    canvas.textOut(x0 + 5, y - 5, QStringLiteral("%1m3").arg(request));
}

} // namespace

void DrawAirflowGraph(QPainter& painter, const GraphValues& values)
{
    GraphCanvas canvas(painter);
    canvas.startGraph();
    drawPanel(canvas, SupplyPanel, values);
    drawPanel(canvas, ExhaustPanel, values);
}
