/*
 * Reads an upload's options and carries the upload out, driving the same boot loader exchange as
 * the window but with printed lines in place of memos. RunUploadCommand loads the file before it
 * opens the port, then lets a timer tick and arriving bytes call one step that advances the
 * exchange, feeds the tracker and shows progress. The exchange and the loaded image keep their
 * state in globals such as ImageEnd, WriteOffset and LastUploadEnd, so one upload runs at a time
 * in the process. The exit code comes from how that exchange ended.
 */
#include "UploadCommand.h"

#include "BootProtocol.h"
#include "CommandLine.h"
#include "EndSignals.h"
#include "ComPort.h"
#include "HexLoader.h"
#include "LineLog.h"
#include "UploadProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int StepMs = 10;             // the window's timer
constexpr qint64 ProgressPeriodMs = 500; // a progress line at most this often, besides the phases

void print(std::FILE* stream, const QString& text)
{
    // The flush sends each line out at once; a redirected stdout is otherwise buffered in blocks,
    // and its lines would come late and out of step with stderr.
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The action log, line by line on standard output.
class PrintedLog final : public LineLog {
public:
    void append(const QString& line) override { print(stdout, line); }
    void deleteLastLine() override {} // a printed line stands
};

// What the window's receive log shows of every byte is not for a script's output.
class NoLog final : public LineLog {
public:
    void append(const QString&) override {}
    void deleteLastLine() override {}
};

// The progress line on standard error: rewritten in place on a terminal, otherwise a
// line at each phase and every ProgressPeriodMs, so that a log file stays short.
class ProgressLine {
public:
    ProgressLine() : m_terminal(StreamIsTerminal(stderr)) {}

    void show(const UploadProgress& progress, UploadPhase phase, qint64 nowMs, bool last)
    {
        // Only the first line of the text goes here; the second, on what the controller holds, is
        // printed once at the end by RunUploadCommand.
        const QString text = QStringLiteral("%1% %2").arg(qRound(progress.fraction * 100)).arg(progress.text.section(QLatin1Char('\n'), 0, 0));
        // A repeated text is dropped even at the end, so the closing step adds no second last
        // line. Within a phase, after a line at 1200 ms, a new text at 1650 ms is skipped and one
        // at 1700 ms is shown.
        if (text == m_shown || (!last && phase == m_phase && nowMs - m_shownAt < ProgressPeriodMs))
            return;
        m_shown = text;
        m_phase = phase;
        m_shownAt = nowMs;
        if (m_terminal) {
            // The padding overwrites what is left of a longer text shown before.
            std::fprintf(stderr, "\r%-79s", text.toLocal8Bit().constData());
            if (last)
                std::fputc('\n', stderr);
            std::fflush(stderr);
        } else {
            print(stderr, text);
        }
    }

private:
    bool m_terminal;
    QString m_shown;
    // An upload that has started is no longer Idle, so its first step shows a line without waiting
    // out the period.
    UploadPhase m_phase = UploadPhase::Idle;
    qint64 m_shownAt = 0;
};

bool isOption(const QString& argument)
{
    for (const char* name : {"--port", "--write", "--baud", "--no-verify"})
        if (argument == QLatin1String(name))
            return true;
    return false;
}

// The file read into HexImage; false, with the window's words, when it cannot be uploaded.
bool loadImage(const QString& file, LineLog& log)
{
    QString reason;
    if (!LoadHexFile(file, log, &reason)) {
        print(stderr, QStringLiteral("Cannot open file \"%1\". %2").arg(file, reason));
        return false;
    }
    // A file that could be opened may still be malformed or empty, which only the loader's results
    // tell.
    if (LoadStatus != LoadValid || ImageEnd == 0) {
        log.append(QStringLiteral("!! Nothing to download. !!"));
        print(stderr, QStringLiteral("Not started: ") +
                          (LoadStatus != LoadValid ? QStringLiteral("the file is not valid.") : QStringLiteral("the file holds no data.")));
        return false;
    }
    return true;
}

} // namespace

bool AsksForUploadCommand(const QStringList& arguments)
{
    // Help wins wherever it stands, even after --write, where it would otherwise be taken as the
    // file name.
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h")))
        return false;
    return std::any_of(arguments.begin(), arguments.end(), isOption);
}

UploadCommand ReadUploadCommand(const QStringList& arguments)
{
    UploadCommand command;
    // Keeps the first complaint: a --write without a value is reported as such, not replaced by
    // the later check for a missing file.
    auto wrong = [&](const QString& why) {
        if (command.wrong.isEmpty())
            command.wrong = why;
    };
    bool portGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Another upload option is never taken as a value: in "--port --write a.hex" the port
        // stays without one and is refused, while --write still gets its file.
        const bool valueFollows = i + 1 < arguments.size() && !isOption(arguments[i + 1]);
        const QString value = valueFollows ? arguments[i + 1] : QString();
        if (argument == QLatin1String("--no-verify")) {
            command.verify = false;
            continue;
        }
        if (!isOption(argument)) {
            wrong(QStringLiteral("unknown option '%1'").arg(argument));
            continue;
        }
        i += valueFollows ? 1 : 0;
        bool number = false;
        if (argument == QLatin1String("--port")) {
            portGiven = true;
            command.port = value.toInt(&number);
            if (!number || command.port < 1)
                wrong(QStringLiteral("--port takes a port number of 1 or more"));
        } else if (argument == QLatin1String("--write")) {
            command.file = value;
            if (value.isEmpty())
                wrong(QStringLiteral("--write takes a file name"));
        } else {
            command.baud = value.toInt(&number);
            if (!number || std::find(std::begin(UploadBaudRates), std::end(UploadBaudRates), command.baud) == std::end(UploadBaudRates))
                wrong(QStringLiteral("--baud takes one of 19200, 38400, 57600 and 115200"));
        }
    }
    if (command.file.isEmpty())
        wrong(QStringLiteral("--write FILE.hex names the file to upload"));
    else if (!portGiven)
        wrong(QStringLiteral("--port N names the boot loader's port"));
    return command;
}

int RunUploadCommand(const UploadCommand& command)
{
    PrintedLog actions;
    if (!loadImage(command.file, actions))
        return 1;
    ComPort port;
    port.setBaudRate(command.baud);
    port.setParity(SerialLine::Parity::Even);
    port.setPortNumber(command.port);
    if (!port.open()) {
        actions.append(QStringLiteral("!! Comport not opened. !!"));
        print(stderr, QStringLiteral("Not started: the port is not open. Port %1: %2").arg(command.port).arg(port.closedReason()));
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    NoLog received;
    UploadTracker tracker;
    ProgressLine progress;
    auto step = [&] {
        StepBootExchange(port, actions, clock.elapsed());
        const UploadSnapshot& upload = tracker.observe(CurrentUploadPhase(), WriteOffset / WriteBlockSize,
                                                       clock.elapsed() / 1e3, VerifyOffset / ReadBlockSize);
        progress.show(DescribeUpload(upload), upload.phase, clock.elapsed(), !UploadRunning());
    };
    // The bytes are handed over first so that the step can act on them at once, not up to 10 ms
    // later at the next tick.
    QObject::connect(&port, &SerialLine::dataReceived, &port, [&](const QByteArray& bytes) {
        ReceiveBootBytes(bytes, received);
        step();
    });
    // A kill stops the upload as "Stop" does, and the exit code and last lines say so.
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::received, &port, [&](int signalNumber) {
        actions.append(QStringLiteral("Ended by signal %1.").arg(signalNumber));
        StopUpload();
    });
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &port, step);
    VerifyAfterWrite = command.verify;
    StartUpload(clock.elapsed());
    tracker.start(ImageEnd, clock.elapsed() / 1e3, VerifyAfterWrite);
    // The ticks also wake the blocking wait below, so the exchange can notice its time-out while
    // the device stays silent.
    timer.start(StepMs);
    // The exchange ends itself: done, refused, or out of time when the device stops answering.
    while (UploadRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    timer.stop();
    // A signal stops the upload without a step, so its outcome has not been shown yet.
    step(); // the last progress line
    port.close();
    const UploadSnapshot& upload = tracker.observe(CurrentUploadPhase(), WriteOffset / WriteBlockSize, clock.elapsed() / 1e3,
                                                   VerifyOffset / ReadBlockSize);
    const QString held = ControllerStateAfter(upload);
    if (!held.isEmpty())
        print(stderr, held);
    else if (LastUploadEnd == UploadEnd::Completed && !command.verify)
        print(stderr, QStringLiteral("The program is written but was not verified (--no-verify)."));
    // Completed covers an upload without read-back too, so --no-verify still gives 0.
    return LastUploadEnd == UploadEnd::Completed ? 0 : 1;
}
