/*
 * Converts between date-times and serials, counting whole days from one epoch and the time of day
 * apart.
 */
#include "DateTimeSerial.h"

#include <cmath>

namespace {

const QDate SerialEpoch(1899, 12, 30);

} // namespace

double DateTimeSerial(const QDateTime& local)
{
    return static_cast<double>(SerialEpoch.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / MsPerDay;
}

QDateTime SerialDateTime(double serial)
{
    // Negated so that NaN is refused too.
    if (!(serial >= FirstShownSerial && serial < EndShownSerial))
        return {};
    // Floor keeps the time of day positive before the epoch: -1.25 is day -2 at 18:00.
    auto days = static_cast<qint64>(std::floor(serial));
    auto ms = std::llround((serial - static_cast<double>(days)) * MsPerDay);
    if (ms >= static_cast<qint64>(MsPerDay)) { // rounded up to the next midnight
        ++days;
        ms = 0;
    }
    return QDateTime(SerialEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), Qt::UTC);
}

double CurrentDateTimeSerial() { return DateTimeSerial(QDateTime::currentDateTime()); }
