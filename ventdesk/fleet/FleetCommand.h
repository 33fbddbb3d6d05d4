#pragma once
#include <QString>

// `ventdesk --fleet-sync`: one sync without a window, for scripts. The settings come from
// `iniPath`'s [Fleet], the token from the keychain or, where none is stored, from the
// environment variable VENTROVA_FLEET_TOKEN. Prints what it did on standard output and
// returns 0; or prints the reason on standard error and returns 1 (nothing could be
// synced, some entries were not sent, or a journal was found changed on the server).
int RunFleetSyncCommand(const QString& iniPath, const QString& journalPath);
