// Cost of RefreshOverview, which writes the labels of all six pictures after every poll
// reply inside the 100 ms tick: with the Overview window hidden and shown.
// Usage: bench_overview_refresh [repetitions]
#include "AppStart.h"
#include "MainWindow.h"
#include "OverviewWindow.h"
#include "ParamIds.h"
#include "ValueStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// New values in every label, as a live poll brings them, and T6, T7 and the bypass
// label switching on and off.
void changeValues(int round)
{
    for (int id = ProcessBlockStart; id < ParamIdCount; ++id)
        ParamValues[id] = (id * 37 + round) % 1000;
    ParamValues[ParamId::FunctionT6] = ParamValues[ParamId::FunctionT7] = round % 3;
    ParamValues[ParamId::HeatExchanger] = round % 2;
}

double median(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    return us[us.size() / 2];
}

// Median time of RefreshOverview alone, and of it with the repaint it causes.
void measure(const char* what, int repetitions)
{
    std::vector<double> call, withPaint;
    for (int i = 0; i < repetitions; ++i) {
        changeValues(i);
        QElapsedTimer timer;
        timer.start();
        Form2->RefreshOverview();
        call.push_back(timer.nsecsElapsed() / 1e3);
        QApplication::processEvents();
        withPaint.push_back(timer.nsecsElapsed() / 1e3);
    }
    std::printf("RefreshOverview, window %s: median %.0f us over %d calls; with the repaint it causes %.0f us\n",
                what, median(call), repetitions, median(withPaint));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
    CreateForms();
    Form1->show();
    Form1->Timer1->stop();
    measure("hidden", repetitions);
    Form2->showChosenPanel();
    QApplication::processEvents();
    measure("shown", repetitions);
    DestroyForms();
    return 0;
}
