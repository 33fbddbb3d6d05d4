#pragma once
#include <cstdint>

// One row of the parameter catalogue. Texts are zero-terminated code page 1252
// (the degree sign is the byte 0xB0).
struct ParamRow {
    int32_t menu;          // page number 1..13, 20, 30, 50, 60, 70, 80, 90, 99; -1 ends the table
    int32_t item;          // position on the page, 1..99; 0 marks the page's header row
    const char* name;
    const char* unitOrList; // numeric formats: unit after the number; format -1: "#"-separated choices
    int32_t id;            // index into the value store: 0..255 control block, 256..511 process block
    int32_t minValue;      // editable exactly when minValue < maxValue
    int32_t maxValue;
    int32_t defaultValue;  // the controller's factory value, for reference only
    int32_t step;          // raw amount of one step of the editing panel
    int32_t format;        // -1 choice list, -2 time of day (minutes), -3 date (days), >= 0 numeric
};

// The editing panel changes a row's value only when it has a range.
inline bool IsEditable(const ParamRow& row) { return row.minValue < row.maxValue; }

// Rows page by page, header row first; a scan stops at the first row whose menu is -1.
extern const ParamRow ParamTable[];
extern const int ParamTableRows; // including the end row

// Format codes below zero; zero and above give the number of decimals.
enum FormatCode : int32_t {
    ChoiceList = -1, // unitOrList holds the choices, "#"-separated
    TimeOfDay = -2,  // minutes since midnight
    Date = -3,       // days since 1 January 2012
};
