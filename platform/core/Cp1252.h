#pragma once
#include <QByteArray>
#include <QString>

// The controller's texts, the parameter table and the program's own files use
// Windows code page 1252. Widgets need Unicode; files keep the raw bytes.
namespace Cp1252 {

// Decodes a zero-terminated code page 1252 text; bytes undefined in the code page
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same value.
QString toUnicode(const char* text);
QString toUnicode(const QByteArray& bytes);

} // namespace Cp1252
