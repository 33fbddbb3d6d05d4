#pragma once
#include <QString>
#include <QStringList>
#include <cstdio>
#include <span>

// The command line of both programs: a few options of their own, the options of Qt's
// application object (-platform, -style, ...) passed on, and nothing else. Read before
// the application object exists, so that --help and a wrong option need no display.
struct ProgramOption {
    const char* name; // "--help"
    const char* help; // one line for --help
};

struct CommandLine {
    enum Outcome { Run, ShowHelp, Wrong };
    Outcome outcome = Run;
    QStringList chosen; // the program's own options given, by name
    QString wrong;      // for Wrong: the argument that is not understood
};

// The option that every program's table holds; "-h" counts as it too.
inline constexpr ProgramOption HelpOption{"--help", "show this text and end"};

// argv[1] to argv[argc - 1].
QStringList ArgumentsOf(int argc, char** argv);

// `arguments` without the program's name, read against the program's `options`.
CommandLine ReadCommandLine(const QStringList& arguments, std::span<const ProgramOption> options);

// The text that --help prints: `about`, the options, then `files` (where the program keeps
// what it keeps).
QString HelpText(const QString& program, const QString& about, std::span<const ProgramOption> options,
                 const QString& files);

// For ShowHelp prints `helpText` on standard output and gives 0; for Wrong names the
// argument on standard error and gives 2; for Run gives -1 (the program runs).
int AnswerCommandLine(const CommandLine& line, const QString& program, const QString& helpText);

// Whether `stream` (stdin, stderr) is a terminal, not a pipe, a file or nothing: a program run
// from a script asks questions and rewrites its progress line only at a terminal.
bool StreamIsTerminal(std::FILE* stream);
