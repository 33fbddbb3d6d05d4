// ventsim: the Ventrova XL controller on a pseudo-terminal, for trying and testing ventdesk.
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// quitOnSignals fills both ends: the handler writes to [1] and the event loop watches [0]. They
// are global because a signal handler is passed nothing but the signal number.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where only async-signal-safe calls such as write() are allowed, so it
// must not call Qt. The byte's value carries nothing: its arrival alone makes the other end
// readable and wakes the event loop.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(signalPipe[1], &byte, 1);
}

// SIGINT, SIGTERM and SIGHUP end the event loop, so that the link is removed on the way out.
void quitOnSignals(QCoreApplication& app)
{
    // Without the pair no handler is installed, and the signals keep their default action, which
    // ends the process without running destructors.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    // The pair and the notifier come before the handlers, so a signal that arrives before exec()
    // leaves its byte waiting in the socket and ends the loop as soon as it runs.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action{};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

// Clears `*ok` on failure but never sets it, so one flag gathers the result of several calls and
// main can report every wrong option before it gives up. Both bounds are allowed: with 1 to 255,
// "255" passes and "256" does not.
int number(const QCommandLineParser& parser, const QString& option, int low, int high, bool* ok)
{
    bool valid = false;
    const int value = parser.value(option).toInt(&valid);
    // `valid` is needed besides the range, as toInt() gives 0 for text that is no number, and 0
    // lies within the range of options such as --pause.
    if (!valid || value < low || value > high) {
        *ok = false;
        qCritical("ventsim: --%s wants a whole number from %d to %d", qPrintable(option), low, high);
    }
    // A rejected value is returned too, so the caller must look at `*ok` before using it.
    return value;
}

// "ID=VALUE" for --set.
std::optional<std::pair<int, int32_t>> controlSetting(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('='));
    bool idOk = false;
    bool valueOk = false;
    // value() gives an empty string for a part that is not there, and toInt() then fails, so "7"
    // is refused without reading past the list. "7=1=2" converts both times and is caught by the
    // count of parts.
    const int id = parts.value(0).toInt(&idOk);
    const int value = parts.value(1).toInt(&valueOk);
    if (parts.size() != 2 || !idOk || !valueOk || id < 0 || id >= ValuesPerBlock || value < -32768 || value > 32767) {
        qCritical("ventsim: --set wants ID=VALUE, ID from 0 to %d, VALUE from -32768 to 32767: %s",
                  ValuesPerBlock - 1, qPrintable(text));
        return std::nullopt;
    }
    return std::pair<int, int32_t>(id, value);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ventsim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates the controller of a Ventrova XL unit on a pseudo-terminal linked as COMn in\n"
        "the ports folder ($XDG_CONFIG_HOME/ventrova/ports, ~/.config by default), so that\n"
        "ventdesk finds it as port n. Answers ProcessRequest, ControlsRequest and ControlsWrite\n"
        "with their 403-byte frames and takes the settings of ControlsWrite2 (which gets no\n"
        "answer). Runs until Ctrl+C or SIGTERM, then removes its link.\n"
        "\n"
        "Faults hit every request that asks for a reply, or every n-th with --every n."));
    parser.addHelpOption();
    parser.addOptions({
        {{"p", "port"}, "Link the pseudo-terminal as COM<n> (default 1).", "n", "1"},
        {{"v", "verbose"}, "Print every frame received and every reply sent."},
        {"byte-time", "Microseconds each byte takes on the line (default 1042: 9600 baud, "
                      "10 bits a byte; 0 sends a reply at once).", "us", "1042"},
        {"cold-start", "Start as a unit just switched on: the fans ramp up from 0 m3/h "
                       "(by default they run at the setpoints from the first reply)."},
        {"silent", "Fault: do not answer."},
        {"bad-checksum", "Fault: send the reply with a wrong checksum."},
        {"pause", "Fault: pause this long in the middle of the reply.", "ms", "0"},
        {"stray", "Fault: put this many noise bytes on the line before the reply.", "n", "0"},
        {"every", "Faults hit only every n-th reply (default 1: all).", "n", "1"},
        {"wrong-echo", "Fault: take value k of every ControlsWrite one higher than written, "
                       "so that its WriteEcho differs there.", "k"},
        {"set", "Start with control ID (0 to 199) at VALUE (-32768 to 32767) in place of the "
                "model's value; may be given several times.", "ID=VALUE"},
    });
    // Handles --help and unknown options itself by ending the process, so what follows sees only
    // options from the list above.
    parser.process(app);

    bool ok = true;
    SimulatorOptions options;
    // Options left out come through number() as well, with the default text given in the list.
    options.port = number(parser, "port", 1, 255, &ok);
    options.byteTimeUs = number(parser, "byte-time", 0, 1000000, &ok);
    options.verbose = parser.isSet("verbose");
    options.coldStart = parser.isSet("cold-start");
    options.silent = parser.isSet("silent");
    options.badChecksum = parser.isSet("bad-checksum");
    options.pauseMs = number(parser, "pause", 0, 60000, &ok);
    options.strayBytes = number(parser, "stray", 0, 1000, &ok);
    options.faultEvery = number(parser, "every", 1, 1000000, &ok);
    // This option has no default text, so number() would refuse it when absent. The field then
    // keeps its -1.
    if (parser.isSet("wrong-echo"))
        options.wrongEcho = number(parser, "wrong-echo", 0, ValuesPerBlock - 1, &ok);
    // Settings are kept in the order given, repeated IDs included. A bad one does not stop the
    // loop, so each bad one gets its message.
    for (const QString& setting : parser.values("set")) {
        const std::optional<std::pair<int, int32_t>> parsed = controlSetting(setting);
        if (parsed)
            options.settings << *parsed;
        else
            ok = false;
    }
    if (!ok)
        return 2;

    // Declared before the simulator, which keeps a reference to it: locals are destroyed in
    // reverse order, so the stream outlives its user.
    QTextStream out(stdout);
    Simulator simulator(options, out);
    // Must come before start(), so that a signal arriving once the link exists goes through the
    // event loop.
    quitOnSignals(app);
    QString error;
    if (!simulator.start(&error)) {
        qCritical("ventsim: %s", qPrintable(error));
        return 1;
    }
    // VentsimProcess takes a line beginning "ventsim: controller on COM" as the sign that the port
    // is linked, so that wording must stay the same there. Qt::endl also flushes, without which
    // the line could sit in the buffer when stdout is a pipe.
    out << "ventsim: controller on COM" << options.port << " (" << simulator.linkPath() << " -> "
        << simulator.hostPath() << "); Ctrl+C stops it" << Qt::endl;
    return app.exec();
}
