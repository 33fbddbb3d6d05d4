// Cost of RefreshAllRows over the 216 page rows: what every poll reply pays.
// Usage: bench_refresh_rows [repetitions]
#include "AppStart.h"
#include "MainWindow.h"
#include "ParameterPages.h"
#include "ValueStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    CreateForms();
    Form1->show();
    Form1->Timer1->stop();
    std::vector<double> us;
    for (int i = 0; i < repetitions; ++i) {
        for (int id = 0; id < ParamIdCount; ++id)
            ParamValues[id] = (id * 37 + i) % 1000; // new text in every field, as a live poll brings
        QElapsedTimer timer;
        timer.start();
        RefreshAllRows();
        us.push_back(timer.nsecsElapsed() / 1e3);
    }
    std::sort(us.begin(), us.end());
    std::printf("RefreshAllRows (216 rows): median %.0f us over %d calls (min %.0f, max %.0f)\n",
                us[us.size() / 2], repetitions, us.front(), us.back());
    DestroyForms();
    return 0;
}
