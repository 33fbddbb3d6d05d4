#pragma once
#include "LogRecorder.h"

#include <QObject>
#include <algorithm>
#include <iterator>

// The test classes of the Log's two programs, defined in their own files: the chart's
// arithmetic and the file codec without a window, then the recorder and the files in the
// real windows.
QObject* newChartTest();
QObject* newLogCodecTest();
QObject* newRecorderTest();
QObject* newLogFileTest();

// Raw process values with a distinct known sample for each series.
inline void setSampleValues(int32_t* paramValues)
{
    const int32_t raw[LogSeriesCount] = {215, 180, -25, 100, 0, 200, 450, 430, 7500, 0, 600, 750, 716, 15};
    for (int k = 0; k < LogSeriesCount; ++k)
        paramValues[LogItems[k].paramId] = raw[k];
}
