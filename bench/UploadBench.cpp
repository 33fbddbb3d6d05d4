// Upload of a 64 KiB image through bootsim, paced as a real line at the rate the host
// set on the port: ventflash's window, shown and painting its logs, bar and title as the
// engineer sees them, against stm32flash writing the same file, each through a fresh
// simulator.
//   1. Without read-back, at 115,200 and at 19,200 baud: ventflash and stm32flash -w.
//   2. 115,200 baud with read-back: ventflash with Verify, stm32flash -w -v.
// Each run is repeated (3 times unless the first argument says otherwise); the median
// is printed with the payload rate against the line's limit of baud / 11 bytes a second
// (start, 8 data, parity, stop). On the display when there is one (run it under xvfb-run
// for a real X server), else on the offscreen platform, which paints into its own buffer.
#include "BootProtocol.h"
#include "FlashTesting.h"
#include "PortChoice.h"
#include "UploaderWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Port = 9;
constexpr int PayloadBytes = 64 * 1024;

// Seconds from the upload button to "PROGRAMMING READY "; -1 when it failed.
double ventflashUpload(const QString& hex, const QString& settings, int baud, bool verify)
{
    ActivePort = 0;
    ActiveBaud = DefaultBaudRate;
    TForm1 window;
    window.setSettingsPath(settings);
    window.show();
    window.findChild<QSpinBox*>(QStringLiteral("UpDownComNr"))->setValue(Port);
    auto* rate = window.findChild<QComboBox*>(QStringLiteral("ComboBoxBaud"));
    rate->setCurrentIndex(rate->findText(QString::number(baud)));
    window.findChild<QCheckBox*>(QStringLiteral("CheckBoxVerify"))->setChecked(verify);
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

double stm32flashUpload(const QString& hex, int baud, bool verify)
{
    QStringList arguments{QStringLiteral("-w"), hex};
    if (verify)
        arguments << QStringLiteral("-v");
    QElapsedTimer timer;
    timer.start();
    return flashtesting::runStm32flash(Port, arguments, nullptr, baud) == 0 ? double(timer.nsecsElapsed()) / 1e9 : -1;
}

// The median of `runs` uploads, each through a fresh bootsim; -1 when one failed.
double median(int runs, const std::function<double()>& upload)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        flashtesting::BootSimulator simulator;
        const double seconds = simulator.start(Port, {}) ? upload() : -1;
        if (seconds < 0)
            return -1;
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char* who, int baud, double seconds)
{
    const double limit = baud / 11.0;
    std::printf("  %-24s %6d baud %7.2f s  %8.1f bytes/s  %5.1f %% of the line limit\n", who, baud, seconds,
                PayloadBytes / seconds, 100.0 * PayloadBytes / seconds / limit);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const QString hex = dir.filePath(QStringLiteral("64KiB.hex"));
    if (!flashtesting::writeHex(hex, {{0x08000000, flashtesting::randomBytes(PayloadBytes, 64)}})) {
        std::fprintf(stderr, "objcopy could not make the HEX file\n");
        return 1;
    }
    const QString settings = dir.filePath(QStringLiteral("default.ini"));

    const double fast = median(runs, [&] { return ventflashUpload(hex, settings, 115200, false); });
    const double peer = median(runs, [&] { return stm32flashUpload(hex, 115200, false); });
    const double slow = median(runs, [&] { return ventflashUpload(hex, settings, 19200, false); });
    const double slowPeer = median(runs, [&] { return stm32flashUpload(hex, 19200, false); });
    const double fastVerified = median(runs, [&] { return ventflashUpload(hex, settings, 115200, true); });
    const double peerVerified = median(runs, [&] { return stm32flashUpload(hex, 115200, true); });
    if (fast < 0 || peer < 0 || slow < 0 || slowPeer < 0 || fastVerified < 0 || peerVerified < 0) {
        std::fprintf(stderr, "an upload failed (%.2f, %.2f, %.2f, %.2f, %.2f, %.2f s)\n", fast, peer, slow, slowPeer,
                     fastVerified, peerVerified);
        return 1;
    }
    std::printf("Upload of 64 KiB through bootsim, paced at the host's rate, 8E1, ventflash's window shown on %s;"
                " median of %d runs:\n",
                qPrintable(QGuiApplication::platformName()), runs);
    std::printf("Without read-back:\n");
    report("ventflash", 115200, fast);
    report("stm32flash -w", 115200, peer);
    report("ventflash", 19200, slow);
    report("stm32flash -w", 19200, slowPeer);
    std::printf("  ventflash / stm32flash at 115200: %.3f (goal at most 1.05)\n", fast / peer);
    std::printf("  ventflash / stm32flash at 19200: %.3f (goal at most 1.05)\n", slow / slowPeer);
    std::printf("  ventflash 19200 / 115200: %.2f times faster (goal at least 5)\n", slow / fast);
    std::printf("With read-back:\n");
    report("ventflash, Verify", 115200, fastVerified);
    report("stm32flash -w -v", 115200, peerVerified);
    std::printf("  ventflash / stm32flash at 115200: %.3f\n", fastVerified / peerVerified);
    return 0;
}
