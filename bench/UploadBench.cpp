// Upload of a 64 KiB image through bootsim at 19,200 baud, paced as a real line:
// ventflash's window against stm32flash writing the same file (no verify), each
// through a fresh simulator. Prints both times, their ratio and the payload rate
// against the line's limit of 19,200 / 11 bytes a second (start, 8 data, parity, stop).
#include "BootProtocol.h"
#include "FlashTesting.h"
#include "UploaderWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int Port = 9;
constexpr int PayloadBytes = 64 * 1024;
constexpr double LineLimit = 19200.0 / 11.0;

// Seconds from the upload button to "PROGRAMMING READY "; -1 when it failed.
double ventflashUpload(const QString& hex, const QString& settings)
{
    TForm1 window;
    window.setSettingsPath(settings);
    window.findChild<QSpinBox*>(QStringLiteral("UpDownComNr"))->setValue(Port);
    window.findChild<QLineEdit*>(QStringLiteral("EditFileName"))->setText(hex);
    window.Timer1Timer(); // opens the port
    const uint32_t done = DoneCount;
    QElapsedTimer timer;
    timer.start();
    window.findChild<QPushButton*>(QStringLiteral("ButtonDownload"))->click();
    auto* log = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    while (DoneCount == done && !log->toPlainText().contains(QStringLiteral("!! ")))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // the 10 ms timer wakes it
    return DoneCount == done ? -1 : double(timer.nsecsElapsed()) / 1e9;
}

double stm32flashUpload(const QString& hex)
{
    QElapsedTimer timer;
    timer.start();
    return flashtesting::runStm32flash(Port, {QStringLiteral("-w"), hex}) == 0 ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

void report(const char* who, double seconds)
{
    std::printf("  %-10s %7.2f s  %7.1f bytes/s  %5.1f %% of the line limit\n", who, seconds,
                PayloadBytes / seconds, 100.0 * PayloadBytes / seconds / LineLimit);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    const QString hex = dir.filePath(QStringLiteral("64KiB.hex"));
    if (!flashtesting::writeHex(hex, {{0x08000000, flashtesting::randomBytes(PayloadBytes, 64)}})) {
        std::fprintf(stderr, "objcopy could not make the HEX file\n");
        return 1;
    }

    double ventflash = -1, stm32flash = -1;
    {
        flashtesting::BootSimulator simulator;
        if (simulator.start(Port, {}))
            ventflash = ventflashUpload(hex, dir.filePath(QStringLiteral("default.ini")));
    }
    {
        flashtesting::BootSimulator simulator;
        if (simulator.start(Port, {}))
            stm32flash = stm32flashUpload(hex);
    }
    if (ventflash < 0 || stm32flash < 0) {
        std::fprintf(stderr, "an upload failed (ventflash %.2f s, stm32flash %.2f s)\n", ventflash, stm32flash);
        return 1;
    }
    std::printf("Upload of 64 KiB through bootsim at 19200 baud 8E1 (line limit %.1f bytes/s):\n", LineLimit);
    report("ventflash", ventflash);
    report("stm32flash", stm32flash);
    std::printf("  ratio ventflash / stm32flash: %.3f\n", ventflash / stm32flash);
    return 0;
}
