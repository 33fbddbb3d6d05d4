// The supply temperature aimed for against the outdoor temperature: the heating line
// through the three heating points, the cooling line through the three cooling points.
#include "GraphGeometry.h"
#include "Graphs.h"
#include "ParamIds.h"

#include <QPainter>

namespace {

// One point of page M10 with the item codes under which it is edited.
struct HeatingPoint {
    // Both ids index GraphValues; the labels are only written beside the guides and take no part
    // in finding a value.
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
// Indexes into Points, so the two must keep the same order: H3 is 0 and C3 is 5. A row moved in
// one alone would send the red or blue line through the wrong points.
enum { H3, H2, H1, C1, C2, C3 };

// Turns a point's two stored temperatures into a place in the picture. Labels, guides and curves
// all go through it, so they agree on where a point stands.
GraphPoint pointOf(const HeatingPoint& point, const GraphValues& values)
{
    return HeatPoint(values[point.outdoorId], values[point.supplyId]);
}

// Every text of the graph: the axes' keep their places; the present state's, then the
// points' labels, move off those placed before them, along their guide lines.
struct HeatTexts {
    // Owns the texts; the numbers below are what its add returned, and they are handed back to
    // draw.
    GraphTexts texts;
    std::vector<size_t> axis;        // the titles and the axes' degrees
    size_t supplyLabels[6] = {};     // of Points
    size_t limitLabel = 0;           // M10-25
    size_t outdoorLabels[6] = {};
    size_t presentOutdoor = 0, presentOutdoorValue = 0, presentSupply = 0, presentSupplyValue = 0;
};

// Adds every text first and lets them be moved apart in one go; nothing is painted here. The
// drawing functions later pick the texts by the numbers kept in the result, so each can be drawn
// with the colours of its own part.
HeatTexts placeTexts(const GraphCanvas& canvas, const GraphValues& values)
{
    HeatTexts t;
    t.axis.push_back(t.texts.add(canvas, 20, 0, QStringLiteral("Tsupply")));
    // Temperatures are in tenths of a degree: a step of 100 is 10 °C, and 400 is written as
    // "40°C". drawAxes takes these texts in the order they are added here, so title, supply
    // degrees, title, outdoor degrees must stay in that order.
    for (int64_t supply = HeatSupplyHighest; supply >= 0; supply -= 100)
        t.axis.push_back(t.texts.add(canvas, 10, HeatSupplyY(supply) - 5, QStringLiteral("%1\u00B0C").arg(supply / 10)));
    t.axis.push_back(t.texts.add(canvas, 580, GraphBaselineY + 5, QStringLiteral("Toutdoor")));
    for (int64_t outdoor = HeatOutdoorLowest; outdoor <= HeatOutdoorHighest; outdoor += 100)
        t.axis.push_back(t.texts.add(canvas, HeatOutdoorX(outdoor) - 10, GraphBaselineY + 5, QStringLiteral("%1\u00B0C").arg(outdoor / 10)));
    const QPoint upDown(0, 1);
    const QPoint sideways(1, 0);
    // Without measured values the four present numbers stay 0 and name no text of their own. They
    // may be drawn only under this same condition, as DrawHeatingLineGraph does.
    if (values.measuredKnown) {
        const int32_t outdoor = values[ParamId::TempNtc1];
        const int32_t supply = values[ParamId::SupplyTempRequired];
        const int64_t x = HeatOutdoorX(outdoor);
        const int64_t y = HeatSupplyY(supply);
        t.presentOutdoorValue = t.texts.add(canvas, x - 20, 422, TemperatureText(outdoor), sideways, LabelReach);
        t.presentOutdoor = t.texts.add(canvas, x - 20, 400, QStringLiteral("M01.01"), upDown, LabelReach);
        t.presentSupplyValue = t.texts.add(canvas, 10, y - 5, TemperatureText(supply), upDown, LabelReach);
        t.presentSupply = t.texts.add(canvas, 60, y - 5, QStringLiteral("M10.26"), upDown, LabelReach);
    }
    // Labels start at x 60, just inside the guides' left end at 55; the outdoor ones below start
    // at y 400, above the guides' lower end at 415.
    for (size_t i = 0; i < std::size(Points); ++i)
        t.supplyLabels[i] = t.texts.add(canvas, 60, pointOf(Points[i], values).y - 5, QLatin1String(Points[i].supplyLabel), upDown, LabelReach);
    t.limitLabel = t.texts.add(canvas, 60, HeatSupplyY(values[ParamId::MaxSupplyTemp]) - 5, QStringLiteral("M10-25"), upDown, LabelReach);
    for (size_t i = 0; i < std::size(Points); ++i)
        t.outdoorLabels[i] = t.texts.add(canvas, pointOf(Points[i], values).x - 15, 400, QLatin1String(Points[i].outdoorLabel), upDown, LabelReach);
    // Comes after the last add, so that every text is there when they are moved clear of each
    // other.
    t.texts.place(QRect(0, 0, GraphWidth, GraphHeight));
    return t;
}

// Draws both axes with their ticks and takes the axis texts one after another. The count stays in
// step with placeTexts only while the highest supply and the lowest outdoor temperature are
// multiples of 100: starting from 550, the text "55°C" would end up being used at the 500 tick.
void drawAxes(GraphCanvas& canvas, const HeatTexts& texts)
{
    size_t axisText = 0;
    texts.texts.draw(canvas, texts.axis[axisText++]);
    const int64_t left = HeatOutdoorX(HeatOutdoorLowest);
    canvas.line(left, HeatSupplyY(HeatSupplyHighest), left, GraphBaselineY);
    // One tick a degree. Each lineTo lengthens the tick just drawn: at 110 it is 2 pixels long, at
    // 150 it grows to 3, and at 200 to 4 with a text beside it.
    for (int64_t t = HeatSupplyHighest; t >= 0; t -= 10) {
        const int64_t y = HeatSupplyY(t);
        canvas.line(left, y, left - 2, y);
        if (t % 50 == 0)
            canvas.lineTo(left - 3, y);
        if (t % 100 == 0) {
            canvas.lineTo(left - 4, y);
            texts.texts.draw(canvas, texts.axis[axisText++]);
        }
    }
    texts.texts.draw(canvas, texts.axis[axisText++]);
    canvas.line(left, GraphBaselineY, HeatOutdoorX(HeatOutdoorHighest), GraphBaselineY);
    for (int64_t t = HeatOutdoorLowest; t <= HeatOutdoorHighest; t += 10) {
        const int64_t x = HeatOutdoorX(t);
        canvas.line(x, GraphBaselineY, x, GraphBaselineY + 2);
        if (t % 50 == 0)
            canvas.lineTo(x, GraphBaselineY + 3);
        if (t % 100 == 0) {
            canvas.lineTo(x, GraphBaselineY + 4);
            texts.texts.draw(canvas, texts.axis[axisText++]);
        }
    }
}

// Draws with the gray pen that DrawHeatingLineGraph set before the axes. Guides run from each
// point left to the supply axis and down to the outdoor axis; the labels come after all of them,
// so that no guide crosses a label already drawn.
void drawGuidesAndLabels(GraphCanvas& canvas, const GraphValues& values, const HeatTexts& texts)
{
    for (const HeatingPoint& point : Points) {
        const GraphPoint p = pointOf(point, values);
        canvas.line(p.x, p.y, 55, p.y);
        canvas.line(p.x, p.y, p.x, 415);
    }
    const int64_t limitY = HeatSupplyY(values[ParamId::MaxSupplyTemp]);
    canvas.setPen(GraphColour::Red);
    // The supply limit reaches from the left only as far as H1, the last point of the heating
    // line; the cooling side gets no limit line.
    canvas.line(pointOf(Points[H1], values).x, limitY, 55, limitY);

    canvas.setFontColour(GraphColour::Gray);
    for (const size_t label : texts.supplyLabels)
        texts.texts.draw(canvas, label);
    for (const size_t label : texts.outdoorLabels)
        texts.texts.draw(canvas, label);
    texts.texts.draw(canvas, texts.limitLabel);
}

// Draws the heating line in red, then the cooling line in blue, each over squares at its three
// points. This comes after the guides, so the curves lie on top of them.
void drawLines(GraphCanvas& canvas, const GraphValues& values)
{
    canvas.setPen(GraphColour::Red);
    canvas.setBrush(GraphColour::Red);
    for (int point : {H3, H2, H1})
        canvas.fillSquare(pointOf(Points[point], values));
    // The supply temperature at the left edge of the graph, worked out from H2 and H3, so that the
    // heating line begins at the axis and not at H3.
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
    // Beyond C3 the cooling line runs level to the right edge, at C3's supply temperature.
    canvas.lineTo(HeatOutdoorX(HeatOutdoorHighest), pointOf(Points[C3], values).y);
}

// The outdoor temperature now and the supply temperature required now, in boxes red
// while the controller heats and blue while it cools.
void drawPresentState(GraphCanvas& canvas, const GraphValues& values, const HeatTexts& texts)
{
    canvas.setPen(GraphColour::Gray);
    canvas.setBrush(GraphColour::Gray);
    // With neither flag set the boxes stay gray. Cooling is tested last, so blue wins should both
    // be set.
    if (values[ParamId::HeatingActive] != 0)
        canvas.setBrush(GraphColour::Red);
    if (values[ParamId::CoolingActive] != 0)
        canvas.setBrush(GraphColour::Blue);
    canvas.setFontColour(GraphColour::ButtonFace());
    const int32_t outdoor = values[ParamId::TempNtc1];
    const int32_t supply = values[ParamId::SupplyTempRequired];
    const int64_t x = HeatOutdoorX(outdoor);
    const int64_t y = HeatSupplyY(supply);
    // The two lines cross at the present state, each running 5 pixels past it. Each is drawn
    // before its own texts, which therefore cover it.
    canvas.line(x, 422, x, y - 5);
    texts.texts.draw(canvas, texts.presentOutdoor);
    texts.texts.draw(canvas, texts.presentOutdoorValue);
    canvas.line(10, y, x + 5, y);
    texts.texts.draw(canvas, texts.presentSupply);
    texts.texts.draw(canvas, texts.presentSupplyValue);
}

} // namespace

// The order matters: texts are placed before anything is drawn, because the axes, labels and
// present state all need their final places. The present state comes last and so lies over the
// curves; with stale process values it is left out, while the settings' part of the graph is drawn
// as usual.
void DrawHeatingLineGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts)
{
    GraphCanvas canvas(painter);
    canvas.recordTextsInto(texts);
    canvas.startGraph();
    const HeatTexts placed = placeTexts(canvas, values);
    canvas.setPen(GraphColour::Gray);
    drawAxes(canvas, placed);
    drawGuidesAndLabels(canvas, values, placed);
    drawLines(canvas, values);
    if (values.measuredKnown)
        drawPresentState(canvas, values, placed);
}
