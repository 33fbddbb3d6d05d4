#pragma once
#include <QString>
#include <QStringList>

// ventdesk run from a script, without a window:
//   ventdesk --port N --get FILE.ctl [--yes]    the controller's settings saved as a controls file
//   ventdesk --port N --send FILE.ctl [--yes]   a controls file written to the controller
//   ventdesk --port N --report NAME [--yes]     the visit report of what the controller holds now
// --yes answers the questions yes: before a Send, before a file is replaced.
struct ScriptCommand {
    enum Action { None, Get, Send, Report };
    Action action = None;
    int port = 0;
    QString file; // the controls file, or the report's name
    bool yes = false;
    QString wrong; // why the arguments make no command; empty when they make one
};

// Whether `arguments` (without the program's name) ask for a script command at all: one of
// --port, --get, --send, --report or --yes stands among them, and no --help.
bool AsksForScriptCommand(const QStringList& arguments);

// `arguments` read as a script command: one action with its file, --port with a number of
// 1 or more, --yes, and nothing else.
ScriptCommand ReadScriptCommand(const QStringList& arguments);

// Carries `command` out (an application object stands) and gives the exit code: 0 when it
// was done, 1 when not, with the reason on standard error.
int RunScriptCommand(const ScriptCommand& command);
