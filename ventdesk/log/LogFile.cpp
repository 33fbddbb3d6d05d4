/*
 * Turns chart series into the bytes of a log file and back, and works out from sample times where
 * a line breaks and how fast a run recorded. Saving lays out header and records through the
 * little-endian appenders; loading checks the bytes into a local LogPoints and sorts it by time
 * before handing it over. LogGapBreaks and RunIntervalSeconds both rest on medianStep and count on
 * ascending times, as DecodeLog leaves them. No state is kept between calls.
 */
#include "LogFile.h"

#include "DateTimeSerial.h"
#include "FileAccess.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

void appendDouble(QByteArray& bytes, double value)
{
    uchar le[8];
    qToLittleEndian<double>(value, le);
    bytes.append(reinterpret_cast<const char*>(le), 8);
}

void appendInt(QByteArray& bytes, uint32_t value)
{
    uchar le[4];
    qToLittleEndian<uint32_t>(value, le);
    bytes.append(reinterpret_cast<const char*>(le), 4);
}

// NaN fails both comparisons, so it is refused too and never reaches the sort, whose ordering it
// would break.
bool hasDate(double x) { return x >= FirstShownSerial && x < EndShownSerial; }

// Puts the points in ascending order of x, keeping the file's order among equal x.
void sortByTime(LogPoints& points)
{
    if (std::is_sorted(points.x.begin(), points.x.end()))
        return;
    // Sorts indices, not values, so that one order can be applied to x and to every series: x of
    // 3, 1, 2 gives the order 1, 2, 0. A value thus stays with its time.
    std::vector<std::size_t> order(points.x.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return points.x[a] < points.x[b]; });
    const auto permuted = [&](const std::vector<double>& values) {
        std::vector<double> result;
        result.reserve(values.size());
        for (std::size_t i : order)
            result.push_back(values[i]);
        return result;
    };
    points.x = permuted(points.x);
    // A series the file has no values for is empty, and indexing it by the order would read out of
    // bounds.
    for (std::vector<double>& ys : points.ys)
        if (!ys.empty())
            ys = permuted(ys);
}

} // namespace

QByteArray EncodeLog(const ChartSeries* series)
{
    // The shortest series sets the count, so that y[i] exists in every series for each record
    // written.
    int count = series[0].count();
    for (int k = 1; k < LogSeriesCount; ++k)
        count = std::min(count, series[k].count());
    QByteArray bytes = EncodeLogHeader(count);
    bytes.reserve(LogHeaderSize + LogRecordSize * count);
    for (int i = 0; i < count; ++i) {
        appendDouble(bytes, series[0].x[i]);
        for (int k = 0; k < LogSeriesCount; ++k)
            appendDouble(bytes, series[k].y[i]);
    }
    return bytes;
}

// The order of the fields fixes their offsets: DecodeLog and DecodeRecovery read the count at byte
// 4 and the values per point at byte 8.
QByteArray EncodeLogHeader(int32_t count)
{
    QByteArray bytes;
    appendInt(bytes, LogFileMagic);
    appendInt(bytes, static_cast<uint32_t>(count));
    appendInt(bytes, LogSeriesCount);
    return bytes;
}

// Must keep the layout of the records in EncodeLog, as a recovery file can hold records from both.
QByteArray EncodeLogRecord(double x, const double* ys)
{
    QByteArray bytes;
    bytes.reserve(LogRecordSize);
    appendDouble(bytes, x);
    for (int k = 0; k < LogSeriesCount; ++k)
        appendDouble(bytes, ys[k]);
    return bytes;
}

bool DecodeLog(const QByteArray& bytes, LogPoints& points)
{
    if (bytes.size() < LogHeaderSize)
        return false;
    const auto* in = reinterpret_cast<const uchar*>(bytes.constData());
    const int32_t count = std::max(0, qFromLittleEndian<int32_t>(in + 4));
    const int32_t perPoint = qFromLittleEndian<int32_t>(in + 8);
    if (qFromLittleEndian<uint32_t>(in) != LogFileMagic || perPoint < 0 || perPoint > LogSeriesCount)
        return false;
    // In 64 bits, because the product with a count from the file can exceed 32 bits. With 14
    // values a record takes 120 bytes, so a count of 2 needs 240 bytes after the header.
    const qint64 recordSize = 8 * (1 + qint64(perPoint));
    if (bytes.size() - LogHeaderSize < recordSize * count)
        return false;

    LogPoints read;
    read.x.reserve(count);
    for (int k = 0; k < perPoint; ++k)
        read.ys[k].reserve(count);
    const uchar* record = in + LogHeaderSize;
    for (int i = 0; i < count; ++i, record += recordSize) {
        const double x = qFromLittleEndian<double>(record);
        if (!hasDate(x))
            return false;
        read.x.push_back(x);
        for (int k = 0; k < perPoint; ++k) {
            const double y = qFromLittleEndian<double>(record + 8 * (1 + k));
            if (!std::isfinite(y))
                return false;
            read.ys[k].push_back(y);
        }
    }
    sortByTime(read);
    points = std::move(read);
    return true;
}

bool SaveLogFile(const QString& path, const ChartSeries* series) { return WriteFileSafely(path, EncodeLog(series)); }

FileLoad LoadLogFile(const QString& path, LogPoints& points)
{
    return LoadFile(
        path, LogFileMaxSize, [&points](const QByteArray& bytes) { return DecodeLog(bytes, points); }, LongFile::Refuse);
}

namespace {

constexpr std::size_t Around = 5; // steps on each side that tell the run's interval

// The median of the positive steps among steps[from, to), at most Around of them; 0 when
// there are none. On the stack: a long log asks this twice for each of its points.
double medianStep(const std::vector<double>& steps, std::size_t from, std::size_t to)
{
    std::array<double, Around> some{};
    std::size_t count = 0;
    for (std::size_t i = from; i < to && count < Around; ++i)
        if (steps[i] > 0)
            some[count++] = steps[i];
    if (count == 0)
        return 0;
    // With an even number of steps this picks the upper of the two middle ones: of 2 and 60 it is
    // 60.
    const auto middle = some.begin() + static_cast<std::ptrdiff_t>(count / 2);
    std::nth_element(some.begin(), middle, some.begin() + static_cast<std::ptrdiff_t>(count));
    return *middle;
}

} // namespace

std::vector<double> LogGapBreaks(const std::vector<double>& x)
{
    std::vector<double> steps;
    for (std::size_t i = 1; i < x.size(); ++i)
        steps.push_back(x[i] - x[i - 1]);
    std::vector<double> breaks;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Step i runs from x[i] to x[i + 1] and is left out of both medians, so a gap does not
        // raise the interval it is measured against.
        const double before = medianStep(steps, i >= Around ? i - Around : 0, i);
        const double after = medianStep(steps, i + 1, std::min(steps.size(), i + 1 + Around));
        // Where 2 s steps turn into 60 s steps, the first long step has medians 2 and 60; the
        // limit is 90 s and the line holds. At either end of the log one side is 0 and the other
        // decides.
        const double interval = std::max(before, after);
        if (interval > 0 && steps[i] > 1.5 * interval)
            breaks.push_back(x[i + 1]);
    }
    return breaks;
}

int RunIntervalSeconds(const std::vector<double>& x)
{
    std::vector<double> steps;
    // Starts at 1 or later, so x[i - 1] exists; an empty or single-point x gives no steps and the
    // result 0.
    for (std::size_t i = x.size() > Around ? x.size() - Around : 1; i < x.size(); ++i)
        steps.push_back(x[i] - x[i - 1]);
    constexpr double SecondsPerDay = 86400;
    // Times are in days, and their differences are seldom exact seconds, hence the rounding.
    const long seconds = std::lround(medianStep(steps, 0, steps.size()) * SecondsPerDay);
    return seconds >= MinLogInterval && seconds <= MaxLogInterval ? static_cast<int>(seconds) : 0;
}
