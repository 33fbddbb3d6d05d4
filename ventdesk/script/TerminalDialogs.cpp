/*
 * Answers the program's dialogs on a command line: text goes out through print(), and a yes/no
 * question is settled by the --yes flag or by a typed line. askOkCancel() gets that line from
 * ReadTerminalLine(), which keeps the event loop turning while it waits. The choice, port and file
 * dialogs ask nothing and return -1 or an empty path.
 */
#include "TerminalDialogs.h"

#include "CommandLine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <cstdio>

namespace {

// Flushes after each line, so that text is out before a wait for input begins.
void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

bool TerminalDialogs::askOkCancel(QWidget*, const QString& title, const QString& text)
{
    print(stdout, title + QStringLiteral(": ") + text);
    if (m_yes) {
        print(stdout, QStringLiteral("Answered yes by --yes."));
        return true;
    }
    std::fputs("Type y and Enter to go on, anything else to stop: ", stdout);
    std::fflush(stdout);
    // Noted apart from the answer, because an empty answer also comes from end of input or from
    // m_giveUp; the hint about --yes fits just the case of no terminal.
    const bool terminal = StreamIsTerminal(stdin);
    const std::optional<QString> answer = ReadTerminalLine(m_giveUp);
    if (!answer) {
        // Ends the prompt's line, which was printed without a newline.
        print(stdout, QString());
        if (!terminal)
            print(stderr, QStringLiteral("No answer: standard input is no terminal. Give --yes to answer yes."));
        return false;
    }
    const QString word = answer->trimmed().toLower();
    return word == QLatin1String("y") || word == QLatin1String("yes");
}

int TerminalDialogs::askChoice(QWidget*, const QString& title, const QString& text, const QStringList&)
{
    print(stderr, title + QStringLiteral(": ") + text);
    return -1;
}

void TerminalDialogs::showError(QWidget*, const QString& title, const QString& text, const QString& detail)
{
    print(stderr, title + QStringLiteral(": ") + text + (detail.isEmpty() ? QString() : QLatin1Char('\n') + detail));
}

int TerminalDialogs::choosePort(QWidget*, const QString&, const QList<SerialPortEntry>&, int) { return -1; }

QString TerminalDialogs::runOpenFileDialog(QWidget*, const FileDialogOptions&, const QString&) { return {}; }

QString TerminalDialogs::runSaveFileDialog(QWidget*, const FileDialogOptions&, const QString&) { return {}; }

std::optional<QString> ReadTerminalLine(const std::function<bool()>& giveUp)
{
    if (!StreamIsTerminal(stdin))
        return std::nullopt;
#ifndef Q_OS_WIN
    // A terminal reads a line at a time: readable means a whole line (or its end) waits.
    QSocketNotifier typed(fileno(stdin), QSocketNotifier::Read);
    bool ready = false;
    QObject::connect(&typed, &QSocketNotifier::activated, &typed, [&] {
        ready = true;
        // The typed line stays unread until fgets below, so an enabled notifier would keep firing.
        typed.setEnabled(false);
    });
    while (!ready && !giveUp())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!ready)
        return std::nullopt;
#else
    // A Windows console gives no readiness to wait on: the read below blocks until the line
    // comes, so what gives up meanwhile is only seen before it.
    if (giveUp())
        return std::nullopt;
#endif
    // fgets keeps the newline in the buffer; askOkCancel() trims it before comparing.
    char line[256];
    if (!std::fgets(line, sizeof line, stdin))
        return std::nullopt;
    return QString::fromLocal8Bit(line);
}
