#pragma once
#include <QEventLoop>
#include <QTimer>

// Runs the event loop for this long: the benchmarks measure the programs on their own timers.
inline void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
