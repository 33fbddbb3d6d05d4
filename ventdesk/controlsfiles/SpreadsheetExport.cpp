/*
 * Builds the quoted text sheet of the page rows in memory, then writes it to a file in one go.
 */
#include "SpreadsheetExport.h"

#include "FormatValue.h"
#include "PageRows.h"
#include "ParamTable.h"
#include "FileAccess.h"
#include "ValueStore.h"

#include <cstdio>

QByteArray SpreadsheetText()
{
    QByteArray text;
    for (const PageRow& page : PageRows()) {
        // This also skips negative ids, which must not index ParamValues below.
        if (page.id <= 0)
            continue;
        const ParamRow& row = ParamTable[page.tableRow];
        char code[32];
        std::snprintf(code, sizeof code, "\"M%02d-%02d\",", row.menu, row.item);
        // Leaves its text in the shared FormatBuffer, which is copied further down before the next
        // row overwrites it.
        FormatValue(page.tableRow, ParamValues[page.id]);
        text += code;
        text += '"' + QByteArray(row.name) + "\",";
        text += '"' + QByteArray(FormatBuffer) + "\"\r\n";
    }
    return text;
}

bool WriteSpreadsheet(const QString& path)
{
    return WriteFileSafely(path, SpreadsheetText());
}
