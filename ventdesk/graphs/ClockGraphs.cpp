// The week program of the six select clocks: one row a weekday, the time of day across.
#include "GraphGeometry.h"
#include "Graphs.h"
#include "ParamIds.h"

#include <QPainter>

namespace {

// How a bar shows the speed code in force: its colour and its height in steps of 10 pixels.
struct BarStyle {
    QColor colour;
    int64_t level;
};
using BarStyleOf = BarStyle (*)(int speedCode);

BarStyle speedBar(int speedCode)
{
    switch (speedCode) {
    case 1: return {GraphColour::Blue, 1};
    case 2: return {QColor(64, 0, 255), 2};
    case 3: return {QColor(160, 0, 255), 3};
    case 4:
    case 5: return {QColor(240, 0, 208), 4}; // the second setpoint shows as speed 4
    default: return {GraphColour::Navy, 0};
    }
}

BarStyle setpointBar(int speedCode)
{
    return speedCode == 5 ? BarStyle{QColor(240, 0, 128), 2} : BarStyle{GraphColour::Navy, 1};
}

// The texts of the scales in drawing order, and the present time's last: it moves sideways
// off the others (the hours below the last row, the next row's levels).
struct ClockTexts {
    GraphTexts texts;
    std::vector<size_t> scales;
    size_t presentTime = 0;
};

ClockTexts placeTexts(const GraphCanvas& canvas, const QString& levelTitle, int levels, const GraphValues& values)
{
    ClockTexts t;
    static const char* const DayNames[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    t.scales.push_back(t.texts.add(canvas, 5, 5, QStringLiteral("Weekdays")));
    for (int64_t day = 0; day < 7; ++day)
        t.scales.push_back(t.texts.add(canvas, 0, ClockRowBaseline(day) - 30, QLatin1String(DayNames[day])));
    for (int64_t day = 0; day < 7; ++day)
        for (int64_t level = 1; level <= levels; ++level)
            t.scales.push_back(t.texts.add(canvas, 513 + 8 * ((level + 1) % 2), ClockRowBaseline(day) - 10 * level - 7,
                                           QString::number(level)));
    // The levels' title moves up off Monday's levels; it is drawn second, as before.
    t.scales.insert(t.scales.begin() + 1, t.texts.add(canvas, 490, 5, levelTitle, QPoint(0, 1), LabelReach));
    for (int64_t minute = 0; minute <= MinutesPerDay; minute += 240)
        t.scales.push_back(t.texts.add(canvas, ClockTimeTextX(minute), 425, QStringLiteral("%1:00").arg(minute / 60)));
    if (values.measuredKnown) {
        const int64_t time = values[ParamId::RealTime];
        t.presentTime = t.texts.add(canvas, ClockTimeTextX(time), ClockRowBaseline(values[ParamId::DayOfWeek]) + 6,
                                    ClockTimeText(time), QPoint(1, 0), LabelReach);
    }
    t.texts.place(QRect(0, 0, GraphWidth, GraphHeight));
    return t;
}

void drawScales(GraphCanvas& canvas, int levels, const ClockTexts& texts)
{
    size_t text = 0;
    texts.texts.draw(canvas, texts.scales[text++]);
    texts.texts.draw(canvas, texts.scales[text++]);
    for (int64_t day = 0; day < 7; ++day)
        texts.texts.draw(canvas, texts.scales[text++]);

    canvas.setPen(GraphColour::Gray);
    for (int64_t day = 0; day < 7; ++day) {
        const int64_t baseline = ClockRowBaseline(day);
        for (int64_t level = 1; level <= levels; ++level) {
            canvas.line(511, baseline - 10 * level, 512, baseline - 10 * level);
            texts.texts.draw(canvas, texts.scales[text++]);
        }
    }
    for (int64_t day = 0; day < 7; ++day) {
        const int64_t baseline = ClockRowBaseline(day);
        for (int64_t minute = 0; minute <= MinutesPerDay; minute += 60) {
            const int64_t x = ClockMinuteX(minute);
            canvas.line(x, baseline, x, baseline + 2);
            if (minute % 240 == 0)
                canvas.lineTo(x, baseline + 4);
        }
    }
    for (int64_t minute = 0; minute <= MinutesPerDay; minute += 240)
        texts.texts.draw(canvas, texts.scales[text++]);
}

bool operator==(const BarStyle& a, const BarStyle& b) { return a.colour == b.colour && a.level == b.level; }

// Bars of columns first..last - 1 alike, all at once: the same pixels as column by column.
void drawBarRun(GraphCanvas& canvas, int64_t baseline, int64_t first, int64_t last, const BarStyle& bar)
{
    canvas.fillRect(first, baseline - 10 * bar.level, last, baseline + 1, bar.colour);
}

// Every minute of the week as a bar in its pixel column, three minutes a column in
// minute order. A column whose three minutes are alike joins its neighbours of the same
// bar, and a minute like the one before it in its column adds nothing, so both are left
// out of the painting (not out of the evaluation).
void drawBars(GraphCanvas& canvas, BarStyleOf styleOf, const GraphValues& values)
{
    for (int day = 0; day < 7; ++day) {
        const int64_t baseline = ClockRowBaseline(day);
        int64_t runStart = -1;
        BarStyle runBar{};
        for (int minute = 0; minute < MinutesPerDay; minute += 3) {
            const int64_t x = ClockMinuteX(minute);
            const BarStyle bars[3] = {styleOf(ClockSpeedAt(values, day * MinutesPerDay + minute)),
                                      styleOf(ClockSpeedAt(values, day * MinutesPerDay + minute + 1)),
                                      styleOf(ClockSpeedAt(values, day * MinutesPerDay + minute + 2))};
            const bool alike = bars[0] == bars[1] && bars[1] == bars[2];
            if (runStart >= 0 && !(alike && bars[0] == runBar)) {
                drawBarRun(canvas, baseline, runStart, x, runBar);
                runStart = -1;
            }
            if (alike) {
                if (runStart < 0) {
                    runStart = x;
                    runBar = bars[0];
                }
                continue;
            }
            for (int i = 0; i < 3; ++i) {
                if (i > 0 && bars[i] == bars[i - 1])
                    continue;
                canvas.setPen(bars[i].colour);
                canvas.line(x, baseline, x, baseline - 10 * bars[i].level - 1);
            }
        }
        if (runStart >= 0)
            drawBarRun(canvas, baseline, runStart, ClockMinuteX(MinutesPerDay), runBar);
    }
}

void drawPresentTime(GraphCanvas& canvas, const GraphValues& values, const ClockTexts& texts)
{
    canvas.setPen(GraphColour::Blue);
    canvas.setBrush(GraphColour::Blue);
    canvas.setFontColour(GraphColour::ButtonFace());
    const int64_t time = values[ParamId::RealTime];
    const int64_t baseline = ClockRowBaseline(values[ParamId::DayOfWeek]);
    const int64_t x = ClockMinuteX(time);
    canvas.line(x, baseline + 4, x, baseline - 44);
    texts.texts.draw(canvas, texts.presentTime);
}

void drawClockGraph(QPainter& painter, const QString& levelTitle, int levels, BarStyleOf styleOf, const GraphValues& values,
                    std::vector<QRect>* texts)
{
    GraphCanvas canvas(painter);
    canvas.recordTextsInto(texts);
    canvas.startGraph();
    const ClockTexts placed = placeTexts(canvas, levelTitle, levels, values);
    drawScales(canvas, levels, placed);
    drawBars(canvas, styleOf, values);
    if (values.measuredKnown)
        drawPresentTime(canvas, values, placed);
}

} // namespace

void DrawSpeedClockGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts)
{
    drawClockGraph(painter, QStringLiteral("Speed"), 4, speedBar, values, texts);
}

void DrawSetpointClockGraph(QPainter& painter, const GraphValues& values, std::vector<QRect>* texts)
{
    drawClockGraph(painter, QStringLiteral("Setpoint"), 2, setpointBar, values, texts);
}
