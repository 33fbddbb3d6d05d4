#pragma once
#include "ChangeList.h"
#include "VisitJournal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One side of a comparison: a control block and what it is.
struct CompareSide {
    QString name; // "Controller now", "File x.dat", "Arrival 15-12-2026 12:00 Block A", "Factory values"
    IdValues values{};
    bool isController = false;
    bool isFile = false;
};

// What the controller holds now: its settings once read, confirmed writes included; none
// while they are not known.
std::optional<CompareSide> ControllerSide();
CompareSide FactorySide();
std::optional<CompareSide> FileSide(const QString& path); // none when not a readable controls file
// Every arrival and departure among journal entries given in order, the newest first.
QList<CompareSide> JournalSides(const QList<QJsonObject>& entries);

// The rows of the control block: those that differ, or with `everyRow` all of them; only
// those whose row, caption or either value contains `filter` (any case).
std::vector<SettingChange> CompareRows(const CompareSide& left, const CompareSide& right, bool everyRow,
                                       const QString& filter);

// The rows as a sheet in the form of the controls' export: "M02-01","Supply air 1","5000 m3/h",
// "5010 m3/h" and CR LF, code page 1252, after a header row naming the two sides.
QByteArray CompareSheet(const std::vector<SettingChange>& rows, const QString& leftName, const QString& rightName);

// "Send the differences": the working values of the controls listed take the values of
// the side that is not the controller. The pages show them changed; nothing is written
// until the engineer sends. Returns how many changed.
int FillWorkingValues(const std::vector<SettingChange>& rows, bool takeLeft);
