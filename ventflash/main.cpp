/*
 * Chooses between three ways to run from the arguments: an upload without a window, a printed
 * answer such as the help, or the uploader window. Upload options are looked for first, then the
 * command line is read against Options, and only when that yields Run is the form built. Each way
 * creates its own application object, the light QCoreApplication where no window is needed, and
 * its result becomes the exit code.
 */
#include "CommandLine.h"
#include "Dialogs.h"
#include "SerialPorts.h"
#include "SettingsLocation.h"
#include "UploadCommand.h"
#include "UploaderWindow.h"
#include "Version.h"

#include <QApplication>
#include <cstdio>
#include <exception>

namespace {

const QString WindowTitle = QLatin1String(VentflashTitle);

// ventflash's options, one line each.
// ventflash's options, one line each. The upload from a script is answered before the
// rest is read: its options take values after them.
constexpr ProgramOption Options[] = {
    HelpOption,
    {"--port", "N: the boot loader's serial port, for --write"},
    {"--write", "FILE.hex: upload the file and read it back, with a progress line on standard error"},
    {"--baud", "RATE: with --write, the line rate: 19200 (the default), 38400, 57600 or 115200"},
    {"--no-verify", "with --write: do not read the flash back; the exit code then says only that every block was written"},
};

// An application object must exist when this is called, because applicationDirPath() takes the
// program's folder from it.
QString helpText()
{
    QString files = QStringLiteral("  the port number, file name, baud rate and Verify: %1\n")
                        .arg(SettingsPlacesText(QCoreApplication::applicationDirPath(), SettingsConfigFolder()));
    files += QStringLiteral("  ") + PortNamingText() + QLatin1Char('\n');
    return HelpText(QStringLiteral("ventflash"),
                    WindowTitle
                        + QStringLiteral(": uploads an Intel HEX firmware file into the controller of a Ventrova XL "
                                         "air-handling unit\nthrough its microcontroller's serial boot loader.\n\n"
                                         "From a script, without a window, ending with exit code 0 when every byte was "
                                         "written and verified and 1 with the reason when not:\n"
                                         "  ventflash --port N --write FILE.hex [--baud 115200] [--no-verify]"),
                    Options, files);
}

} // namespace

int main(int argc, char** argv)
{
    if (AsksForUploadCommand(ArgumentsOf(argc, argv))) {
        const UploadCommand command = ReadUploadCommand(ArgumentsOf(argc, argv));
        if (!command.wrong.isEmpty()) {
            std::fprintf(stderr, "ventflash: %s. 'ventflash --help' lists the options.\n", qPrintable(command.wrong));
            // 2 stands for arguments that make no command, which lets a script tell them from 1,
            // an upload that was not completed.
            return 2;
        }
        const QCoreApplication app(argc, argv);
        return RunUploadCommand(command);
    }
    // Before the application object: --help and a wrong option need no display.
    const CommandLine line = ReadCommandLine(ArgumentsOf(argc, argv), Options);
    if (line.outcome != CommandLine::Run) {
        const QCoreApplication core(argc, argv); // knows the program's folder
        return AnswerCommandLine(line, QStringLiteral("ventflash"), helpText());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(WindowTitle);
    // The application object stays outside the try block: the form is destroyed on the way to the
    // handler, but the error box still needs a live QApplication.
    try {
        TForm1 form;
        form.show();
        return app.exec();
    } catch (const std::exception& error) {
        dialogs().showError(nullptr, WindowTitle, QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
