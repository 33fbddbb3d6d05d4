#pragma once
#include <QString>
#include <cstdint>

// What "Save" and "Load" do with the control block once the file is chosen, for the main
// window and for ventdesk run from a script alike.

// Writes the control block to the controls file at `path` and journals the save. False,
// with nothing journalled, when it could not be written (TakeWriteFailure() tells why).
bool SaveControlBlock(const QString& path);

// Makes `loaded`, the 200 control values of the file at `path`, the control block: the
// journal records the load and what it changes, a "Get" not yet answered is given up (the
// file is the engineer's latest word on the settings), and the news goes out.
void TakeLoadedControls(const QString& path, const int32_t* loaded);
