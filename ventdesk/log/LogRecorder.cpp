/*
 * Keeps the state of a logging run and decides on each tick whether a sample is due. RecorderTick
 * only counts and answers; the points are added by TakeSample, which also clears the gap and reply
 * flags that later ticks read. MarkSampleValuesLive and MarkSampleValuesStale set those flags
 * between ticks, so a loss of the link shorter than the sampling interval still leaves its mark.
 */
#include "LogRecorder.h"

#include "ParamIds.h"

#include <algorithm>
#include <limits>

// Indexed by LogAxis, so the order must match that enum.
const char* const LogAxisUnits[LogAxisCount] = {"°C", "m3/h", "%"};

// A row's position is its series index and its place in a log record, so moving or inserting rows
// would change the meaning of saved logs. A raw 215 at scale 0.1 is recorded as 21.5.
const LogItem LogItems[LogSeriesCount] = {
    {"T1 (°C)", "°C", true, qRgb(0, 0, 255), ParamId::TempNtc1, 0.1, CelsiusAxis, 1},
    {"T2 (°C)", "°C", true, qRgb(0, 255, 255), ParamId::TempNtc2, 0.1, CelsiusAxis, 1},
    {"T3 (°C)", "°C", true, qRgb(0, 255, 0), ParamId::TempNtc3, 0.1, CelsiusAxis, 1},
    {"T4 (°C)", "°C", true, qRgb(0, 128, 0), ParamId::TempNtc4, 0.1, CelsiusAxis, 1},
    {"T5 (°C)", "°C", false, qRgb(255, 0, 255), ParamId::TempNtc5, 0.1, CelsiusAxis, 1},
    {"T6 (°C)", "°C", false, qRgb(0, 0, 0), ParamId::TempNtc6, 0.1, CelsiusAxis, 1},
    {"Supply (m3/h)", "m3/h", true, qRgb(128, 0, 0), ParamId::ActualSupplyAir, 1, AirflowAxis, 1},
    {"Exhaust (m3/h)", "m3/h", true, qRgb(255, 0, 0), ParamId::ActualExhaustAir, 1, AirflowAxis, 1},
    {"Heatwheel (%)", "%", false, qRgb(0, 128, 128), ParamId::ActualWheelSpeed, 0.01, PercentAxis, 1},
    // The valve positions and fan controls are recorded in tenths of a percent, as the
    // controller sends them, and read in percent on the chart.
    {"Cooling (%)", "0.1 %", false, qRgb(0, 128, 255), ParamId::CoolingValve, 1, PercentAxis, 0.1},
    {"Heating (%)", "0.1 %", false, qRgb(255, 128, 0), ParamId::HeatingValve, 1, PercentAxis, 0.1},
    {"Supply control (%)", "0.1 %", false, qRgb(128, 128, 128), ParamId::SupplyFanControl, 1, PercentAxis, 0.1},
    {"Exhaust control (%)", "0.1 %", false, qRgb(192, 192, 192), ParamId::ExhaustFanControl, 1, PercentAxis, 0.1},
    {"T7 (°C)", "°C", false, qRgb(255, 255, 0), ParamId::TempNtc7, 0.1, CelsiusAxis, 1},
};

// Must hold each series index once; 13, the last row of LogItems, is listed right after T6.
const int LegendOrder[LogSeriesCount] = {0, 1, 2, 3, 4, 5, 13, 6, 7, 11, 12, 8, 9, 10};

bool LoggingActive = false;
int32_t SampleCountdown = 0;
int32_t LogPointCount = 0;
int32_t BlinkTick = 0;
bool LogShownOnce = false;
bool LogUnsaved = false;
bool SampleValuesLive = false;
bool SampleGapPending = false;
bool ReplySinceSample = false;
int32_t TicksSinceReply = std::numeric_limits<int32_t>::max();

ChartSeries LogSeries[LogSeriesCount];

RecorderTickResult RecorderTick(int intervalSeconds)
{
    // Wraps from the odd maximum to the even 0, so the blinking keeps its rhythm.
    BlinkTick = BlinkTick == std::numeric_limits<int32_t>::max() ? 0 : BlinkTick + 1;
    // Even ticks hide the text whether or not a run is active, so it also goes away after a stop.
    const Blink blink = BlinkTick % 2 == 0 ? Blink::Off : LoggingActive ? Blink::On : Blink::Unchanged;
    // Stops at the maximum, which avoids overflow and keeps "no reply yet" from ever looking
    // fresh.
    if (TicksSinceReply != std::numeric_limits<int32_t>::max())
        ++TicksSinceReply;
    if (!LoggingActive)
        return {blink, false};
    if (SampleCountdown != 0) {
        --SampleCountdown;
        return {blink, false};
    }
    // The due tick counts as one of the interval: 5 sets 4, four ticks count down to 0 and the
    // fifth is due. It is set before the freshness test, so a refused sample is tried again a full
    // interval later.
    SampleCountdown = std::clamp(intervalSeconds, MinLogInterval, MaxLogInterval) - 1;
    // A reply in the last tick is at most one second old, one counted FreshReplyTicks ago at
    // most FreshReplyTicks seconds.
    const bool fresh = ReplySinceSample || TicksSinceReply <= FreshReplyTicks;
    if (!SampleValuesLive || !fresh) {
        SampleGapPending = true;
        return {blink, false};
    }
    return {blink, true};
}

void MarkSampleValuesStale()
{
    SampleValuesLive = false;
    SampleGapPending = true;
}

void MarkSampleValuesLive()
{
    SampleValuesLive = true;
    ReplySinceSample = true;
    TicksSinceReply = 0;
}

double SampleValue(int series, const int32_t* paramValues)
{
    const LogItem& item = LogItems[series];
    return paramValues[item.paramId] * item.scale;
}

bool TakeSample(double x, const int32_t* paramValues)
{
    // Before the first point there is no line to break.
    const bool gap = SampleGapPending && LogSeries[0].count() > 0;
    for (int k = 0; k < LogSeriesCount; ++k) {
        if (gap)
            LogSeries[k].addBreak(x);
        LogSeries[k].addPoint(x, SampleValue(k, paramValues));
    }
    SampleGapPending = false;
    ReplySinceSample = false;
    LogUnsaved = true;
    ++LogPointCount;
    // Tested after the point is stored and counted, so sample 10001 is kept and is the one that
    // returns true.
    return LogPointCount > LogPointLimit;
}

void ClearLogPoints()
{
    // The countdown and the gap flag stay as they are; a pending gap adds no break to the emptied
    // series.
    LogPointCount = 0;
    LogUnsaved = false;
    for (ChartSeries& series : LogSeries)
        series.clear();
}

void ResetLogRecorder()
{
    LoggingActive = false;
    SampleCountdown = 0;
    BlinkTick = 0;
    LogShownOnce = false;
    SampleValuesLive = false;
    SampleGapPending = false;
    ReplySinceSample = false;
    TicksSinceReply = std::numeric_limits<int32_t>::max();
    ClearLogPoints();
    // Sets every series shown, whatever tickedAtStart says in LogItems.
    for (ChartSeries& series : LogSeries)
        series.shown = true;
}
