// bootsim: the microcontroller's serial boot loader on a pseudo-terminal, for trying
// ventflash (or any flasher that speaks the USART protocol) without a device.
#include "BootLoader.h"
#include "PseudoTerminal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <poll.h>

using namespace bootsim;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int DefaultBaud = 19200; // until the host sets a rate it knows

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t saveRequested = 0;

struct Options {
    int port = 2;
    int baud = 0; // 0: the rate the host set on the port
    double speed = 1.0; // 0: no pacing at all
    bool lineUnpaced = false; // the flash keeps its times (scaled by speed), the line has none
    QString savePath;
    QString flashPath; // what the flash holds at start; empty: erased
    Faults faults;
};

const char* const Description =
    "Stands in for the microcontroller's serial boot loader (USART protocol: sync 0x7F,\n"
    "Get, Get Version, Get ID, Read Memory, Go, Write Memory, Extended Erase) on a\n"
    "pseudo-terminal linked as COMn in the ports folder. Product id 0x415, 1 MiB of\n"
    "flash at 0x08000000 in 2 KiB pages. The line is paced like 8E1 at the baud rate\n"
    "that the host set on the port (19200 until it sets one), or at --baud; a page\n"
    "erase takes 22 ms and programming 82 us a double word.\n"
    "Signals: SIGUSR1 saves the flash (with --save); SIGINT and SIGTERM save and stop.\n"
    "stm32flash reads its line settings back and refuses a pseudo-terminal, which drops\n"
    "the parity flag; run it with LD_PRELOAD=libkeep_termios.so from the build folder.";

bool parseOptions(const QCoreApplication& app, Options& options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Link the device as COM<n> (default 2)."),
                                  QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Pace the line at <rate> whatever the host sets (default: the "
                                                 "host's rate)."),
                                  QStringLiteral("rate"));
    const QCommandLineOption speed(QStringLiteral("speed"),
                                   QStringLiteral("Run the line and the flash <factor> times faster (default 1)."),
                                   QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption fast(QStringLiteral("fast"), QStringLiteral("No pacing: answer at once (for tests)."));
    const QCommandLineOption fastLine(QStringLiteral("fast-line"),
                                      QStringLiteral("No pacing of the line, but erasing and programming take their "
                                                     "time (divided by --speed)."));
    const QCommandLineOption save(QStringLiteral("save"),
                                  QStringLiteral("Write the flash (1 MiB) to <file> on SIGUSR1 and at exit."),
                                  QStringLiteral("file"));
    const QCommandLineOption silent(QStringLiteral("silent"),
                                    QStringLiteral("Never answer, as a device that is not in its boot loader."));
    const QCommandLineOption nack(QStringLiteral("nack"),
                                  QStringLiteral("Answer NACK in place of the n-th ACK (default the first) at <point>: "
                                                 "sync, command, address, length, data or erase."),
                                  QStringLiteral("point[@n]"));
    const QCommandLineOption readProtected(QStringLiteral("read-protected"),
                                           QStringLiteral("Refuse Read Memory with NACK, as a device under read "
                                                          "protection does."));
    const QCommandLineOption corrupt(QStringLiteral("corrupt"),
                                     QStringLiteral("Store the byte that a write puts at <address> (0x08000000 "
                                                    "upwards) with its lowest bit flipped, as a faulty flash cell "
                                                    "would, and ACK the write as usual."),
                                     QStringLiteral("address"));
    const QCommandLineOption flash(QStringLiteral("flash"),
                                   QStringLiteral("Start with the flash holding <file> (1 MiB at most) from "
                                                  "0x08000000 on, the rest erased, as a device programmed before."),
                                   QStringLiteral("file"));
    parser.addOptions({port, baud, speed, fast, fastLine, save, flash, silent, nack, readProtected, corrupt});
    parser.process(app);

    bool portOk = false, baudOk = false, speedOk = false;
    options.port = parser.value(port).toInt(&portOk);
    options.baud = parser.isSet(baud) ? parser.value(baud).toInt(&baudOk) : 0;
    baudOk = baudOk || !parser.isSet(baud);
    options.speed = parser.isSet(fast) ? 0.0 : parser.value(speed).toDouble(&speedOk);
    options.lineUnpaced = parser.isSet(fastLine);
    options.savePath = parser.value(save);
    options.flashPath = parser.value(flash);
    options.faults.silent = parser.isSet(silent);
    options.faults.readProtected = parser.isSet(readProtected);
    if (!portOk || options.port < 1 || !baudOk || options.baud < 0 || (!parser.isSet(fast) && (!speedOk || options.speed <= 0))) {
        std::fprintf(stderr, "bootsim: --port, --baud and --speed take positive numbers\n");
        return false;
    }
    if (parser.isSet(nack) && !parseNackFault(parser.value(nack).toStdString(), options.faults)) {
        std::fprintf(stderr, "bootsim: --nack takes sync, command, address, length, data or erase, with @n\n");
        return false;
    }
    if (parser.isSet(corrupt)) {
        bool ok = false;
        const qlonglong address = parser.value(corrupt).toLongLong(&ok, 0);
        if (!ok || address < FlashBase || address >= qlonglong(FlashBase) + FlashSize) {
            std::fprintf(stderr, "bootsim: --corrupt takes an address in the flash, 0x08000000 to 0x080FFFFF\n");
            return false;
        }
        options.faults.corruptAddress = address;
    }
    return true;
}

bool loadFlash(const Options& options, BootLoader& boot)
{
    if (options.flashPath.isEmpty())
        return true;
    QFile file(options.flashPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(FlashSize)) {
        std::fprintf(stderr, "bootsim: --flash takes a readable file of 1 MiB at most\n");
        return false;
    }
    const QByteArray bytes = file.readAll();
    return boot.preload(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void saveFlash(const Options& options, const BootLoader& boot)
{
    if (options.savePath.isEmpty())
        return;
    QSaveFile file(options.savePath);
    const auto& flash = boot.flash();
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(flash.data()), qint64(flash.size())) != qint64(flash.size())
        || !file.commit())
        std::fprintf(stderr, "bootsim: cannot save the flash to %s\n", qPrintable(options.savePath));
}

// Both directions of the serial line. A byte reaches the other end one byte time after
// the line is free; the device starts its answer when its work is done.
class PacedLine {
public:
    explicit PacedLine(const Options& options)
        : m_paced(options.speed > 0 && !options.lineUnpaced), m_speed(options.speed)
    {
    }

    // Bytes that cross the line from now on take the time of `baud`.
    void setRate(int baud) { m_byteTime = m_paced ? scaled(byteTime(baud), m_speed) : Duration(0); }

    void fromHost(uint8_t byte, Clock::time_point now)
    {
        m_toDeviceFree = std::max(m_toDeviceFree, now) + m_byteTime;
        m_toDevice.push_back({m_toDeviceFree, byte});
    }

    // Feeds the bytes that have reached the device and queues its answers.
    void deliver(BootLoader& boot, Clock::time_point now)
    {
        while (!m_toDevice.empty() && m_toDevice.front().at <= now) {
            const Timed received = m_toDevice.front();
            m_toDevice.pop_front();
            const Answer answer = boot.receive(received.byte);
            if (!answer.note.empty())
                std::printf("%s\n", answer.note.c_str());
            const Clock::time_point ready = received.at + (m_speed > 0 ? scaled(answer.work, m_speed) : Duration(0));
            for (uint8_t byte : answer.bytes) {
                m_toHostFree = std::max(m_toHostFree, ready) + m_byteTime;
                m_toHost.push_back({m_toHostFree, byte});
            }
        }
    }

    // Sends the answer bytes that have crossed the line; drops them when no host listens.
    void send(PseudoTerminal& terminal, bool hostPresent, Clock::time_point now)
    {
        std::vector<uint8_t> due;
        while (!m_toHost.empty() && m_toHost.front().at <= now) {
            due.push_back(m_toHost.front().byte);
            m_toHost.pop_front();
        }
        if (hostPresent && !due.empty())
            terminal.write(due.data(), int(due.size())); // what finds no room is lost, as on an overrun UART
    }

    // Time until the next byte arrives somewhere; negative when the line is quiet. To the
    // nanosecond: rounded up to whole milliseconds, each of a block's three answers would
    // come up to 1 ms late, a tenth of the block's time at 115,200 baud.
    Duration waitTime(Clock::time_point now) const
    {
        Clock::time_point next = Clock::time_point::max();
        if (!m_toDevice.empty())
            next = m_toDevice.front().at;
        if (!m_toHost.empty())
            next = std::min(next, m_toHost.front().at);
        if (next == Clock::time_point::max())
            return Duration(-1);
        if (next <= now)
            return Duration(0);
        return next - now;
    }

private:
    struct Timed {
        Clock::time_point at;
        uint8_t byte;
    };
    static Duration scaled(Duration d, double speed) { return Duration(Duration::rep(double(d.count()) / speed)); }

    bool m_paced;
    double m_speed;
    Duration m_byteTime{0};
    Clock::time_point m_toDeviceFree{};
    Clock::time_point m_toHostFree{};
    std::deque<Timed> m_toDevice;
    std::deque<Timed> m_toHost;
};

void installSignals(sigset_t* waitMask)
{
    struct sigaction action{};
    action.sa_handler = [](int signal) {
        if (signal == SIGUSR1)
            saveRequested = 1;
        else
            stopRequested = 1;
    };
    sigemptyset(&action.sa_mask);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : {SIGINT, SIGTERM, SIGUSR1}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&blocked, signal);
    }
    // Delivered only while waiting in ppoll, so that no request slips past a check.
    sigprocmask(SIG_BLOCK, &blocked, waitMask);
}

timespec asTimespec(Duration wait)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    return timespec{time_t(seconds.count()), long((wait - seconds).count())};
}

// Waits up to `wait` (negative: without end) for bytes from the host or a signal. With
// no host on the port the pseudo-terminal reports a hang-up at once, so then it naps
// instead.
short waitForHost(const PseudoTerminal& terminal, Duration wait, bool hostPresent, const sigset_t& waitMask)
{
    constexpr Duration Nap = std::chrono::milliseconds(10);
    pollfd watch{terminal.fd(), POLLIN, 0};
    if (!hostPresent) {
        const timespec nap = asTimespec(wait < Duration(0) || wait > Nap ? Nap : wait);
        ppoll(nullptr, 0, &nap, &waitMask);
        const timespec none{0, 0};
        ppoll(&watch, 1, &none, &waitMask);
        return watch.revents;
    }
    const timespec timeout = asTimespec(wait);
    ppoll(&watch, 1, wait < Duration(0) ? nullptr : &timeout, &waitMask);
    return watch.revents;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bootsim"));
    Options options;
    if (!parseOptions(app, options))
        return 2;
    BootLoader boot(options.faults);
    if (!loadFlash(options, boot))
        return 2;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // The hang-up of the device end is how bootsim knows whether a host has the port open.
    PseudoTerminal terminal(PseudoTerminal::HostEnd::LeftToHost);
    QString error;
    if (!terminal.open(&error) || !terminal.linkAsPort(options.port, &error)) {
        std::fprintf(stderr, "bootsim: %s\n", qPrintable(error));
        return 1;
    }
    sigset_t waitMask;
    installSignals(&waitMask);
    std::printf("bootsim: COM%d -> %s, product id 0x%03X, 8E1 %s%s\n", options.port,
                qPrintable(terminal.hostPath()), ProductId,
                options.baud > 0 ? qPrintable(QStringLiteral("at %1 baud").arg(options.baud)) : "at the host's rate",
                options.speed <= 0 ? ", not paced" : options.lineUnpaced ? ", line not paced" : "");

    PacedLine line(options);
    int rate = 0;
    bool hostPresent = false;
    uint8_t buffer[4096];
    while (!stopRequested) {
        if (saveRequested) {
            saveRequested = 0;
            saveFlash(options, boot);
        }
        Clock::time_point now = Clock::now();
        line.deliver(boot, now);
        line.send(terminal, hostPresent, now);

        const short events = waitForHost(terminal, line.waitTime(now), hostPresent, waitMask);
        const bool present = !(events & POLLHUP);
        if (present != hostPresent)
            std::printf("%s\n", present ? "host opened the port" : "host closed the port");
        hostPresent = present;
        if (events & POLLIN) {
            now = Clock::now();
            // The host sets its rate before it sends; the boot loader measures it from the sync byte.
            const int hostRate = options.baud > 0 ? options.baud : terminal.hostBaudRate();
            const int newRate = hostRate > 0 ? hostRate : DefaultBaud;
            if (newRate != rate) {
                rate = newRate;
                line.setRate(rate);
                std::printf("line at %d baud\n", rate);
            }
            const int got = terminal.read(buffer, int(sizeof buffer));
            for (int i = 0; i < got; ++i)
                line.fromHost(buffer[i], now);
        }
    }
    saveFlash(options, boot);
    return 0;
}
