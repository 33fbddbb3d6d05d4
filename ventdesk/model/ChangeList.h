#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A setting that differs between two blocks of values, as the pages write it.
struct SettingChange {
    int id;
    int tableRow;       // its row in ParamTable; -1 for a control that no page shows
    QString row;        // "M02.01"; "Id 170" for a control that no page shows
    QString caption;    // "Supply air 1"; empty for a control that no page shows
    int32_t before;
    int32_t after;
    QString beforeText; // "5000 m3/h"
    QString afterText;
    QString text;       // "M02.01 Supply air 1: 5000 m3/h → 5010 m3/h"
};

// The ids among `counted` whose value differs from `before` to `after` (both indexed by
// id, ParamIdCount long), in page order; the controls (ids below 200) that no page shows
// follow, by id. With `everyRow` the ids whose value is the same are listed too.
std::vector<SettingChange> SettingChanges(const int32_t* before, const int32_t* after,
                                          const std::function<bool(int)>& counted, bool everyRow = false);

// The controller's factory values of the control block by id (the table's default of the
// id's first row; 0 for an id that no row names), ParamIdCount long.
std::vector<int32_t> FactoryValues();

// What "Send" is about to change in the controller, the controller's value first: a
// control while it differs from the device's copy and the control block is known (an
// unknown block is never written); a process-block setting while its flag is set and it
// differs. `controls` and `processSettings` pick the frames.
std::vector<SettingChange> PendingSendChanges(bool controls = true, bool processSettings = true);

// The same as lines: "M02.01 Supply air 1: 5000 m3/h → 5010 m3/h", "Id 170: 0 → -77".
QStringList SendChanges();

// The first `shown` lines, then "and N more" for the rest.
QStringList AbridgedLines(const QStringList& lines, int shown);

// True when `value` lies outside the limits of `tableRow`, a row the editing panel can
// change (its minValue below its maxValue); rows without limits hold any value.
bool OutsideRowLimits(int tableRow, int32_t value);
// A row's limits as the pages write its values: "1000 m3/h to 100000 m3/h".
QString RowLimitsText(int tableRow);

// A pending change as the Send question and the Changes list write it: "M02.01 Supply air
// 1: 5000 m3/h → 5010 m3/h", with " (outside the limits 1000 m3/h to 100000 m3/h)" after a
// new value that lies outside its row's limits.
QString ChangeLineText(const SettingChange& change);
bool ChangeOutsideLimits(const SettingChange& change);

// Puts the working value of `id` back to the device's copy, its flag down: the same as a
// change never made.
void RevertChange(int id);

// The question before "Send", as lines. When `madeAgainst` (the control block, ids 0..199,
// that the engineer's changes were made on; empty when none was read) differs from what
// DeviceValues holds now, it begins with "The controller's settings changed since they
// were read: 3 values" and those values, then as read, now. Then the question, and what the
// writes will change (PendingSendChanges, as ChangeLineText writes them), or "No setting
// differs from Ventrova XL.". Each list shows its first `listed` lines, then "and N more".
QStringList SendQuestionLines(std::span<const int32_t> madeAgainst, int listed);

inline constexpr char NothingDiffersText[] = "No setting differs from Ventrova XL.";
