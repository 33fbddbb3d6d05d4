#pragma once
#include <QDateTime>

// Date-time serials, as the log stores its sample times: whole days since
// 30 December 1899 plus the time of day as a fraction of a day, local wall-clock
// time, to the millisecond.

constexpr double MsPerDay = 86400000.0;
// The serials of 1 January 100 and of 1 January 10000: outside them no date can be shown.
constexpr double FirstShownSerial = -657434.0;
constexpr double EndShownSerial = 2958466.0;

double DateTimeSerial(const QDateTime& local);
// The wall-clock date and time of `serial`, rounded to the millisecond, held as UTC so
// that no daylight-saving rule moves it; invalid outside FirstShownSerial..EndShownSerial.
QDateTime SerialDateTime(double serial);
double CurrentDateTimeSerial();
