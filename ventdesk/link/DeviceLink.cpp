#include "DeviceLink.h"

#include "Frames.h"
#include "LinkState.h"
#include "RxBuffer.h"
#include "SerialLine.h"
#include "ValueNews.h"
#include "ValueStore.h"

#include <algorithm>
#include <utility>
#include <vector>

int32_t PollCountdown = 0;
int32_t LinkTimeout = 0;
int32_t LinkAlive = 0;
int32_t ProcessReplyAge = 0;
AwaitedReply Awaited = AwaitedReply::Nothing;

static_assert(LiveReplyAgeTicks * LinkTickMs == LiveReplyAgeMs && LiveReplyAgeMs == 2 * PollPeriodTicks * LinkTickMs,
              "values live for two poll periods");

namespace {

// What a "Send" still waits for before the status line may call it confirmed.
struct SendCheck {
    bool active = false;   // a Send is being carried out; nothing has failed so far
    bool wrote = false;    // a frame went out
    bool echoDue = false;  // the control block went out, its echo not yet examined
    bool replyDue = false; // settings of the process block went out: the next process reply shows them
    std::vector<std::pair<int, int32_t>> written; // those settings: id and value
};
SendCheck sendCheck;

// Requests of the current read of the control block still to go, the one out included.
int readAttemptsLeft = 0;
// DeviceValues 0..199 hold a block that a controller sent (a reply or an echo), not zeros
// from the start.
bool deviceControlsRead = false;
// A Send's read came and nothing has made it stale since: the question may be answered.
bool readForSendCurrent = false;

// While SendConfirmedText or a failure of showStandingFailure stands, the routine texts of
// polling are held back; the last of them is shown when it goes.
bool statusHeld = false;
bool heldUntilStepped = false; // SendConfirmedText: it also goes once the pages show other settings
const char* heldBackText = nullptr;
StatusColour heldBackColour = StatusBlack;

enum class StatusKind { Routine, News };

void showStatus(LinkView& view, const char* text, StatusColour colour, StatusKind kind = StatusKind::News)
{
    if (statusHeld && kind == StatusKind::Routine) {
        heldBackText = text;
        heldBackColour = colour;
        return;
    }
    statusHeld = false;
    view.showStatus(text, colour);
}

// The settings shown are still the ones the controller confirmed.
bool confirmedSettingsShown()
{
    return ControlBlockKnown != 0 && !BlockDiffersFromDevice(0) && !BlockDiffersFromDevice(ProcessBlockStart);
}

void releaseHeldStatus(LinkView& view)
{
    if (!statusHeld)
        return;
    statusHeld = false;
    if (heldBackText)
        view.showStatus(heldBackText, heldBackColour);
}

// Once nothing is awaited any more: the success, when every write was confirmed.
void finishSendWhenConfirmed(LinkView& view)
{
    if (!sendCheck.active || sendCheck.echoDue || sendCheck.replyDue)
        return;
    sendCheck.active = false;
    if (!sendCheck.wrote || !confirmedSettingsShown())
        return;
    showStatus(view, SendConfirmedText, StatusGreen);
    statusHeld = heldUntilStepped = true;
    heldBackText = nullptr;
}

// A failure that stands over routine polling until anything else is shown.
void showStandingFailure(LinkView& view, const char* text)
{
    showStatus(view, text, StatusRed);
    statusHeld = true;
    heldUntilStepped = false;
    heldBackText = nullptr;
}

// The controls reply of a read did not come, or came spoiled: the request goes out again
// at the next tick while attempts are left, then the engineer is told.
void controlsReadFailed(LinkView& view, AwaitedReply read)
{
    const bool forSend = read == AwaitedReply::ControlsForSend;
    if (--readAttemptsLeft > 0) {
        LinkState = forSend ? ReadBeforeSend : GetControls;
        return;
    }
    showStandingFailure(view, forSend ? SendReadFailedText : ReadFailedText);
}

// A frame goes to the line whole, in one write.
template <typename Bytes>
void send(SerialLine& port, const Bytes& frame)
{
    port.write(QByteArrayView(frame.data(), static_cast<qsizetype>(frame.size())));
}

// Every flagged process-block setting goes out, and its flag is cleared as it does.
Frame buildControlsWrite2()
{
    FrameValues values;
    sendCheck.written.clear();
    for (int k = 0; k < ValuesPerBlock; ++k) {
        const int id = ProcessBlockStart + k;
        values[k] = ChangedFlags[id] == 1 ? ParamValues[id] : UnchangedMarker;
        if (ChangedFlags[id] == 1)
            sendCheck.written.emplace_back(id, ParamValues[id]);
        ChangedFlags[id] = 0;
    }
    return BuildFrame(ControlsWrite2Code, values);
}

Frame buildControlsWrite()
{
    FrameValues values;
    for (int k = 0; k < ValuesPerBlock; ++k)
        values[k] = ParamValues[k];
    return BuildFrame(ControlsWriteCode, values);
}

void endConnection(LinkView& view, StaleReason why);

// A process value is live for two poll periods after the reply that carried it, however
// long the link takes to be found lost.
void watchReplyAge()
{
    if (ProcessValuesStale != 0 || ++ProcessReplyAge < LiveReplyAgeTicks)
        return;
    ProcessValuesStale = 1;
    emit News().valuesTurnedStale(StaleReason::RepliesOverdue);
}

void watchConnection(LinkView& view)
{
    if (LinkTimeout != 0) {
        --LinkTimeout;
        return;
    }
    endConnection(view, StaleReason::LinkLost);
}

void endConnection(LinkView& view, StaleReason why)
{
    LinkState = Poll;
    Awaited = AwaitedReply::Nothing;
    readAttemptsLeft = 0; // the loss says why the Get or Send was given up
    readForSendCurrent = false;
    sendCheck.active = false;
    showStatus(view, NoConnectionText, StatusRed);
    view.enableTransfer(false);
    // Once per loss: the pages turn stale, and so do the process values that replies kept
    // renewing (which leave ValuesStale at 1 when no "Get" came before).
    if (ValuesStale == 0 || LinkAlive != 0) {
        ValuesStale = 1;
        ProcessValuesStale = 1;
        emit News().valuesTurnedStale(why);
    }
    // Reconnection is silent: the controller found next may be another unit, or this one
    // restarted with other settings, so what was read or loaded is no longer its. A file
    // loaded while no controller answers stays known.
    if (LinkAlive != 0) {
        LinkAlive = 0;
        ForgetControlBlock(ForgetReason::LinkLost);
    }
}

void sendRequest(SerialLine& port, LinkView& view)
{
    switch (LinkState) {
    case Poll:
        showStatus(view, ReadingProcessText, StatusBlue, StatusKind::Routine);
        send(port, BuildRequest(ProcessRequestCode));
        Awaited = AwaitedReply::ProcessReply;
        break;
    case GetControls:
    case ReadBeforeSend:
        sendCheck.active = false; // its reply would not be the one that shows the written settings
        if (readAttemptsLeft <= 0)
            readAttemptsLeft = ControlsReadAttempts; // a new read
        showStatus(view, ReadingControlsText, StatusFuchsia);
        send(port, BuildRequest(ControlsRequestCode));
        Awaited = LinkState == GetControls ? AwaitedReply::ControlsReply : AwaitedReply::ControlsForSend;
        LinkState = Poll;
        break;
    case SendControls:
        releaseHeldStatus(view); // an earlier Send's success is not this one's
        sendCheck = SendCheck{};
        sendCheck.active = true;
        if (ControlBlockKnown && BlockDiffersFromDevice(0)) {
            emit News().controlsWriteGoingOut();
            showStatus(view, WritingControlsText, StatusFuchsia);
            send(port, buildControlsWrite());
            Awaited = AwaitedReply::WriteEcho;
            sendCheck.wrote = sendCheck.echoDue = true;
        } else {
            PollCountdown = 0; // nothing to write: go on at the next tick
        }
        LinkState = SendControls2;
        break;
    case SendControls2:
        if (sendCheck.echoDue)
            sendCheck.active = false; // the echo never came: nothing is confirmed
        emit News().secondWriteDue(BlockDiffersFromDevice(ProcessBlockStart));
        if (BlockDiffersFromDevice(ProcessBlockStart)) {
            showStatus(view, WritingControls2Text, StatusFuchsia);
            send(port, buildControlsWrite2());
            sendCheck.wrote = sendCheck.replyDue = true;
        } else {
            PollCountdown = 0;
        }
        LinkState = Poll;
        finishSendWhenConfirmed(view);
        break;
    default:
        break;
    }
}

void requestWhenDue(SerialLine& port, LinkView& view)
{
    if (--PollCountdown > 0)
        return;
    PollCountdown = PollPeriodTicks;
    RxCount = 0; // a partial frame is dropped
    if (LinkTimeout < RequestTimeoutTicks)
        LinkTimeout = RequestTimeoutTicks;
    // A controls reply that did not come before the next request is lost.
    if (Awaited == AwaitedReply::ControlsReply || Awaited == AwaitedReply::ControlsForSend)
        controlsReadFailed(view, Awaited);
    Awaited = AwaitedReply::Nothing; // until a request goes out: what arrives now answers nothing
    if (port.isOpen())
        sendRequest(port, view);
}

void storeProcessReply(LinkView& view)
{
    for (int k = 0; k < ValuesPerBlock; ++k) {
        const int id = ProcessBlockStart + k;
        DeviceValues[id] = FrameValue(RxBuffer, k);
        if (ChangedFlags[id] == 0)
            ParamValues[id] = DeviceValues[id];
        else if (DeviceValues[id] == ParamValues[id])
            ChangedFlags[id] = 0; // the device now holds the engineer's setting
    }
    ProcessValuesStale = 0;
    ProcessReplyAge = 0;
    if (sendCheck.replyDue) {
        sendCheck.replyDue = false;
        bool held = true;
        for (const auto& [id, value] : sendCheck.written)
            held = held && DeviceValues[id] == value;
        sendCheck.active = sendCheck.active && held;
        emit News().settingsReplyChecked(held);
    }
    showStatus(view, ProcessReceivedText, StatusBlack, StatusKind::Routine);
    emit News().processBlockStored();
    finishSendWhenConfirmed(view);
}

void storeControlsReply(LinkView& view)
{
    readAttemptsLeft = 0;
    deviceControlsRead = true;
    readForSendCurrent = false;
    for (int k = 0; k < ValuesPerBlock; ++k) {
        ParamValues[k] = FrameValue(RxBuffer, k);
        DeviceValues[k] = ParamValues[k];
    }
    showStatus(view, ControlsReceivedText, StatusBlack);
    ValuesStale = 0;
    StoreControlBlock(ControlsSource::ReadFromController);
}

// What the controller holds now, for the question of a "Send": into DeviceValues while the
// block is known, so that the question and the writes compare with it, and the working
// values stay the engineer's. A block not known is never written, so its copy stays.
void storeControlsForSend(LinkView& view)
{
    readAttemptsLeft = 0;
    FrameValues madeAgainst;
    std::copy(DeviceValues, DeviceValues + ValuesPerBlock, madeAgainst.begin());
    const bool compared = ControlBlockKnown != 0 && deviceControlsRead;
    if (ControlBlockKnown != 0) {
        for (int k = 0; k < ValuesPerBlock; ++k)
            DeviceValues[k] = FrameValue(RxBuffer, k);
        deviceControlsRead = true;
        ValuesStale = 0;
    }
    readForSendCurrent = true;
    showStatus(view, ControlsReceivedText, StatusBlack);
    view.controlsReadForSend(compared ? std::span<const int32_t>(madeAgainst) : std::span<const int32_t>());
}

// Confirms the written values up to the first one the controller does not echo. From
// there on nobody knows what the controller holds: the block must be read again.
bool confirmEcho(const FrameValues& echo, LinkView& view)
{
    for (int k = 0; k < ValuesPerBlock; ++k) {
        if (echo[k] != ParamValues[k]) {
            sendCheck.active = false;
            showStatus(view, WrongDataText, StatusRed);
            return false;
        }
        DeviceValues[k] = ParamValues[k];
        ValuesStale = 0;
    }
    return true;
}

// The journal hears of the write before the news of the block goes out, so that no
// window shows the write as done before it is journalled.
void checkWriteEcho(LinkView& view)
{
    sendCheck.echoDue = false;
    deviceControlsRead = true;
    FrameValues echo;
    for (int k = 0; k < ValuesPerBlock; ++k)
        echo[k] = FrameValue(RxBuffer, k);
    const bool confirmed = confirmEcho(echo, view);
    emit News().controlsEchoChecked(echo, confirmed);
    if (confirmed)
        StoreControlBlock(ControlsSource::ConfirmedByController);
    else
        ForgetControlBlock(ForgetReason::WrongEcho);
}

// The type that answers what is awaited; 0 (no type) when nothing is.
uint8_t replyType(AwaitedReply awaited)
{
    switch (awaited) {
    case AwaitedReply::ProcessReply: return ProcessReply;
    case AwaitedReply::ControlsReply:
    case AwaitedReply::ControlsForSend: return ControlsReply;
    case AwaitedReply::WriteEcho: return WriteEcho;
    case AwaitedReply::Nothing: break;
    }
    return 0;
}

// One frame answers a request, once: a second frame before the next request answers nothing.
void examineFrame(LinkView& view)
{
    const AwaitedReply awaited = std::exchange(Awaited, AwaitedReply::Nothing);
    const bool answer = awaited != AwaitedReply::Nothing && RxCount == FrameLength &&
                        RxBuffer[0] == replyType(awaited) && ChecksumHolds(RxBuffer, RxCount);
    if (answer) {
        LinkTimeout = LinkTimeoutTicks;
        LinkAlive = 1;
        if (LinkState == Poll)
            view.enableTransfer(true);
        switch (awaited) {
        case AwaitedReply::ProcessReply: storeProcessReply(view); break;
        case AwaitedReply::ControlsReply: storeControlsReply(view); break;
        case AwaitedReply::ControlsForSend: storeControlsForSend(view); break;
        case AwaitedReply::WriteEcho: checkWriteEcho(view); break;
        case AwaitedReply::Nothing: break;
        }
    } else if (awaited == AwaitedReply::ControlsReply || awaited == AwaitedReply::ControlsForSend) {
        controlsReadFailed(view, awaited);
    }
    RxCount = 0;
    PollCountdown = 1; // the next request goes out at the next tick
}

} // namespace

void ResetDeviceLink()
{
    PollCountdown = 0;
    LinkTimeout = 0;
    LinkAlive = 0;
    ProcessReplyAge = 0;
    LinkState = Poll;
    RxCount = 0;
    RxQuiet = 0;
    Awaited = AwaitedReply::Nothing;
    readAttemptsLeft = 0;
    deviceControlsRead = readForSendCurrent = false;
    sendCheck = SendCheck{};
    statusHeld = heldUntilStepped = false;
    heldBackText = nullptr;
}

void RestDeviceLink()
{
    PollCountdown = 1; // the first tick after the rest asks at once
    readForSendCurrent = false;
    ValuesStale = 1;
    ProcessValuesStale = 1;
    emit News().valuesTurnedStale(StaleReason::LinkRests);
}

void CancelPendingGet()
{
    if (LinkState == GetControls)
        LinkState = Poll;
    if (Awaited == AwaitedReply::ControlsReply)
        Awaited = AwaitedReply::Nothing;
    readAttemptsLeft = 0;
}

void PortDeviceChanged(LinkView& view)
{
    RxCount = 0;
    RxQuiet = 0;
    CancelPendingGet();
    if (LinkState == ReadBeforeSend)
        LinkState = Poll;
    readForSendCurrent = false;
    // As a loss forgets it, and with the reason the engineer sees.
    if (LinkAlive != 0)
        ForgetControlBlock(ForgetReason::PortChanged);
    LinkTimeout = 0;
    PollCountdown = 0;
    endConnection(view, StaleReason::PortChanged);
    emit News().deviceChanged();
}

void PortLineLost(LinkView& view)
{
    RxCount = 0;
    RxQuiet = 0;
    LinkTimeout = 0;
    endConnection(view, StaleReason::LinkLost);
}

bool SendAfterQuestion(LinkView& view)
{
    if (!std::exchange(readForSendCurrent, false)) {
        showStandingFailure(view, SendGivenUpText);
        return false;
    }
    LinkState = SendControls;
    return true;
}

void SendQuestionCancelled() { readForSendCurrent = false; }

void DeviceLink(SerialLine& port, LinkView& view)
{
    view.showReceived(RxCount);
    if (statusHeld && heldUntilStepped && !confirmedSettingsShown())
        releaseHeldStatus(view);
    watchReplyAge();
    watchConnection(view);
    requestWhenDue(port, view);
    if (RxQuiet != 0) {
        --RxQuiet;
        return;
    }
    if (RxCount >= 2)
        examineFrame(view);
}
