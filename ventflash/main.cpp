#include "CommandLine.h"
#include "Dialogs.h"
#include "SerialPorts.h"
#include "SettingsLocation.h"
#include "UploaderWindow.h"
#include "Version.h"

#include <QApplication>
#include <exception>

namespace {

const QString WindowTitle = QLatin1String(VentflashTitle);

// ventflash's options, one line each.
constexpr ProgramOption Options[] = {
    HelpOption,
};

QString helpText()
{
    QString files = QStringLiteral("  the port number, file name, baud rate and Verify: %1\n")
                        .arg(SettingsPlacesText(QCoreApplication::applicationDirPath(), SettingsConfigFolder()));
    files += QStringLiteral("  ") + PortNamingText() + QLatin1Char('\n');
    return HelpText(QStringLiteral("ventflash"),
                    WindowTitle
                        + QStringLiteral(": uploads an Intel HEX firmware file into the controller of a Ventrova XL "
                                         "air-handling unit\nthrough its microcontroller's serial boot loader."),
                    Options, files);
}

} // namespace

int main(int argc, char** argv)
{
    // Before the application object: --help and a wrong option need no display.
    const CommandLine line = ReadCommandLine(ArgumentsOf(argc, argv), Options);
    if (line.outcome != CommandLine::Run) {
        const QCoreApplication core(argc, argv); // knows the program's folder
        return AnswerCommandLine(line, QStringLiteral("ventflash"), helpText());
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(WindowTitle);
    try {
        TForm1 form;
        form.show();
        return app.exec();
    } catch (const std::exception& error) {
        dialogs().showError(nullptr, WindowTitle, QString::fromLocal8Bit(error.what()));
        return 1;
    }
}
