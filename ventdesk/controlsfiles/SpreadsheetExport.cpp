#include "SpreadsheetExport.h"

#include "FormatValue.h"
#include "ParamTable.h"
#include "SafeWrite.h"

#include <cstdio>

QByteArray SpreadsheetText(const std::vector<ExportRow>& rows)
{
    QByteArray text;
    for (const ExportRow& exported : rows) {
        const ParamRow& row = ParamTable[exported.tableRow];
        char code[32];
        std::snprintf(code, sizeof code, "\"M%02d-%02d\",", row.menu, row.item);
        FormatValue(exported.tableRow, exported.value);
        text += code;
        text += '"' + QByteArray(row.name) + "\",";
        text += '"' + QByteArray(FormatBuffer) + "\"\r\n";
    }
    return text;
}

bool WriteSpreadsheet(const QString& path, const std::vector<ExportRow>& rows)
{
    return WriteFileSafely(path, SpreadsheetText(rows));
}
