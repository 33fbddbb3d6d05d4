#pragma once
#include "ChartSeries.h"
#include "ValueStore.h"

#include <QRgb>
#include <cstdint>

// The recorder of the Log window, apart from its widgets: the fourteen series and
// the state that one-second ticks, Start, Stop and Clear work on. Only the GUI
// thread touches it.

constexpr int LogSeriesCount = 14;
// A run stops once it has taken more samples than this: 10001 samples a run.
constexpr int32_t LogPointLimit = 10000;
constexpr int RecorderTickMs = 1000;
// A due sample takes the values only when a process reply came since the sample before
// it, or within this many ticks: a controller fallen silent is not recorded as live for
// the seconds the link takes to declare it lost.
constexpr int32_t FreshReplyTicks = LiveReplyAgeMs / RecorderTickMs;
constexpr int MinLogInterval = 2;  // seconds
constexpr int MaxLogInterval = 60; // seconds

// The chart's value axes, one per unit.
enum LogAxis { CelsiusAxis, AirflowAxis, PercentAxis, LogAxisCount };
extern const char* const LogAxisUnits[LogAxisCount];

// One recorded quantity: Series1..Series14 in this order, which is also the order of
// the values in a log file.
struct LogItem {
    const char* caption; // of its check box
    const char* unit;    // of its plotted y
    bool tickedAtStart;
    QRgb colour;         // of its legend swatch and its line
    int paramId;         // where its raw value stands in ParamValues
    // Plotted y = raw value × scale, a product: 3 × 0.1 and 3 / 10 differ in the last
    // bit, and a log file holds the product to the bit.
    double scale;
    LogAxis axis;        // drawn against
    double axisScale;    // y × axisScale in the axis' unit
};
extern const LogItem LogItems[LogSeriesCount];
// Series indices from the top of the legend column to its bottom; the cursor's readout
// and the CSV sheet list the series in this order too.
extern const int LegendOrder[LogSeriesCount];

extern bool LoggingActive;       // a run is sampling; the main window asks before closing then
extern int32_t SampleCountdown;  // ticks still to wait before the next sample
extern int32_t LogPointCount;    // samples taken since the last clear
extern int32_t BlinkTick;        // ticks since program start
extern bool LogShownOnce;        // the Log window has been shown
// Samples were taken since the log was last saved, cleared or loaded: Clear, Start, Load
// and closing the program ask before they discard them.
extern bool LogUnsaved;
// The process values are live: not from start, nor from a loss of the link until the next
// process reply. While they are stale no sample is taken, and the line breaks across the time.
extern bool SampleValuesLive;
// The values were stale since the last sample, or a due sample was not taken: the next
// sample starts a new piece of line.
extern bool SampleGapPending;
// A process reply came since the last sample; cleared by a sample and by Start.
extern bool ReplySinceSample;
// Ticks since the last process reply, up to the largest int32_t (none yet).
extern int32_t TicksSinceReply;

// The recorded log: Series1..Series14. The Log window gives each its swatch colour.
extern ChartSeries LogSeries[LogSeriesCount];

enum class Blink { Unchanged, On, Off };
struct RecorderTickResult {
    Blink blink;     // On: show "Logging" in red; Off: hide it, normal colour
    bool sampleDue;
};
// One second of the recorder: counts the blink tick, the age of the last reply and, while
// a run is active, the wait for the next sample. When a sample falls due the next wait is
// set from `intervalSeconds` (kept within MinLogInterval..MaxLogInterval), read at that
// moment; the sample is taken (sampleDue) only while the values are live and fresh (see
// FreshReplyTicks), and otherwise the line breaks before the next one.
RecorderTickResult RecorderTick(int intervalSeconds);

// The link's news: the values turned stale, and a process reply stored.
void MarkSampleValuesStale();
void MarkSampleValuesLive();

// The plotted y of series `series` for the raw values in `paramValues`.
double SampleValue(int series, const int32_t* paramValues);
// Adds one sample at time `x` (a date-time serial) to all fourteen series, shown or
// not, after a break when the values were stale since the sample before, and counts it.
// True when the run has reached its limit and must stop.
bool TakeSample(double x, const int32_t* paramValues);
// Empties the fourteen series and restarts the count; a run goes on.
void ClearLogPoints();
// The recorder as the program starts it: no run, no points, no tick counted, the Log
// window never shown, every series shown. The series keep the colours the window gave them.
void ResetLogRecorder();
