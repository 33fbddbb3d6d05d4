// For each air side the filter pressure zones between the two reference flows, and
// the pressure and flow measured now.
#include "GraphGeometry.h"
#include "Graphs.h"
#include "ParamIds.h"

#include <QPainter>

namespace {

// The parameter ids of one air side, so that one drawing function serves both. The values are read
// afresh at each drawing.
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

QString pascals(int32_t pressure) { return QStringLiteral("%1 Pa").arg(pressure); }
QString flowText(int32_t flow) { return QStringLiteral("%1 m3/h").arg(flow); }

// A panel's values and where they stand.
struct PanelLevels {
    int32_t flow1, pressure1, flow2, pressure2, pressureNow, flowNow, pressureMax;
    int divisor;
    int64_t y1, y2, ym, ya, xa;
};

PanelLevels levelsOf(const FilterPanel& panel, const GraphValues& values)
{
    PanelLevels l{};
    l.flow1 = values[panel.flow1Id];
    l.pressure1 = values[panel.pressure1Id];
    l.flow2 = values[panel.flow2Id];
    l.pressure2 = values[panel.pressure2Id];
    // Unknown, the pressure now takes no part in the scale.
    l.pressureNow = values.measuredKnown ? values[panel.pressureNowId] : 0;
    l.flowNow = values[panel.flowNowId];
    l.pressureMax = values[ParamId::MaxFilterPressure];
    l.divisor = FilterDivisor(l.pressure1, l.pressure2, l.pressureNow, l.pressureMax);
    l.y1 = FilterPressureY(l.pressure1, l.divisor);
    l.y2 = FilterPressureY(l.pressure2, l.divisor);
    l.ym = FilterPressureY(l.pressureMax, l.divisor);
    l.ya = FilterPressureY(l.pressureNow, l.divisor);
    l.xa = FilterFlowX(l.flowNow, l.flow1, l.flow2);
    return l;
}

// The texts of a panel: the fixed ones, then the pressures, which move up or down off them,
// and the flow now, which moves sideways.
struct PanelTexts {
    size_t title, flowTitle, flow1, flow2, pressure1, pressure2, pressureMax, pressureNow, flowNow;
};

PanelTexts addTexts(GraphTexts& texts, const GraphCanvas& canvas, const FilterPanel& panel, const GraphValues& values)
{
    const int64_t x0 = panel.left;
    const PanelLevels l = levelsOf(panel, values);
    const QPoint upDown(0, 1);
    PanelTexts t{};
    t.title = texts.add(canvas, x0, 10, QStringLiteral("Pressure filter"));
    t.flowTitle = texts.add(canvas, x0 + 250, 406, QStringLiteral("Flow")); // clear of the flow beside it
    t.flow1 = texts.add(canvas, x0 + 85, 410, flowText(l.flow1));
    t.flow2 = texts.add(canvas, x0 + 285, 410, flowText(l.flow2));
    if (values.measuredKnown) {
        t.pressureNow = texts.add(canvas, x0 + 60, l.ya - 7, pascals(l.pressureNow), upDown, LabelReach);
        t.flowNow = texts.add(canvas, x0 + l.xa - 10, 410, flowText(l.flowNow), QPoint(1, 0), LabelReach);
    }
    t.pressureMax = texts.add(canvas, x0 + 20, l.ym - 7, pascals(l.pressureMax), upDown, LabelReach);
    t.pressure1 = texts.add(canvas, x0 + 20, l.y1 - 7, pascals(l.pressure1), upDown, LabelReach);
    t.pressure2 = texts.add(canvas, x0 + 20, l.y2 - 7, pascals(l.pressure2), upDown, LabelReach);
    return t;
}

void drawPanel(GraphCanvas& canvas, const FilterPanel& panel, const GraphValues& values, const GraphTexts& texts,
               const PanelTexts& t)
{
    const int64_t x0 = panel.left;
    const PanelLevels l = levelsOf(panel, values);
    const int32_t hysteresis = values[ParamId::FilterHysteresis]; // percent, both sides
    const int64_t y1 = l.y1;
    const int64_t y2 = l.y2;
    const int64_t h1 = FilterHysteresisY(l.pressure1, hysteresis, l.divisor);
    const int64_t h2 = FilterHysteresisY(l.pressure2, hysteresis, l.divisor);

    canvas.setPen(GraphColour::Gray);
    canvas.setBrush(GraphColour::ButtonFace());
    canvas.setFontColour(GraphColour::Black);
    texts.draw(canvas, t.title);
    texts.draw(canvas, t.flowTitle);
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
    texts.draw(canvas, t.pressure1);
    texts.draw(canvas, t.pressure2);
    canvas.line(x0 + 100, 405, x0 + 100, 410);
    canvas.line(x0 + 300, 405, x0 + 300, 410);
    texts.draw(canvas, t.flow1);
    texts.draw(canvas, t.flow2);

    const int64_t ym = l.ym;
    canvas.setPen(GraphColour::Red);
    canvas.setFontColour(GraphColour::Red);
    canvas.line(x0 + 7, ym, x0 + 95, ym);
    canvas.line(x0 + 7, ym - 1, x0 + 95, ym - 1);
    texts.draw(canvas, t.pressureMax);

    if (!values.measuredKnown)
        return;
    const int64_t ya = l.ya;
    const int64_t xa = l.xa;
    const bool flagged = values[panel.flagId] != 0;
    canvas.setPen(GraphColour::Blue);
    canvas.setFontColour(flagged ? GraphColour::ButtonFace() : GraphColour::Black);
    canvas.setBrush(flagged ? GraphColour::Red : GraphColour::Lime);
    canvas.line(x0 + 5, ya, x0 + xa + 5, ya);
    texts.draw(canvas, t.pressureNow);

    canvas.setFontColour(GraphColour::ButtonFace());
    canvas.setBrush(GraphColour::Blue);
    canvas.line(x0 + xa, 410, x0 + xa, ya - 5);
    texts.draw(canvas, t.flowNow);
}

} // namespace

void DrawFilterGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts)
{
    GraphCanvas canvas(painter);
    canvas.recordTextsInto(texts);
    canvas.startGraph();
    GraphTexts placed;
    canvas.setFontPoints(12);
    const size_t supplyTitle = placed.add(canvas, 150, 0, QStringLiteral("Supply"));
    const size_t exhaustTitle = placed.add(canvas, 500, 0, QStringLiteral("Exhaust"));
    canvas.setFontPoints(8);
    const PanelTexts supply = addTexts(placed, canvas, SupplyPanel, values);
    const PanelTexts exhaust = addTexts(placed, canvas, ExhaustPanel, values);
    placed.place(QRect(0, 0, GraphWidth, GraphHeight));
    canvas.setFontPoints(12);
    placed.draw(canvas, supplyTitle);
    placed.draw(canvas, exhaustTitle);
    canvas.setFontPoints(8);
    drawPanel(canvas, SupplyPanel, values, placed, supply);
    drawPanel(canvas, ExhaustPanel, values, placed, exhaust);
}
