/*
 * Sorts a program's arguments into its own options, Qt's and unknown ones, and turns the result
 * into a decision to run or an exit code. ReadCommandLine passes over Qt's options without
 * recording them. Its result and the text from HelpText are what AnswerCommandLine takes, and that
 * is where the printing happens. No state is kept between calls.
 */
#include "CommandLine.h"

#include <QTextStream>
#include <algorithm>
#include <cstdio>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// What Qt's application object takes from the command line (one dash or two): with a
// value, as the next argument or after "=", and without one.
constexpr const char* QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                              "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                              "display", "geometry", "style", "stylesheet", "name", "title",
                                              "visual", "qmljsdebugger"};
constexpr const char* QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// "-platform" or "--platform=offscreen" names "platform"; an argument without a dash names nothing.
QString qtOptionName(const QString& argument, bool* valueAttached)
{
    // This return leaves *valueAttached unwritten, so the caller sets it to false beforehand.
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    // "--platform=offscreen" becomes "platform=offscreen"; the "=" at index 8 then cuts it to
    // "platform". A lone "-" gives an empty name, which is in neither table.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const int equals = name.indexOf(QLatin1Char('='));
    *valueAttached = equals >= 0;
    return equals >= 0 ? name.left(equals) : name;
}

template <std::size_t N>
bool among(const char* const (&names)[N], const QString& name)
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* known) { return name == QLatin1String(known); });
}

} // namespace

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

CommandLine ReadCommandLine(const QStringList& arguments, std::span<const ProgramOption> options)
{
    CommandLine line;
    // The loop goes on after an unknown option, because a later --help still overrides Wrong.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String(HelpOption.name) || argument == QLatin1String("-h")) {
            line.outcome = CommandLine::ShowHelp;
            return line; // whatever else stands there
        }
        // Own options are compared whole and before Qt's, so "--help=x" is no match here, and a
        // name in both lists counts as the program's.
        const auto own = std::find_if(options.begin(), options.end(),
                                      [&](const ProgramOption& option) { return argument == QLatin1String(option.name); });
        if (own != options.end()) {
            line.chosen << argument;
            continue;
        }
        bool valueAttached = false;
        const QString qtName = qtOptionName(argument, &valueAttached);
        // A flag with a value attached, such as "-sync=1", falls through and ends as Wrong.
        if (among(QtFlags, qtName) && !valueAttached)
            continue;
        if (among(QtOptionsWithValue, qtName)) {
            // The next argument is skipped unread: in "-platform -h" the "-h" is taken as the
            // value and shows no help. With nothing after the option, the loop simply ends.
            if (!valueAttached)
                ++i; // its value
            continue;
        }
        // Only the first unknown argument is kept for the message.
        if (line.outcome != CommandLine::Wrong) {
            line.outcome = CommandLine::Wrong;
            line.wrong = argument;
        }
    }
    return line;
}

QString HelpText(const QString& program, const QString& about, std::span<const ProgramOption> options,
                 const QString& files)
{
    QString text;
    QTextStream out(&text);
    out << about << "\n\nUsage: " << program << " [option]\n\nOptions:\n";
    for (const ProgramOption& option : options) {
        const bool help = QLatin1String(option.name) == QLatin1String(HelpOption.name);
        const QString names = (help ? QStringLiteral("-h, ") : QString()) + QString::fromLatin1(option.name);
        // "-h, --help" has 10 characters and gets 12 spaces, so the help texts line up; a name
        // longer than 22 is not cut, only shifts its own text.
        out << "  " << names.leftJustified(22) << ' ' << option.help << '\n';
    }
    out << "  Qt's own options (-platform, -style, ...) are passed on to Qt.\n\nFiles:\n" << files;
    if (!files.endsWith(QLatin1Char('\n')))
        out << '\n';
    return text;
}

int AnswerCommandLine(const CommandLine& line, const QString& program, const QString& helpText)
{
    switch (line.outcome) {
    case CommandLine::Run:
        return -1;
    case CommandLine::ShowHelp:
        std::fputs(helpText.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Wrong:
        std::fprintf(stderr, "%s: unknown option '%s'. '%s --help' lists the options.\n", qPrintable(program),
                     qPrintable(line.wrong), qPrintable(program));
        return 2;
    }
    // Reached only by a value outside the enumeration; the switch returns for each named outcome.
    return 2;
}

bool StreamIsTerminal(std::FILE* stream)
{
#ifdef Q_OS_WIN
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}
