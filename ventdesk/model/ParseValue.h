#pragma once
#include <QString>
#include <cstdint>

struct ParamRow;

// The range a step or a typed value keeps a row's value in: the row's limits, and for a
// control that travels in a frame (id below 200) also -32768..32767, the range a frame carries.
struct StepRange {
    int32_t lowest;
    int32_t highest;
};
StepRange StepRangeOf(const ParamRow& row);

// A value typed as the pages show it, read back to a raw value: the reverse of
// FormatValueInto for the same format code and unit or choice list.
struct TypedValue {
    enum Kind {
        Raw,          // `raw` is the value
        BetweenRaws,  // finer than one raw unit ("21.55" for tenths): between `raw` and `raw` + 1
        NotAValue,    // nothing this format can read
    };
    Kind kind = NotAValue;
    int64_t raw = 0;
    QString number; // the typed number without its unit: "6205", "21.55"
};

// Numbers: an optional sign, digits, and a decimal point or comma with digits after it,
// optionally followed by the unit ("6200", "6200 m3/h", "-0.5 °C", "21,5"). Times:
// "H:MM" (minutes 0 to 59). Dates: "D-M-YYYY", also with "." or "/" between, a day that
// the month has. Choice lists: one of the choice texts (case and surrounding blanks do
// not matter), or "[n]". Magnitudes beyond what any frame or file carries are not a value.
TypedValue ParseValueText(int32_t format, const char* unitOrList, const QString& text);

// Why a raw value may not be set on `row` by typing it, in the panel's words, or empty
// when it may: "6200 m3/h is above the limit of 20000 m3/h", "the step is 10 m3/h: 6205
// is between 6200 and 6210". The limits are those of the step buttons; the step counts
// from the row's lower limit.
QString TypedValueRefusal(const ParamRow& row, const TypedValue& typed);
