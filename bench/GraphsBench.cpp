// Cost of drawing each graph on the 700 x 440 picture, as the Graph window does every
// 2 s; the speed clock graph evaluates the select clocks 10,080 times.
// Usage: bench_graphs [repetitions]
#include "Graphs.h"
#include "ParamIds.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Factory settings, six select clocks in use and a unit at work.
void setWorkingValues()
{
    // Defaults go in first for each row up to the one whose menu is -1, which ends the table; the
    // assignments below then override some of them, so this loop must stay ahead of them.
    for (const ParamRow* row = ParamTable; row->menu != -1; ++row)
        ParamValues[row->id] = row->defaultValue;
    // Each triple holds time, days and speed in the order the loop stores them: the second puts
    // 1320, 1 and 1 at index 1 of the three id arrays.
    const int clocks[6][3] = {{420, 2, 3}, {1320, 1, 1}, {540, 3, 2}, {720, 6, 4}, {960, 8, 5}, {1080, 9, 0}};
    for (int j = 0; j < 6; ++j) {
        ParamValues[ParamId::SelectClockTimes[j]] = clocks[j][0];
        ParamValues[ParamId::SelectClockDays[j]] = clocks[j][1];
        ParamValues[ParamId::SelectClockSpeeds[j]] = clocks[j][2];
    }
    ParamValues[ParamId::RequestSupplyAir] = 5500;
    ParamValues[ParamId::RequestExhaustAir] = 5200;
    ParamValues[ParamId::ActualSupplyAir] = 3500;
    ParamValues[ParamId::TempNtc1] = -5;
    ParamValues[ParamId::SupplyTempRequired] = 310;
    ParamValues[ParamId::RealTime] = 485;
    ParamValues[ParamId::SupplyFilterPressure] = 150;
    ParamValues[ParamId::ExhaustFilterPressure] = 80;
}

// Times each draw separately on one shared image, so allocating the picture is not counted. Needs
// at least one repetition, since the median, front and back are read from the list.
void measure(const char* name, void (*draw)(QPainter&, const GraphValues&, std::vector<QRect>*), int repetitions)
{
    QImage image(GraphWidth, GraphHeight, QImage::Format_RGB32);
    std::vector<double> us;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        {
            // The inner scope destroys the painter before the clock is read, so ending the
            // painting is part of the time, as is the StoreGraphValues call made for each draw.
            QPainter painter(&image);
            draw(painter, StoreGraphValues(), nullptr);
        }
        us.push_back(timer.nsecsElapsed() / 1e3);
    }
    // Sorting puts the minimum first and the maximum last; with 200 draws the median is us[100],
    // the upper of the two middle values.
    std::sort(us.begin(), us.end());
    std::printf("%-24s median %6.0f us over %d draws (min %.0f, max %.0f)\n", name, us[us.size() / 2], repetitions,
                us.front(), us.back());
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin as it is constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts and the button-face colour
    // Text that is no number gives 0 from atoi, which the max raises to 1.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    setWorkingValues();
    measure("DrawAirflowGraph", DrawAirflowGraph, repetitions);
    measure("DrawHeatingLineGraph", DrawHeatingLineGraph, repetitions);
    measure("DrawSpeedClockGraph", DrawSpeedClockGraph, repetitions);
    measure("DrawSetpointClockGraph", DrawSetpointClockGraph, repetitions);
    measure("DrawFilterGraph", DrawFilterGraph, repetitions);
    return 0;
}
