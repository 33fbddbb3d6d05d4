#pragma once
#include "ChartSeries.h"
#include "FileAccess.h"
#include "LogRecorder.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// The log file: a 12-byte header (magic number, point count N, values per point S,
// each a little-endian 32-bit integer) and N records of 1 + S little-endian doubles:
// the sample time as a date-time serial, then the plotted y of Series1..SeriesS.
// Written with S = 14, 120-byte records.

constexpr uint32_t LogFileMagic = 0xEFFE7007;
constexpr int LogHeaderSize = 12;
constexpr int LogRecordSize = 8 * (1 + LogSeriesCount);
// No run takes more points, so no log file holds more.
constexpr int32_t LogFileMaxPoints = LogPointLimit + 1;
constexpr qint64 LogFileMaxSize = LogHeaderSize + qint64(LogRecordSize) * LogFileMaxPoints;

// The points of Series1..Series14: N = the point count of the shortest series (the
// recorder fills all fourteen together), x taken from Series1.
QByteArray EncodeLog(const ChartSeries* series);

// A decoded log: the points in ascending order of x (stable for equal x); ys[k] holds
// the values of series k, empty for the series the file has no values for.
struct LogPoints {
    std::vector<double> x;
    std::array<std::vector<double>, LogSeriesCount> ys;
};
// False, with `points` untouched, unless `bytes` is a whole log: the magic number,
// S from 0 to 14, N records present in full (N of 0 or less: an empty log; N at most
// LogFileMaxPoints), every x a date-time serial that has a date and every y finite.
// Bytes after the N records are never read.
bool DecodeLog(const QByteArray& bytes, LogPoints& points);

// Writes through a temporary file, so a failed save leaves any earlier file as it was.
bool SaveLogFile(const QString& path, const ChartSeries* series);
FileLoad LoadLogFile(const QString& path, LogPoints& points);
