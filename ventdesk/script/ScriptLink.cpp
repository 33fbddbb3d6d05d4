#include "ScriptLink.h"

#include "LinkState.h"
#include "RxBuffer.h"
#include "ValueNews.h"
#include "ValueStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <cstdio>
#include <cstring>

namespace {

// A controller that answers nothing within this long after the port opened is not there:
// the link's own life after a frame.
constexpr int FirstAnswerMs = LinkTimeoutTicks * LinkTickMs;
// A read of the control block: every attempt gets its poll period, and a little more.
constexpr int ReadMs = (ControlsReadAttempts + 1) * PollPeriodTicks * LinkTickMs;
// A Send's two writes, their echo and the process reply that shows them; the link's own
// time-out ends it sooner when the controller falls silent.
constexpr int SendMs = 4 * PollPeriodTicks * LinkTickMs + FirstAnswerMs;

// A write whose echo never came: nobody knows what the controller holds now.
constexpr const char* NoEchoText = "Ventrova XL did not answer the write: read the settings again with Get.";

bool routine(const char* text)
{
    return std::strcmp(text, ReadingProcessText) == 0 || std::strcmp(text, ProcessReceivedText) == 0 ||
           std::strcmp(text, NoConnectionText) == 0;
}

bool failureText(const char* text)
{
    for (const char* failed : {ReadFailedText, SendReadFailedText, SendGivenUpText, WrongDataText})
        if (std::strcmp(text, failed) == 0)
            return true;
    return false;
}

void say(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

ScriptLink::ScriptLink(int port) : m_port(port)
{
    ResetDeviceLink();
    ValuesStale = 1; // nothing is confirmed by the device yet
    ProcessValuesStale = 1;
    m_line.setHolding(true); // the tick takes what arrived, as in the window
    QObject::connect(&m_line, &SerialLine::dataReceived, &m_line, [](const QByteArray& bytes) { ReceiveBytes(bytes); });
    m_timer.setInterval(LinkTickMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_line, [this] { tick(); });
    // A control block's write whose echo has not come when the second frame's turn comes
    // is a failure of the Send.
    QObject::connect(&News(), &ValueNews::controlsWriteGoingOut, &m_line, [this] { m_echoDue = true; });
    QObject::connect(&News(), &ValueNews::controlsEchoChecked, &m_line, [this] { m_echoDue = false; });
    QObject::connect(&News(), &ValueNews::secondWriteDue, &m_line, [this] {
        if (m_echoDue)
            fail(QLatin1String(NoEchoText));
    });
    QObject::connect(&m_endSignals, &EndSignals::received, &m_line,
                     [this](int signalNumber) { fail(QStringLiteral("Ended by signal %1.").arg(signalNumber)); });
}

ScriptLink::~ScriptLink() { close(); }

void ScriptLink::tick()
{
    m_line.deliverHeld();
    DeviceLink(m_line, *this);
}

void ScriptLink::fail(const QString& text)
{
    if (m_failure.isEmpty())
        m_failure = text;
}

bool ScriptLink::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done() && m_failure.isEmpty()) {
        if (deadline.hasExpired()) {
            fail(QLatin1String(NoConnectionText));
            break;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); // the tick's timer wakes it
    }
    return m_failure.isEmpty() && done();
}

bool ScriptLink::connect()
{
    m_line.setPortNumber(m_port);
    if (!m_line.open()) {
        const QString reason = m_line.closedReason();
        fail(QStringLiteral("Port %1: Closed%2").arg(m_port).arg(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
        return false;
    }
    say(QStringLiteral("Port %1: Open").arg(m_port));
    m_timer.start();
    return waitFor([this] { return m_live; }, FirstAnswerMs);
}

bool ScriptLink::readSettings()
{
    m_settingsRead = false;
    const QMetaObject::Connection stored =
        QObject::connect(&News(), &ValueNews::controlBlockStored, &m_line, [this](ControlsSource source) {
            if (source == ControlsSource::ReadFromController)
                m_settingsRead = true;
        });
    LinkState = GetControls;
    const bool read = waitFor([this] { return m_settingsRead; }, ReadMs);
    QObject::disconnect(stored);
    return read;
}

bool ScriptLink::readForSend(std::vector<int32_t>& madeAgainst)
{
    m_readForSend = false;
    LinkState = ReadBeforeSend;
    if (!waitFor([this] { return m_readForSend; }, ReadMs))
        return false;
    madeAgainst = m_madeAgainst;
    return true;
}

bool ScriptLink::sendConfirmed()
{
    m_confirmed = false;
    if (!SendAfterQuestion(*this))
        return false; // failure() holds what the status line said
    return waitFor([this] { return m_confirmed; }, SendMs);
}

void ScriptLink::cancelSend() { SendQuestionCancelled(); }

void ScriptLink::close()
{
    m_timer.stop();
    m_line.close();
}

void ScriptLink::showStatus(const char* text, StatusColour)
{
    if (std::strcmp(text, ProcessReceivedText) == 0 && !m_live) {
        m_live = true;
        say(QLatin1String(text));
    } else if (std::strcmp(text, NoConnectionText) == 0 && m_live) {
        m_live = false; // at start the link counts as lost until the first reply
        fail(QLatin1String(text));
    } else if (!routine(text)) {
        say(QLatin1String(text));
    }
    if (failureText(text))
        fail(QLatin1String(text));
    if (std::strcmp(text, SendConfirmedText) == 0)
        m_confirmed = true;
}

void ScriptLink::controlsReadForSend(std::span<const int32_t> madeAgainst)
{
    m_madeAgainst.assign(madeAgainst.begin(), madeAgainst.end());
    m_readForSend = true;
}
