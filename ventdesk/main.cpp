#include "AppStart.h"
#include "CommandLine.h"
#include "DeskSettings.h"
#include "Dialogs.h"
#ifdef VENTROVA_FLEET
#include "FleetCommand.h"
#include "FleetSync.h"
#endif
#include "Journal.h"
#include "LogRecovery.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "ProgramEnd.h"
#include "ScriptCommand.h"
#include "SerialPorts.h"
#include "VerifyJournal.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// ventdesk's options, one line each. --verify-journal, --fleet-sync and the script
// commands are answered before the rest is read: they take values after them, and none
// opens a window.
constexpr ProgramOption Options[] = {
    HelpOption,
    {"--port", "N: the controller's serial port, for --get, --send and --report"},
    {"--get", "FILE.ctl: read the controller's settings and save them as a controls file"},
    {"--send", "FILE.ctl: read the settings, list what the file changes, and write it once y is typed at the "
               "terminal, or with --yes; a changed value outside its limits refuses the whole file"},
    {"--yes", "answer yes to the questions before a Send and before a file is replaced; without it, a question "
              "whose input is no terminal is answered no"},
    {"--report", "NAME: read the settings and write the visit report NAME.html, NAME.pdf and NAME.CSV"},
    {"--verify-journal", "[FILE] check the visit journal's hash chain (FILE, else ventdesk's own journal) and end"},
#ifdef VENTROVA_FLEET
    {"--fleet-sync", "share the visit journal with the company's fleet server once ([Fleet] in the settings; the "
                     "token from the keychain or VENTROVA_FLEET_TOKEN), say what was done, and end"},
#endif
};

QString helpText()
{
    QString files = QStringLiteral("  settings (window places, Log choices, file folders): %1\n"
                                   "  a recording's samples until it is saved: %2\n"
                                   "  the visit journal: %3\n")
                        .arg(QDir::toNativeSeparators(DeskSettingsPath()), QDir::toNativeSeparators(LogRecoveryPath()),
                             QDir::toNativeSeparators(JournalPath()));
#ifdef VENTROVA_FLEET
    files += QStringLiteral("  the fleet's journals, as last synced: %1\n").arg(QDir::toNativeSeparators(FleetFolder()));
#endif
    files += QStringLiteral("  ") + PortNamingText() + QLatin1Char('\n');
    return HelpText(QStringLiteral("ventdesk"),
                    QLatin1String(MainWindowCaption)
                        + QStringLiteral(": the service program for the controller of a Ventrova XL air-handling unit.\n"
                                         "It reads the controller's values and settings over a serial port, changes and "
                                         "sends settings, saves and loads them, and records values in a log.\n\n"
                                         "From a script, without a window, each ending with exit code 0 when done and 1 "
                                         "with the reason when not:\n"
                                         "  ventdesk --port N --get FILE.ctl [--yes]\n"
                                         "  ventdesk --port N --send FILE.ctl [--yes]\n"
                                         "  ventdesk --port N --report NAME [--yes]"),
                    Options, files);
}

// `ventdesk --verify-journal [FILE]` checks the journal's hash chain without a window.
int verifyJournal(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const JournalVerdict verdict = VerifyJournalFile(arguments.size() > 2 ? arguments.at(2) : JournalPath());
    std::fputs(verdict.text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    return verdict.exitCode;
}

// `ventdesk --port N --get|--send|--report ...`: the work of a visit without a window. The
// report draws its graphs and pages on a platform of Qt's: the offscreen one, which needs no
// display, except on Windows.
int scriptCommand(int argc, char** argv)
{
    const ScriptCommand command = ReadScriptCommand(ArgumentsOf(argc, argv));
    if (!command.wrong.isEmpty()) {
        std::fprintf(stderr, "ventdesk: %s. 'ventdesk --help' lists the options.\n", qPrintable(command.wrong));
        return 2;
    }
    if (command.action != ScriptCommand::Report) {
        const QCoreApplication app(argc, argv);
        return RunScriptCommand(command);
    }
#ifndef Q_OS_WIN
    qputenv("QT_QPA_PLATFORM", "offscreen"); // Windows always has its desktop, and ships no other platform
#endif
    const QGuiApplication app(argc, argv);
    return RunScriptCommand(command);
}

#ifdef VENTROVA_FLEET
int fleetSync(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "ventdesk: --fleet-sync takes no argument: %s\n", argv[2]);
        return 2;
    }
    const QCoreApplication app(argc, argv);
    return RunFleetSyncCommand(DeskSettingsPath(), JournalPath());
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--verify-journal") == 0)
        return verifyJournal(argc, argv);
#ifdef VENTROVA_FLEET
    if (argc >= 2 && std::strcmp(argv[1], "--fleet-sync") == 0)
        return fleetSync(argc, argv);
#endif
    if (AsksForScriptCommand(ArgumentsOf(argc, argv)))
        return scriptCommand(argc, argv);
    // Before the application object: --help and a wrong option need no display.
    const CommandLine line = ReadCommandLine(ArgumentsOf(argc, argv), Options);
    if (line.outcome != CommandLine::Run) {
        const QCoreApplication core(argc, argv); // knows the program's folder
        return AnswerCommandLine(line, QStringLiteral("ventdesk"), helpText());
    }

    PrepareWindowSystem();
    QApplication app(argc, argv);
    // Qt shows no task bar text apart from the window caption; the application
    // name is what the desktop groups and names the program by.
    QApplication::setApplicationName(QLatin1String(ApplicationTitle));
    try {
        CreateForms();
        RestoreDeskSettings(DeskSettingsPath());
        KeepDeskSettingsWritten(DeskSettingsPath());
        ProgramEnd end; // its last writes come when the application quits
        Form1->show();
        Form3->OfferRecoveredLog(Form1);
        if (!end.ended()) // a signal during the question at start has ended it
            app.exec();
    } catch (const std::exception& error) {
        dialogs().showError(nullptr, QLatin1String(ApplicationTitle), QString::fromLocal8Bit(error.what()));
    }
    DestroyForms();
    return 0;
}
