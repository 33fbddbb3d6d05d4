// A long run of ventdesk's real main window against a misbehaving ventsim: every
// half minute ventsim is restarted with another fault (now and then it stays away for
// a while first), the Log recorder samples every 2 s, and "Get" and "Send" are pressed
// now and then. Counts the polls, the faults and how long ventdesk took to get a good
// process reply after each, and watches the resident memory. The window runs in a
// child process, so that a crash shows as such instead of ending the benchmark.
// Runs on the display when there is one (under xvfb-run), else offscreen.
// Usage: bench_soak [minutes]   (default 30)
#include "AppStart.h"
#include "DeviceLink.h"
#include "LogRecorder.h"
#include "LogWindow.h"
#include "MainWindow.h"
#include "RunFor.h"
#include "ScriptedDialogs.h"
#include "TextColourButton.h"
#include "UpDown.h"
#include "ValueStore.h"
#include "VentsimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double PhaseSeconds = 30;   // one fault setting of ventsim
constexpr double AwaySeconds = 10;    // ventsim stopped in the "stopped" phase
constexpr int GetPeriodMs = 20000;    // "Get" this often, "Send" half-way between
constexpr int SentValueId = 3;        // the control value that "Send" changes
constexpr int StatusWatchMs = 5;      // far shorter than a reply takes on the line
// While ventsim is away its link is gone, and port n falls back to /dev/ttyS<n-1>; on port 1
// ventdesk would poll the machine's own serial port (often its console) in those spells.
// The last port of the selector seldom has a device behind it.
constexpr int SoakPort = 16;

struct Phase {
    const char* kind;
    QStringList options;
};

const Phase Phases[] = {
    {"silence", {"--silent", "--every", "7"}},
    {"bad checksum", {"--bad-checksum", "--every", "5"}},
    {"pause in a frame", {"--pause", "500", "--every", "6"}},
    {"stray bytes", {"--stray", "20", "--every", "5"}},
    {"wrong echo", {"--wrong-echo", QString::number(SentValueId)}},
    {"stopped", {}},
};

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line; !(line = status.readLine()).isEmpty();)
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// What the program's own allocations hold, apart from pages that the allocator keeps:
// tells a leak from a resident set that grows by fragmentation or by libraries' caches.
long heapInUseKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class Soak {
public:
    int run(double minutes);

private:
    double now() const { return m_clock.elapsed() / 1000.0; }
    void simulatorSaid(const QByteArray& line);
    void faultInjected(const QString& kind, double since);
    void watchStatus();
    void startLog();
    void pressGet();
    void pressSend();
    bool nextPhase(int phase);
    // Starts ventsim on the soak's port with these fault options; false when it did not link.
    bool startSimulator(const QStringList& options);
    void report(double minutes) const;

    std::unique_ptr<VentsimProcess> m_sim;
    ScriptedDialogs m_dialogs;
    QElapsedTimer m_clock;
    QString m_phaseKind;
    QString m_status;
    int m_requests = 0, m_answered = 0, m_writes = 0;
    int m_gets = 0, m_getsRefused = 0, m_sends = 0, m_sendsRefused = 0;
    std::map<QString, int> m_faults;
    std::map<QString, std::vector<double>> m_recoveries;
    std::vector<std::pair<QString, double>> m_unrecovered; // kind, since when
    long m_warmKiB = -1, m_endKiB = -1;
    long m_warmHeapKiB = -1, m_endHeapKiB = -1;
    double m_warmMinutes = 0;
    std::vector<std::tuple<double, long, long>> m_residentTrail; // minutes, resident and heap KiB after each phase
};

void Soak::simulatorSaid(const QByteArray& line)
{
    if (line.startsWith("<- ProcessRequest"))
        ++m_requests;
    const bool write = line.startsWith("<- ControlsWrite:");
    m_writes += write;
    if (line.contains("(silent)") || line.contains("(faulted)") || (write && m_phaseKind == "wrong echo"))
        faultInjected(m_phaseKind, now());
}

void Soak::faultInjected(const QString& kind, double since)
{
    ++m_faults[kind];
    m_unrecovered.emplace_back(kind, since);
}

// Each poll shows "Reading process ..." and then, when a good reply came in, "Process received ...".
void Soak::watchStatus()
{
    const QString status = Form1->LabelInfo->text();
    if (status == m_status)
        return;
    m_status = status;
    if (status != QLatin1String(ProcessReceivedText))
        return;
    ++m_answered;
    for (const auto& [kind, since] : m_unrecovered)
        m_recoveries[kind].push_back(now() - since);
    m_unrecovered.clear();
}

void Soak::startLog()
{
    Form1->BitBtnLog->click();
    Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->setValue(MinLogInterval);
    Form3->findChild<QPushButton*>(QStringLiteral("ButtonStart"))->click();
}

// The buttons are disabled while the link is busy or lost: such a press is counted as refused.
void Soak::pressGet()
{
    if (!Form1->BitBtnHaal->isEnabled())
        return void(++m_getsRefused);
    ++m_gets;
    Form1->BitBtnHaal->click();
}

void Soak::pressSend()
{
    if (!Form1->BitBtnZend->isEnabled())
        return void(++m_sendsRefused);
    ++m_sends;
    ControlValues[SentValueId] = DeviceValues[SentValueId] ^ 1; // something to write
    m_dialogs.answers = {true};
    Form1->BitBtnZend->click();
}

bool Soak::startSimulator(const QStringList& options)
{
    m_sim = std::make_unique<VentsimProcess>(
        QStringList{"--verbose", "--port", QString::number(SoakPort)} + options,
        [this](const QByteArray& line) { simulatorSaid(line); });
    return m_sim->waitReady();
}

// Restarts ventsim with the phase's fault; the restart itself is a fault of its own.
bool Soak::nextPhase(int phase)
{
    const Phase& next = Phases[phase % std::size(Phases)];
    m_sim->stop();
    const bool away = next.options.isEmpty();
    if (away)
        runFor(AwaySeconds);
    m_phaseKind = QString::fromLatin1(next.kind);
    if (!startSimulator(next.options))
        return false;
    faultInjected(away ? QStringLiteral("stopped %1 s").arg(AwaySeconds) : QStringLiteral("restarted"), now());
    return true;
}

int Soak::run(double minutes)
{
    m_clock.start();
    m_phaseKind = QString::fromLatin1(Phases[0].kind);
    if (!startSimulator(Phases[0].options)) {
        std::fprintf(stderr, "ventsim did not start\n");
        return 1;
    }
    CreateForms();
    Form1->UpDown1->setPosition(SoakPort);
    Form1->show();
    startLog();

    QTimer statusWatch;
    QObject::connect(&statusWatch, &QTimer::timeout, [this] { watchStatus(); });
    statusWatch.start(StatusWatchMs);
    QTimer get;
    QObject::connect(&get, &QTimer::timeout, [this] {
        pressGet();
        QTimer::singleShot(GetPeriodMs / 2, [this] { pressSend(); });
    });
    get.start(GetPeriodMs);
    const double total = 60 * minutes;

    bool running = true;
    for (int phase = 1; running && now() < total; ++phase) {
        runFor(std::min(PhaseSeconds, total - now()));
        m_residentTrail.emplace_back(now() / 60, residentKiB(), heapInUseKiB());
        if (phase == std::ssize(Phases) || m_warmKiB < 0) // warm once every fault has been through
            std::tie(m_warmMinutes, m_warmKiB, m_warmHeapKiB) = m_residentTrail.back();
        running = now() >= total || nextPhase(phase);
    }
    m_endKiB = residentKiB();
    m_endHeapKiB = heapInUseKiB();
    get.stop();
    statusWatch.stop();
    report(minutes);
    std::printf("  log recorder: %d points at a %d s interval, still running: %s\n", LogPointCount,
                Form3->findChild<QSpinBox*>(QStringLiteral("UpDownLogInt"))->value(), LoggingActive ? "yes" : "no");
    DestroyForms();
    m_sim->stop();
    if (!running)
        std::fprintf(stderr, "ventsim did not restart\n");
    return running ? 0 : 1;
}

void Soak::report(double minutes) const
{
    std::printf("soak of ventdesk against ventsim: %.1f min\n", minutes);
    std::printf("  polls: %d process requests reached ventsim, %d good process replies shown by ventdesk\n",
                m_requests, m_answered);
    std::printf("  Get pressed %d (%d times disabled), Send pressed %d (%d times disabled), %d writes reached ventsim\n",
                m_gets, m_getsRefused, m_sends, m_sendsRefused, m_writes);
    int total = 0;
    for (const auto& [kind, count] : m_faults)
        total += count;
    std::printf("  faults injected: %d; recoveries (first good process reply after the fault), seconds:\n", total);
    for (const auto& [kind, count] : m_faults) {
        const auto found = m_recoveries.find(kind);
        if (found == m_recoveries.end()) {
            std::printf("    %-18s %5d faults, no recovery\n", qPrintable(kind), count);
            continue;
        }
        const std::vector<double>& times = found->second;
        std::printf("    %-18s %5d faults, %5zu recovered: min %.2f  median %.2f  max %.2f\n", qPrintable(kind), count,
                    times.size(), *std::min_element(times.begin(), times.end()), median(times),
                    *std::max_element(times.begin(), times.end()));
    }
    std::printf("  faults not yet recovered at the end: %zu\n", m_unrecovered.size());
    std::printf("  resident memory: %ld KiB after warm-up (minute %.1f), %ld KiB at the end, growth %ld KiB "
                "(limit 1024)\n", m_warmKiB, m_warmMinutes, m_endKiB, m_endKiB - m_warmKiB);
    std::printf("  heap in use: %ld KiB after warm-up, %ld KiB at the end, growth %ld KiB\n", m_warmHeapKiB,
                m_endHeapKiB, m_endHeapKiB - m_warmHeapKiB);
    std::printf("  on the way (minute: resident KiB / heap KiB):");
    for (size_t i = 0; i < m_residentTrail.size(); i += 2) {
        const auto& [minute, resident, heap] = m_residentTrail[i];
        std::printf(" %.1f: %ld/%ld", minute, resident, heap);
    }
    std::printf("\n");
}

int runWindow(int argc, char** argv, double minutes)
{
    QTemporaryDir config; // the simulator's link goes here, not into the engineer's ports folder
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareWindowSystem(); // as ventdesk does
    QApplication app(argc, argv);
    return Soak().run(minutes);
}

} // namespace

int main(int argc, char** argv)
{
    const double minutes = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 30;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
        return runWindow(argc, argv, minutes);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        std::perror("bench_soak");
        return 1;
    }
    if (WIFSIGNALED(status)) {
        std::printf("  crashes: 1 (the window process died of signal %d)\n", WTERMSIG(status));
        return 1;
    }
    std::printf("  crashes: 0 (the window process ran to the end and exited with %d)\n", WEXITSTATUS(status));
    return WEXITSTATUS(status);
}
