#pragma once
#include <QColor>
#include <QString>
#include <cstdint>
#include <span>

// The rows of the twenty menu pages, derived from ParamTable alone: every table row
// whose menu has a page, except the page headers (item 0), in table order. The main
// window builds its fields from it, the export writes it, the Overview reads it.
struct PageRow {
    int32_t id;       // parameter id the row shows
    int32_t tableRow; // its row in ParamTable
    int page;         // index of its page in MenuPages
};

std::span<const PageRow> PageRows();

// The caption of a page row: "M02.01   Supply air 1"; with `gap` 1, "M02.01 Supply air 1"
// as lists of rows write it.
QString RowCaption(int tableRow, int gap = 3);
// `value` as table row `tableRow` shows it.
QString RowText(int tableRow, int32_t value);
// The same for a line of text, without the blank that an empty unit leaves behind.
QString RowLineText(int tableRow, int32_t value);
// A parameter's text as its first page row shows it, from ParamValues; "?" when no
// page row shows the id.
QString RowValueText(int id);
// `value` as the first page row of `id` shows it; "?" when no page row shows the id.
QString IdValueText(int id, int32_t value);

// The grey of values that no live connection confirms, on the pages and in every window.
inline const QColor StaleGrey(0x80, 0x80, 0x80);

// The font colour of a value field: black when the value is the device's, grey
// while stale, muted red when changed and stale, red for a changed control that
// travels in a frame, fuchsia for a changed process-block setting.
QColor RowColour(int32_t value, int32_t deviceValue, int32_t stale, int32_t id);
