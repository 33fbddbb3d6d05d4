#pragma once
#include <QTime>
#include <algorithm>

// Clock times as the controller counts them: minutes since midnight, 0 to 1439.

inline int minuteOfDay(QTime time) { return time.hour() * 60 + time.minute(); }

// How far apart two such times lie, either way round midnight: 23:59 and 0:00 are 1 apart.
inline int minutesApart(int a, int b)
{
    const int apart = ((a - b) % 1440 + 1440) % 1440;
    return std::min(apart, 1440 - apart);
}
