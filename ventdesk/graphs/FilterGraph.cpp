// For each air side the filter pressure zones between the two reference flows, and
// the pressure and flow measured now.
#include "GraphGeometry.h"
#include "Graphs.h"
#include "ParamIds.h"

#include <QPainter>

namespace {

struct FilterPanel {
    int64_t left;
    int flow1Id; // the first reference flow and the largest pressure at it
    int pressure1Id;
    int flow2Id; // the second reference flow and its pressure
    int pressure2Id;
    int pressureNowId;
    int flowNowId;
    int flagId; // set by the controller when the filter needs changing
};
constexpr FilterPanel SupplyPanel{0,
                                  ParamId::SupplyFilterFlow1,
                                  ParamId::SupplyFilterPressure1,
                                  ParamId::SupplyFilterFlow2,
                                  ParamId::SupplyFilterPressure2,
                                  ParamId::SupplyFilterPressure,
                                  ParamId::ActualSupplyAir,
                                  ParamId::SupplyFilterAlarm};
constexpr FilterPanel ExhaustPanel{350,
                                   ParamId::ExhaustFilterFlow1,
                                   ParamId::ExhaustFilterPressure1,
                                   ParamId::ExhaustFilterFlow2,
                                   ParamId::ExhaustFilterPressure2,
                                   ParamId::ExhaustFilterPressure,
                                   ParamId::ActualExhaustAir,
                                   ParamId::ExhaustFilterAlarm};

QString pascals(int32_t pressure) { return QStringLiteral("%1Pa").arg(pressure); }
QString flowText(int32_t flow) { return QStringLiteral("%1m3").arg(flow); }

void drawPanel(GraphCanvas& canvas, const FilterPanel& panel, const GraphValues& values)
{
    const int64_t x0 = panel.left;
    const int32_t flow1 = values[panel.flow1Id];
    const int32_t pressure1 = values[panel.pressure1Id];
    const int32_t flow2 = values[panel.flow2Id];
    const int32_t pressure2 = values[panel.pressure2Id];
    // Unknown, the pressure now takes no part in the scale.
    const int32_t pressureNow = values.measuredKnown ? values[panel.pressureNowId] : 0;
    const int32_t hysteresis = values[ParamId::FilterHysteresis]; // percent, both sides
    const int32_t pressureMax = values[ParamId::MaxFilterPressure];

    const int divisor = FilterDivisor(pressure1, pressure2, pressureNow, pressureMax);
    const int64_t y1 = FilterPressureY(pressure1, divisor);
    const int64_t y2 = FilterPressureY(pressure2, divisor);
    const int64_t h1 = FilterHysteresisY(pressure1, hysteresis, divisor);
    const int64_t h2 = FilterHysteresisY(pressure2, hysteresis, divisor);

    canvas.setPen(GraphColour::Gray);
    canvas.setBrush(GraphColour::ButtonFace());
    canvas.setFontColour(GraphColour::Black);
    canvas.textOut(x0, 10, QStringLiteral("Pressure filter"));
    canvas.textOut(x0 + 260, 406, QStringLiteral("Flow"));
    canvas.line(x0 + 10, 20, x0 + 10, 410);
    canvas.line(x0 + 5, 405, x0 + 310, 405);

    canvas.setPen(GraphColour::Black);
    canvas.setBrush(GraphColour::Lime);
    canvas.polygon({{x0 + 100, 400}, {x0 + 100, h1}, {x0 + 300, h2}, {x0 + 300, 400}});
    canvas.setBrush(GraphColour::Orange);
    canvas.polygon({{x0 + 100, h1}, {x0 + 100, y1}, {x0 + 300, y2}, {x0 + 300, h2}});
    canvas.setBrush(GraphColour::Red);
    canvas.polygon({{x0 + 100, y1}, {x0 + 100, 50}, {x0 + 300, 50}, {x0 + 300, y2}});

    canvas.setBrush(GraphColour::ButtonFace());
    canvas.line(x0 + 7, y1, x0 + 95, y1);
    canvas.line(x0 + 7, y2, x0 + 295, y2);
    canvas.textOut(x0 + 20, y1 - 7, pascals(pressure1));
    canvas.textOut(x0 + 20, y2 - 7, pascals(pressure2));
    canvas.line(x0 + 100, 405, x0 + 100, 410);
    canvas.line(x0 + 300, 405, x0 + 300, 410);
    canvas.textOut(x0 + 85, 410, flowText(flow1));
    canvas.textOut(x0 + 285, 410, flowText(flow2));

    const int64_t ym = FilterPressureY(pressureMax, divisor);
    canvas.setPen(GraphColour::Red);
    canvas.setFontColour(GraphColour::Red);
    canvas.line(x0 + 7, ym, x0 + 95, ym);
    canvas.line(x0 + 7, ym - 1, x0 + 95, ym - 1);
    canvas.textOut(x0 + 20, ym - 7, pascals(pressureMax));

    if (!values.measuredKnown)
        return;
    const int64_t ya = FilterPressureY(pressureNow, divisor);
    const int64_t xa = FilterFlowX(values[panel.flowNowId], flow1, flow2);
    const bool flagged = values[panel.flagId] != 0;
    canvas.setPen(GraphColour::Blue);
    canvas.setFontColour(flagged ? GraphColour::ButtonFace() : GraphColour::Black);
    canvas.setBrush(flagged ? GraphColour::Red : GraphColour::Lime);
    canvas.line(x0 + 5, ya, x0 + xa + 5, ya);
    canvas.textOut(x0 + 60, ya - 7, pascals(pressureNow));

    canvas.setFontColour(GraphColour::ButtonFace());
    canvas.setBrush(GraphColour::Blue);
    canvas.line(x0 + xa, 410, x0 + xa, ya - 5);
    canvas.textOut(x0 + xa - 10, 410, flowText(values[panel.flowNowId]));
}

} // namespace

void DrawFilterGraph(QPainter& painter, const GraphValues& values)
{
    GraphCanvas canvas(painter);
    canvas.startGraph();
    canvas.setFontPoints(12);
    canvas.textOut(150, 0, QStringLiteral("Supply"));
    canvas.textOut(500, 0, QStringLiteral("Exhaust"));
    canvas.setFontPoints(8);
    drawPanel(canvas, SupplyPanel, values);
    drawPanel(canvas, ExhaustPanel, values);
}
