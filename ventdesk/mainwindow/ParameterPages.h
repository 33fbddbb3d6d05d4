#pragma once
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
// Slot k holds PageRows()[k]; the slots after the last page row stay empty.
extern RowControl RowControls[RowControlSlots];

// Creates the caption and value field of every page row on Form1's pages, then
// shows their values. Called once, when the main window is first shown.
void BuildParameterPages();
// Rewrites one slot's value field: text and font colour.
void RefreshRow(int slot);
void RefreshAllRows();
