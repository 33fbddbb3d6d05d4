#pragma once
#include <QByteArray>
#include <QString>

// The sheet of every page row with its working value: per row "Mmm-ii","name",
// "value text" and CR LF, in code page 1252 bytes, nothing escaped (no text of the
// table holds a double quote). Rows of id 0 are left out, as they always were.
QByteArray SpreadsheetText();

// Writes the sheet as a whole or not at all; false when the file could not be written.
bool WriteSpreadsheet(const QString& path);
