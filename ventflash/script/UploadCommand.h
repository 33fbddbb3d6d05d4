#pragma once
#include "PortChoice.h"

#include <QString>
#include <QStringList>

// ventflash run from a script, without a window:
//   ventflash --port N --write FILE.hex [--baud 115200] [--no-verify]
struct UploadCommand {
    int port = 0;
    QString file;
    int baud = DefaultBaudRate;
    bool verify = true;
    QString wrong; // why the arguments make no command; empty when they make one
};

// Whether `arguments` (without the program's name) ask for an upload from the command line:
// --port, --write, --baud or --no-verify stands among them, and no --help.
bool AsksForUploadCommand(const QStringList& arguments);

// `arguments` read as an upload: --port with a number of 1 or more, --write with a file,
// --baud with one of UploadBaudRates, --no-verify, and nothing else.
UploadCommand ReadUploadCommand(const QStringList& arguments);

// Uploads as "Download" in the window does (an application object stands): the action
// log on standard output, a progress line on standard error, and the exit code: 0 when
// every block was written and, unless --no-verify, read back equal to the file; else 1.
// Nothing else is written: the settings file stays as it was.
int RunUploadCommand(const UploadCommand& command);
