#pragma once
#include "ChartSeries.h"

#include <QByteArray>
#include <QString>

// The log as a sheet for a spreadsheet, in the form of the controls' sheet: fields
// separated by commas, texts between double quotes, CR LF line ends, code page 1252
// bytes (the degree sign as 0xB0). A header row names the time and each series with
// its unit, in the order of the Log window's legend (LegendOrder); then one row per
// sample: the local date and time as "yyyy-MM-dd HH:mm:ss" and the fourteen values, in
// the same order, as plain numbers with a decimal point, no units, no quotes,
// so that a spreadsheet reads them as dates and numbers. A series without a value at
// a row leaves its cell empty.
QByteArray LogSheetText(const ChartSeries* series);

// Writes the sheet as a whole or not at all; false when the file could not be written.
bool WriteLogSheet(const QString& path, const ChartSeries* series);
