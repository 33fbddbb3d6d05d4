// The ventilation setpoints of the four speeds, supply and exhaust side by side.
#include "GraphGeometry.h"
#include "Graphs.h"
#include "ValueStore.h"

#include <QPainter>

namespace {

struct AirflowPanel {
    int64_t left;
    const char* title;
    int firstSetpointId; // speeds 1..4 in a row
    int requestId;       // the flow asked for now
};
constexpr AirflowPanel SupplyPanel{0, "Supply", 1, 271};
constexpr AirflowPanel ExhaustPanel{348, "Exhaust", 5, 272};

void drawGrid(GraphCanvas& canvas, int64_t x0, const AirflowScale& scale)
{
    canvas.line(x0 + 50, 20, x0 + 50, 420);
    for (int64_t i = 1; i <= 100; ++i) {
        const int64_t y = 420 - 4 * i;
        canvas.line(x0 + 50, y, x0 + 48, y);
        if (i % 10 == 0) {
            canvas.lineTo(x0 + 350, y);
            canvas.textOut(x0 + 5, y - 5, QStringLiteral("%1m3").arg(scale.perPixel * 4 * i));
        }
    }
    canvas.line(x0 + 50, 420, x0 + 350, 420);
    for (int64_t k = 0; k <= 4; ++k) {
        canvas.line(x0 + 50 + 75 * k, 420, x0 + 52 + 75 * k, 422);
        canvas.textOut(x0 + 47 + 75 * k, 424, QString::number(k));
    }
    canvas.textOut(x0 + 290, 426, QStringLiteral("Speed"));
}

void drawPanel(GraphCanvas& canvas, const AirflowPanel& panel)
{
    const int64_t x0 = panel.left;
    const std::array<int32_t, 4> setpoints{ParamValues[panel.firstSetpointId], ParamValues[panel.firstSetpointId + 1],
                                           ParamValues[panel.firstSetpointId + 2],
                                           ParamValues[panel.firstSetpointId + 3]};
    const AirflowScale scale = AirflowScaleOf(setpoints);

    canvas.pen = GraphColour::Gray;
    canvas.brush = GraphColour::ButtonFace();
    canvas.fontColour = GraphColour::Black;
    canvas.textOut(x0 + 70, 0, QLatin1String(panel.title));
    drawGrid(canvas, x0, scale);

    // From no flow at speed 0 straight up to speed 1, then from speed to speed.
    canvas.pen = GraphColour::Blue;
    canvas.brush = GraphColour::Blue;
    canvas.moveTo(x0 + 50, 419);
    canvas.lineTo(x0 + 52, 419);
    canvas.lineTo(x0 + 52, AirflowY(setpoints[0], scale));
    for (int64_t k = 0; k < 4; ++k)
        canvas.lineTo(x0 + 125 + 75 * k, AirflowY(setpoints[k], scale));
    for (int64_t k = 0; k < 4; ++k)
        canvas.fillSquare({x0 + 125 + 75 * k, AirflowY(setpoints[k], scale)});

    const int32_t request = ParamValues[panel.requestId];
    const int64_t y = AirflowY(request, scale);
    canvas.fontColour = GraphColour::ButtonFace();
    canvas.line(x0 + 48, y, x0 + 55, y);
    canvas.textOut(x0 + 5, y - 5, QStringLiteral("%1m3").arg(request));
}

} // namespace

void DrawAirflowGraph(QPainter& painter)
{
    GraphCanvas canvas(painter);
    canvas.startGraph();
    drawPanel(canvas, SupplyPanel);
    drawPanel(canvas, ExhaustPanel);
}
