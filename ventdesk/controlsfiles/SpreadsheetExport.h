#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// One exported page row: its ParamTable row and its working value.
struct ExportRow {
    int tableRow;
    int32_t value;
};

// The sheet: per row "Mmm-ii","name","value text" and CR LF, in code page 1252
// bytes, nothing escaped (no text of the table holds a double quote).
QByteArray SpreadsheetText(const std::vector<ExportRow>& rows);

bool WriteSpreadsheet(const QString& path, const std::vector<ExportRow>& rows);
