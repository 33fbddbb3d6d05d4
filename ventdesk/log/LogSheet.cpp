#include "LogSheet.h"

#include "DateTimeSerial.h"
#include "FileAccess.h"
#include "LogRecorder.h"

#include <algorithm>

namespace {

// "T1 (°C)" names T1 and its unit; "Cooling (%)" counts in tenths of a percent, and its
// column says so.
QString columnCaption(const LogItem& item)
{
    const QString caption = QString::fromUtf8(item.caption);
    return caption.left(caption.lastIndexOf(QLatin1String(" ("))) + QStringLiteral(" (")
           + QString::fromUtf8(item.unit) + QLatin1Char(')');
}

QByteArray quoted(const QString& text) { return '"' + text.toLatin1() + '"'; }

// 15 significant digits: the scaled samples read as they were meant (3 × 0.1 as 0.3),
// and no double loses more than its last bit. Always a decimal point, whatever the locale.
QByteArray number(double value) { return QByteArray::number(value, 'g', 15); }

} // namespace

QByteArray LogSheetText(const ChartSeries* series)
{
    QByteArray text = quoted(QStringLiteral("Time"));
    for (int k : LegendOrder)
        text += ',' + quoted(columnCaption(LogItems[k]));
    text += "\r\n";
    // A log loaded from a file of fewer series leaves the others empty; the times are
    // those of the longest series.
    const ChartSeries* times = std::max_element(series, series + LogSeriesCount, [](const ChartSeries& a, const ChartSeries& b) {
        return a.count() < b.count();
    });
    for (int i = 0; i < times->count(); ++i) {
        text += SerialDateTime(times->x[i]).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        for (int k : LegendOrder) {
            text += ',';
            if (i < series[k].count())
                text += number(series[k].y[i]);
        }
        text += "\r\n";
    }
    return text;
}

bool WriteLogSheet(const QString& path, const ChartSeries* series) { return WriteFileSafely(path, LogSheetText(series)); }
