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
// A log file may hold more points than one run takes (logs joined by other tools). No
// file longer than this is read: its points would take about three times its size in
// memory while loading (the bytes, the decoded points, the chart's series), so 256 MiB,
// over two million points or two hundred full runs, keeps a load within about 0.8 GiB.
constexpr qint64 LogFileMaxSize = qint64(256) << 20;

// The points of Series1..Series14: N = the point count of the shortest series (the
// recorder fills all fourteen together), x taken from Series1.
QByteArray EncodeLog(const ChartSeries* series);
// The header of a log of `count` points of fourteen values, and one point's record: the
// time `x`, then ys[0..14).
QByteArray EncodeLogHeader(int32_t count);
QByteArray EncodeLogRecord(double x, const double* ys);

// A decoded log: the points in ascending order of x (stable for equal x); ys[k] holds
// the values of series k, empty for the series the file has no values for.
struct LogPoints {
    std::vector<double> x;
    std::array<std::vector<double>, LogSeriesCount> ys;
};
// False, with `points` untouched, unless `bytes` is a whole log: the magic number,
// S from 0 to 14, N records present in full (N of 0 or less: an empty log), every x a
// date-time serial that has a date and every y finite. Nothing is reserved for N points
// before the bytes are known to hold them. Bytes after the N records are never read.
bool DecodeLog(const QByteArray& bytes, LogPoints& points);

// Where a loaded log's line breaks: before each point that follows the one before by more
// than 1.5 times the run's interval, as the recorder breaks it at a gap. The file keeps no
// interval, so the run's is taken from the steps around: the median of the five before and
// of the five after, the longer of the two (a run continued at another interval breaks
// only where it was down). Ascending; none for fewer than three points.
std::vector<double> LogGapBreaks(const std::vector<double>& x);

// The interval a run recorded at when it ended, in whole seconds: the median of its last five
// steps (a sample not taken makes one step longer, not the median). 0 when the steps tell
// none from MinLogInterval to MaxLogInterval (fewer than two samples).
int RunIntervalSeconds(const std::vector<double>& x);

// Writes through a temporary file, so a failed save leaves any earlier file as it was.
bool SaveLogFile(const QString& path, const ChartSeries* series);
// Reads the file's bytes (as many as it has, CannotRead beyond LogFileMaxSize) and decodes them.
FileLoad LoadLogFile(const QString& path, LogPoints& points);
