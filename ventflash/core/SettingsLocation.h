#pragma once
#include <QString>

// Where ventflash keeps "default.ini": beside the program, where a default.ini there can be
// written or, with none there yet, the program's folder lets one be made. On Linux an
// installed program's folder (/usr/bin) cannot be written by the engineer: the file then
// lives in `configFolder` (the user's ~/.config/ventrova/ventflash), which is made when
// missing. Windows keeps it beside the program always, as its zip is unpacked where the
// engineer can write.
QString SettingsFilePath(const QString& programFolder, const QString& configFolder);
// The user's folder for it: ~/.config/ventrova/ventflash unless XDG_CONFIG_HOME says otherwise.
QString SettingsConfigFolder();
// Where SettingsFilePath looks, for --help: "/usr/bin/default.ini where it can be written, else
// ~/.config/ventrova/ventflash/default.ini" (on Windows the first alone).
QString SettingsPlacesText(const QString& programFolder, const QString& configFolder);
