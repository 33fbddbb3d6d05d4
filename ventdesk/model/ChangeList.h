#pragma once
#include <QStringList>

// What "Send" is about to change in the controller, one line per setting as the pages
// write it, the controller's value first: "M02.01 Supply air 1: 5000 m3/h → 5010 m3/h".
// A control counts while it differs from the device's copy and the control block is
// known (an unknown block is never written); a process-block setting while its flag is
// set and it differs. Page order; the controls that no page shows follow, as
// "Id 170: 0 → -77".
QStringList SendChanges();

// The first `shown` lines, then "and N more" for the rest.
QStringList AbridgedLines(const QStringList& lines, int shown);
