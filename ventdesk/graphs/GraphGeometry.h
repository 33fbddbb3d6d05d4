#pragma once
#include "GraphCanvas.h"
#include "GraphValueView.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// Where the graphs put things: plain functions of the values, apart from the painting.
// Positions are worked out in 64 bits so that no value of the store can overflow them;
// for the values a controller sends they equal the 32-bit results.

// A text of a graph: the box it would stand in, and how it may move to keep clear of the
// texts placed before it.
struct GraphLabel {
    QRect box;
    QPoint step;   // one step it may move by, either way; (0, 0): it stays where it is
    int reach = 0; // how many steps at most
};
// Where each label stands, in the order given (the first keep their places): at its place
// when that covers no label before it, else the nearest step that covers none and lies
// inside `area` (on a tie, the step forward); at its place when none does. A label that
// may move and stands partly outside `area` is moved inside first.
std::vector<QRect> PlaceLabels(const std::vector<GraphLabel>& labels, const QRect& area);
// How far a label may move: across the whole picture.
constexpr int LabelReach = 440;

// The texts of a graph placed together: added in order of priority with the canvas's
// font of the moment, placed once, then each drawn where it was put.
class GraphTexts {
public:
    // Its index, for draw(); `step` and `reach` as GraphLabel has them.
    size_t add(const GraphCanvas& canvas, int64_t x, int64_t y, const QString& text, QPoint step = {}, int reach = 0);
    size_t add(const QRect& box, const QString& text, QPoint step = {}, int reach = 0);
    void place(const QRect& area) { m_boxes = PlaceLabels(m_labels, area); }
    const QRect& box(size_t index) const { return m_boxes[index]; }
    void draw(GraphCanvas& canvas, size_t index) const;

private:
    std::vector<GraphLabel> m_labels;
    std::vector<QString> m_texts;
    std::vector<QRect> m_boxes;
};

// The level axis of the airflow and heating line graphs: no flow, 0.0 degrees supply.
constexpr int64_t GraphBaselineY = 420;

// Airflow graph: the flow at the top of the axis (F, a multiple of 2000, at least 2000
// and at least every setpoint) and the m3/h per pixel (S = F / 400).
struct AirflowScale {
    int64_t full;
    int64_t perPixel;
};
AirflowScale AirflowScaleOf(const std::array<int32_t, 4>& setpoints);
int64_t AirflowY(int64_t flow, const AirflowScale& scale);

// Heating line graph: a point (outdoor, supply), both in tenths of a degree.
GraphPoint HeatPoint(int64_t outdoor, int64_t supply);
int64_t HeatOutdoorX(int64_t outdoor);
int64_t HeatSupplyY(int64_t supply);
// The axes' ends: -20.0 to 40.0 degrees outdoor, 0.0 to 80.0 degrees supply.
constexpr int64_t HeatOutdoorLowest = -200;
constexpr int64_t HeatOutdoorHighest = 400;
constexpr int64_t HeatSupplyHighest = 800;
// The supply temperature at which the heating line leaves the left edge (-20.0 degrees
// outdoor): the line through H2 and H3 extended, raised to H2's supply temperature and
// lowered to 80.0 degrees. Level with H2 when both have the same outdoor temperature.
int64_t HeatingLineLeftEnd(int64_t outdoor2, int64_t supply2, int64_t outdoor3, int64_t supply3);
// "21.5°C", "-0.5°C".
QString TemperatureText(int64_t tenths);

// Time clock graphs.
constexpr int MinutesPerDay = 1440;
constexpr int MinutesPerWeek = 7 * MinutesPerDay;
// The speed code (0..4 speed, 5 second setpoint) that the six select clocks put in force
// at minute `minuteOfWeek` (0..10079, 0 = Monday 0:00): the one of the latest switching
// before or at it, over the week round, from the clocks in `values`; allocates nothing.
int ClockSpeedAt(const GraphValues& values, int minuteOfWeek);
int64_t ClockRowBaseline(int64_t day); // day 0 = Monday
int64_t ClockMinuteX(int64_t minute);
// Where a time's text starts: 10 pixels left of the minute's column.
int64_t ClockTimeTextX(int64_t minute);
// "8:05".
QString ClockTimeText(int64_t minutes);

// Filter graph: Pa per pixel (1, or 2 once any of the four pressures reaches 340).
int FilterDivisor(int32_t pressure1, int32_t pressure2, int32_t pressureNow, int32_t pressureMax);
int64_t FilterPressureY(int64_t pressure, int divisor);
// The pressure line lowered by the hysteresis (percent).
int64_t FilterHysteresisY(int64_t pressure, int64_t hysteresis, int divisor);
// Where the flow now stands between the reference flows f1 (at 100) and f2 (at 300),
// kept within 50..320; 200 when f2 is not above f1.
int64_t FilterFlowX(int64_t flowNow, int64_t flow1, int64_t flow2);
