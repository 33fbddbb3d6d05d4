#pragma once
#include <QString>

// ventdesk's choices kept between runs in its settings file: where the engineer left each
// window, the Log's ticked series and interval, and the folder of each kind of file
// dialog. The port number is not kept: it starts at 1 in every run.

// "ventrova/ventdesk.ini" in the user's configuration folder.
QString DeskSettingsPath();

// Before the windows are first shown: gives them and the file dialogs what the file at
// `path` holds. A file that cannot be read is ignored as a whole, an entry that holds
// nonsense on its own; the design's choices stand for what is ignored.
void RestoreDeskSettings(const QString& path);

// From now on until the windows go, writes the file at `path` soon after a choice changes:
// a Log choice, a file dialog's folder, a window moved or resized. A program killed
// afterwards (kill -9, a power loss) has lost none of them.
void KeepDeskSettingsWritten(const QString& path);

// When the program ends, and after each change: writes the choices of this run into the file at `path`. A window
// that stands where the design put it is not kept, and one not shown in this run keeps its
// entry. False when the file could not be written.
bool SaveDeskSettings(const QString& path);
