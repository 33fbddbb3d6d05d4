// Poll rate of ventdesk against ventsim at 9600-baud pacing, and the CPU time that
// ventdesk spends per poll (ticks, receiving, decoding, redrawing the pages).
// Runs the real main window for a while: on the display when there is one (run it under
// xvfb-run for a real X server), else on the offscreen platform.
// Usage: bench_poll [seconds]   (default 30)
#include "AppStart.h"
#include "MainWindow.h"
#include "RunFor.h"
#include "VentsimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// One exchange on the wire: a 3-byte request and a 403-byte reply, 10 bits a byte at 9600 baud.
constexpr double ExchangeWireSeconds = (3 + 403) * 10 / 9600.0;

struct CpuTime {
    double user = 0, system = 0;
};

CpuTime cpuTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6, usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(5.0, std::atof(argv[1])) : 30;
    QTemporaryDir config; // the simulator's link goes here, not into the engineer's ports folder
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int answered = 0; // requests that ventsim has answered so far
    VentsimProcess sim({"--verbose", "--port", "1"},
                       [&answered](const QByteArray& line) { answered += line.startsWith("<- ProcessRequest"); });
    if (!sim.waitReady()) {
        std::fprintf(stderr, "ventsim did not start\n");
        return 1;
    }

    CreateForms();
    Form1->show();
    runFor(3); // the link settles into its rhythm

    const int pollsBefore = answered;
    const CpuTime cpuBefore = cpuTime();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds);
    const CpuTime cpuAfter = cpuTime();
    const double user = cpuAfter.user - cpuBefore.user;
    const double system = cpuAfter.system - cpuBefore.system;
    const double elapsed = wall.elapsed() / 1000.0;
    const int polls = answered - pollsBefore;

    DestroyForms();
    sim.stop();
    if (polls == 0) {
        std::fprintf(stderr, "no poll was answered\n");
        return 1;
    }
    const double period = elapsed / polls;
    std::printf("polls against ventsim at 9600-baud pacing: %d in %.1f s\n", polls, elapsed);
    std::printf("  %.1f polls a minute, poll period %.3f s\n", 60 / period, period);
    std::printf("  poll period / wire time of one exchange (%.3f s): %.2f\n", ExchangeWireSeconds,
                period / ExchangeWireSeconds);
    std::printf("  CPU time of ventdesk: %.2f ms a poll (user %.2f ms, system %.2f ms; %.1f %% of one core)\n",
                1000 * (user + system) / polls, 1000 * user / polls, 1000 * system / polls,
                100 * (user + system) / elapsed);
    return 0;
}
