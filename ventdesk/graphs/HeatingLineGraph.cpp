// The supply temperature aimed for against the outdoor temperature: the heating line
// through the three heating points, the cooling line through the three cooling points.
#include "GraphGeometry.h"
#include "Graphs.h"
#include "ParamIds.h"

#include <QPainter>

namespace {

// One point of page M10 with the item codes under which it is edited.
struct HeatingPoint {
    int outdoorId;
    int supplyId;
    const char* outdoorLabel;
    const char* supplyLabel;
};
// H3, H2, H1, C1, C2, C3: the order in which guides and labels are drawn.
constexpr HeatingPoint Points[] = {
    {ParamId::HeatHighOutdoor, ParamId::HeatHighSupply, "M10-06", "M10-07"},
    {ParamId::HeatMedOutdoor, ParamId::HeatMedSupply, "M10-04", "M10-05"},
    {ParamId::HeatLowOutdoor, ParamId::HeatLowSupply, "M10-02", "M10-03"},
    {ParamId::CoolLowOutdoor, ParamId::CoolLowSupply, "M10-11", "M10-12"},
    {ParamId::CoolMedOutdoor, ParamId::CoolMedSupply, "M10-13", "M10-14"},
    {ParamId::CoolHighOutdoor, ParamId::CoolHighSupply, "M10-15", "M10-16"},
};
enum { H3, H2, H1, C1, C2, C3 };

GraphPoint pointOf(const HeatingPoint& point, const GraphValues& values)
{
    return HeatPoint(values[point.outdoorId], values[point.supplyId]);
}

void drawAxes(GraphCanvas& canvas)
{
    canvas.textOut(20, 0, QStringLiteral("Tsupply"));
    const int64_t left = HeatOutdoorX(HeatOutdoorLowest);
    canvas.line(left, HeatSupplyY(HeatSupplyHighest), left, GraphBaselineY);
    for (int64_t t = HeatSupplyHighest; t >= 0; t -= 10) {
        const int64_t y = HeatSupplyY(t);
        canvas.line(left, y, left - 2, y);
        if (t % 50 == 0)
            canvas.lineTo(left - 3, y);
        if (t % 100 == 0) {
            canvas.lineTo(left - 4, y);
            canvas.textOut(10, y - 5, QStringLiteral("%1\u00B0C").arg(t / 10));
        }
    }
    canvas.textOut(580, GraphBaselineY + 5, QStringLiteral("Toutdoor"));
    canvas.line(left, GraphBaselineY, HeatOutdoorX(HeatOutdoorHighest), GraphBaselineY);
    for (int64_t t = HeatOutdoorLowest; t <= HeatOutdoorHighest; t += 10) {
        const int64_t x = HeatOutdoorX(t);
        canvas.line(x, GraphBaselineY, x, GraphBaselineY + 2);
        if (t % 50 == 0)
            canvas.lineTo(x, GraphBaselineY + 3);
        if (t % 100 == 0) {
            canvas.lineTo(x, GraphBaselineY + 4);
            canvas.textOut(x - 10, GraphBaselineY + 5, QStringLiteral("%1\u00B0C").arg(t / 10));
        }
    }
}

void drawGuidesAndLabels(GraphCanvas& canvas, const GraphValues& values)
{
    for (const HeatingPoint& point : Points) {
        const GraphPoint p = pointOf(point, values);
        canvas.line(p.x, p.y, 55, p.y);
        canvas.line(p.x, p.y, p.x, 415);
    }
    const int64_t limitY = HeatSupplyY(values[ParamId::MaxSupplyTemp]);
    canvas.setPen(GraphColour::Red);
    canvas.line(pointOf(Points[H1], values).x, limitY, 55, limitY);

    canvas.setFontColour(GraphColour::Gray);
    for (const HeatingPoint& point : Points)
        canvas.textOut(60, pointOf(point, values).y - 5, QLatin1String(point.supplyLabel));
    for (const HeatingPoint& point : Points)
        canvas.textOut(pointOf(point, values).x - 15, 400, QLatin1String(point.outdoorLabel));
    canvas.textOut(60, limitY - 5, QStringLiteral("M10-25"));
}

void drawLines(GraphCanvas& canvas, const GraphValues& values)
{
    canvas.setPen(GraphColour::Red);
    canvas.setBrush(GraphColour::Red);
    for (int point : {H3, H2, H1})
        canvas.fillSquare(pointOf(Points[point], values));
    const int64_t leftEnd = HeatingLineLeftEnd(values[Points[H2].outdoorId], values[Points[H2].supplyId],
                                               values[Points[H3].outdoorId], values[Points[H3].supplyId]);
    canvas.moveTo(HeatOutdoorX(HeatOutdoorLowest), HeatSupplyY(leftEnd));
    for (int point : {H3, H2, H1})
        canvas.lineTo(pointOf(Points[point], values).x, pointOf(Points[point], values).y);

    canvas.setPen(GraphColour::Blue);
    canvas.setBrush(GraphColour::Blue);
    for (int point : {C1, C2, C3})
        canvas.fillSquare(pointOf(Points[point], values));
    const GraphPoint c1 = pointOf(Points[C1], values);
    canvas.moveTo(c1.x, c1.y);
    for (int point : {C2, C3})
        canvas.lineTo(pointOf(Points[point], values).x, pointOf(Points[point], values).y);
    canvas.lineTo(HeatOutdoorX(HeatOutdoorHighest), pointOf(Points[C3], values).y);
}

// The outdoor temperature now and the supply temperature required now, in boxes red
// while the controller heats and blue while it cools.
void drawPresentState(GraphCanvas& canvas, const GraphValues& values)
{
    canvas.setPen(GraphColour::Gray);
    canvas.setBrush(GraphColour::Gray);
    if (values[ParamId::HeatingActive] != 0)
        canvas.setBrush(GraphColour::Red);
    if (values[ParamId::CoolingActive] != 0)
        canvas.setBrush(GraphColour::Blue);
    canvas.setFontColour(GraphColour::ButtonFace());
    const int32_t outdoor = values[ParamId::TempNtc1];
    const int32_t supply = values[ParamId::SupplyTempRequired];
    const int64_t x = HeatOutdoorX(outdoor);
    const int64_t y = HeatSupplyY(supply);
    canvas.line(x, 422, x, y - 5);
    canvas.textOut(x - 20, 400, QStringLiteral("M01.01"));
    canvas.textOut(x - 20, 422, TemperatureText(outdoor));
    canvas.line(10, y, x + 5, y);
    canvas.textOut(60, y - 5, QStringLiteral("M10.26"));
    canvas.textOut(10, y - 5, TemperatureText(supply));
}

} // namespace

void DrawHeatingLineGraph(QPainter& painter, const GraphValues& values)
{
    GraphCanvas canvas(painter);
    canvas.startGraph();
    canvas.setPen(GraphColour::Gray);
    drawAxes(canvas);
    drawGuidesAndLabels(canvas, values);
    drawLines(canvas, values);
    if (values.measuredKnown)
        drawPresentState(canvas, values);
}
