#pragma once
#include "LogRecorder.h"

#include <QObject>
#include <algorithm>
#include <iterator>

// The test classes of the Log window's program, defined in their own files.
QObject* newChartTest();
QObject* newRecorderTest();
QObject* newLogFileTest();

// The recorder as the program starts it: no run, no points, no tick counted yet.
inline void resetRecorder()
{
    LoggingActive = false;
    SampleCountdown = 0;
    LogPointCount = 0;
    BlinkTick = 0;
    LogShownOnce = false;
    SampleValuesLive = false;
    SampleGapPending = false;
    ClearLogPoints();
    for (ChartSeries& series : LogSeries)
        series.shown = true;
}

// Raw process values with a distinct known sample for each series.
inline void setSampleValues(int32_t* paramValues)
{
    const int32_t raw[LogSeriesCount] = {215, 180, -25, 100, 0, 200, 450, 430, 7500, 0, 600, 750, 716, 15};
    for (int k = 0; k < LogSeriesCount; ++k)
        paramValues[LogItems[k].paramId] = raw[k];
}
