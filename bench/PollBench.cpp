// Poll rate of ventdesk against ventsim at 9600-baud pacing, and what a poll costs
// ventdesk: CPU time (ticks, receiving, decoding, redrawing the pages) and wake-ups (the
// voluntary context switches), first as the machine is, then with a busy loop on another
// core. Both from getrusage: over every thread of the process, and of the main thread
// alone. A poll is counted when ventdesk stores its reply, so the benchmark reads nothing
// of ventsim's output while it measures: all the main thread's wake-ups are ventdesk's.
// Runs the real main window: on the display when there is one (run it under xvfb-run for
// a real X server), else on the offscreen platform.
// Usage: bench_poll [seconds of each half]   (default 20)
#include "AppStart.h"
#include "MainWindow.h"
#include "RunFor.h"
#include "ValueNews.h"
#include "VentsimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <sys/resource.h>

namespace {

// The paint events of every widget, by object name (class name for the unnamed), so that
// what redraws at each poll can be read beside the figures.
class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString name = object->objectName();
            ++counts[name.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : name];
        }
        return false;
    }
    std::map<QString, int> counts;
};

// One exchange on the wire: a 3-byte request and a 403-byte reply, 10 bits a byte at 9600 baud.
constexpr double ExchangeWireSeconds = (3 + 403) * 10 / 9600.0;

struct Usage {
    double user = 0, system = 0; // seconds
    long wakeUps = 0;            // voluntary context switches
    long preempted = 0;          // involuntary ones
};

// `who` is RUSAGE_SELF (every thread) or RUSAGE_THREAD (the calling one).
Usage usage(int who)
{
    rusage r{};
    getrusage(who, &r);
    return {r.ru_utime.tv_sec + r.ru_utime.tv_usec / 1e6, r.ru_stime.tv_sec + r.ru_stime.tv_usec / 1e6, r.ru_nvcsw,
            r.ru_nivcsw};
}

// Runs ventdesk for `seconds` and prints one line of figures; false when nothing was polled.
bool measure(const char* what, double seconds, const int& answered)
{
    const int pollsBefore = answered;
    const Usage before = usage(RUSAGE_SELF);
    const Usage mainBefore = usage(RUSAGE_THREAD);
    QElapsedTimer wall;
    wall.start();
    runFor(seconds);
    const Usage mainAfter = usage(RUSAGE_THREAD);
    const Usage after = usage(RUSAGE_SELF);
    const double elapsed = wall.elapsed() / 1000.0;
    const int polls = answered - pollsBefore;
    if (polls == 0) {
        std::fprintf(stderr, "no poll was answered\n");
        return false;
    }
    const double user = after.user - before.user;
    const double system = after.system - before.system;
    const double period = elapsed / polls;
    const double mainCpu = mainAfter.user - mainBefore.user + mainAfter.system - mainBefore.system;
    std::printf("  %-20s %5d %7.3f s %6.2f   %6.2f ms (%5.2f + %5.2f)  %7.1f  %6.1f   %6.2f ms  %7.1f\n", what, polls,
                period, period / ExchangeWireSeconds, 1000 * (user + system) / polls, 1000 * user / polls,
                1000 * system / polls, double(after.wakeUps - before.wakeUps) / polls,
                double(after.preempted - before.preempted) / polls, 1000 * mainCpu / polls,
                double(mainAfter.wakeUps - mainBefore.wakeUps) / polls);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::max(5.0, std::atof(argv[1])) : 20;
    // The simulator's link goes here, not into the engineer's ports folder, and the journal
    // and settings beside it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", config.filePath(QStringLiteral("data")).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWindowSystem(); // as ventdesk does
    QApplication app(argc, argv);

    VentsimProcess sim({"--port", "1"});
    if (!sim.waitReady()) {
        std::fprintf(stderr, "ventsim did not start\n");
        return 1;
    }

    int answered = 0; // process replies that ventdesk has stored so far
    QObject::connect(&News(), &ValueNews::processBlockStored, [&answered] { ++answered; });
    CreateForms();
    Form1->show();
    runFor(3); // the link settles into its rhythm

    std::printf("ventdesk polling ventsim at 9600-baud pacing, %.0f s each (the wire takes %.3f s an exchange):\n",
                seconds, ExchangeWireSeconds);
    std::printf("  %-20s %5s %9s %6s   %-26s %7s  %6s   %-18s\n", "", "polls", "period", "/wire",
                "CPU a poll (user + sys)", "wake-ups", "preempted", "main thread: CPU, wake-ups");
    bool ok = measure("cores as they are", seconds, answered);

    QProcess busy; // a busy loop for the scheduler to place beside ventdesk
    busy.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    ok = busy.waitForStarted() && ok && measure("another core busy", seconds, answered);
    busy.kill();
    busy.waitForFinished();

    PaintCounter paints; // a third run, for what redraws
    app.installEventFilter(&paints);
    const int pollsBefore = answered;
    runFor(seconds / 2);
    app.removeEventFilter(&paints);
    const int polls = std::max(1, answered - pollsBefore);
    std::printf("  paint events a poll (the cores as they are):");
    for (const auto& [name, count] : paints.counts)
        if (count >= polls / 2)
            std::printf(" %s %.1f", qPrintable(name), double(count) / polls);
    std::printf("\n");

    DestroyForms();
    sim.stop();
    std::printf("  goals with another core busy: at most 1 ms of CPU and 8 wake-ups a poll\n");
    return ok ? 0 : 1;
}
