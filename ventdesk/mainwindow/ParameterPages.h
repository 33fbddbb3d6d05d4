#pragma once
#include <QColor>
#include <QString>
#include <cstdint>

class QLabel;
class QLineEdit;

// One page row: its caption, its value field, the parameter id it shows and its
// ParamTable row. An empty slot has id -1 and no controls.
struct RowControl {
    QLabel* captionLabel = nullptr;
    QLineEdit* valueEdit = nullptr;
    int32_t id = -1;
    int32_t tableRow = 0;
};

constexpr int RowControlSlots = 1000;
// Filled from slot 0 in ParamTable order, so the used slots are contiguous; every
// scan that looks for an id stops at the first empty slot.
extern RowControl RowControls[RowControlSlots];

// Creates the caption and value field of every page row on Form1's pages, then
// shows their values. Called once, when the main window is first shown.
void BuildParameterPages();
// Rewrites one slot's value field: text and font colour.
void RefreshRow(int slot);
void RefreshAllRows();
// A parameter's text as its first page row shows it; "?" when no row shows it.
QString RowValueText(int id);

// The caption of a page row: "M02.01   Supply air 1".
QString RowCaption(int tableRow);
// The font colour of a value field: black when the value is the device's, grey
// while stale, muted red when changed and stale, red for a changed control
// (id below 200), fuchsia for a changed process-block setting.
QColor RowColour(int32_t value, int32_t deviceValue, int32_t stale, int32_t id);
