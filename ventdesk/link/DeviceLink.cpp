#include "DeviceLink.h"

#include "Frames.h"
#include "LinkState.h"
#include "RxBuffer.h"
#include "SerialLine.h"
#include "ValueNews.h"
#include "ValueStore.h"

int32_t PollCountdown = 0;
int32_t LinkTimeout = 0;
int32_t LinkAlive = 0;
int32_t DiscardControlsReply = 0;

namespace {

void send(SerialLine& port, const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        port.putChar(bytes[i]);
}

template <typename Bytes>
void send(SerialLine& port, const Bytes& frame)
{
    send(port, frame.data(), static_cast<int>(frame.size()));
}

// Every flagged process-block setting goes out, and its flag is cleared as it does.
Frame buildControlsWrite2()
{
    FrameValues values;
    for (int k = 0; k < ValuesPerBlock; ++k) {
        const int id = ProcessBlockStart + k;
        values[k] = ChangedFlags[id] == 1 ? ParamValues[id] : UnchangedMarker;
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

void watchConnection(LinkView& view)
{
    if (LinkTimeout != 0) {
        --LinkTimeout;
        return;
    }
    LinkState = Poll;
    view.showStatus(NoConnectionText, StatusRed);
    view.enableTransfer(false);
    // Once per loss: the pages turn stale, and so do the process values that replies kept
    // renewing (which leave ValuesStale at 1 when no "Get" came before).
    if (ValuesStale == 0 || LinkAlive != 0) {
        ValuesStale = 1;
        emit News().valuesTurnedStale();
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
        view.showStatus(ReadingProcessText, StatusBlue);
        send(port, BuildRequest(ProcessRequestCode));
        break;
    case GetControls:
        view.showStatus(ReadingControlsText, StatusFuchsia);
        send(port, BuildRequest(ControlsRequestCode));
        LinkState = Poll;
        break;
    case SendControls:
        if (ControlBlockKnown && BlockDiffersFromDevice(0)) {
            view.controlsWriteGoingOut();
            view.showStatus(WritingControlsText, StatusFuchsia);
            send(port, buildControlsWrite());
        } else {
            PollCountdown = 0; // nothing to write: go on at the next tick
        }
        LinkState = SendControls2;
        break;
    case SendControls2:
        view.secondWriteDue(BlockDiffersFromDevice(ProcessBlockStart));
        if (BlockDiffersFromDevice(ProcessBlockStart)) {
            view.showStatus(WritingControls2Text, StatusFuchsia);
            send(port, buildControlsWrite2());
        } else {
            PollCountdown = 0;
        }
        LinkState = Poll;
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
    if (port.isOpen()) {
        DiscardControlsReply = 0; // whatever was cancelled has been answered or cut off
        sendRequest(port, view);
    }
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
    view.showStatus(ProcessReceivedText, StatusBlack);
    emit News().processBlockStored();
}

void storeControlsReply(LinkView& view)
{
    for (int k = 0; k < ValuesPerBlock; ++k) {
        ParamValues[k] = FrameValue(RxBuffer, k);
        DeviceValues[k] = ParamValues[k];
    }
    view.showStatus(ControlsReceivedText, StatusBlack);
    ValuesStale = 0;
    StoreControlBlock(ControlsSource::ReadFromController);
}

// Confirms the written values up to the first one the controller does not echo.
bool confirmEcho(const FrameValues& echo, LinkView& view)
{
    for (int k = 0; k < ValuesPerBlock; ++k) {
        if (echo[k] != ParamValues[k]) {
            view.showStatus(WrongDataText, StatusRed);
            return false;
        }
        DeviceValues[k] = ParamValues[k];
        ValuesStale = 0;
    }
    return true;
}

// The journal hears of the write before the news of a confirmed block goes out, so that
// no window shows the write as done before it is journalled.
void checkWriteEcho(LinkView& view)
{
    FrameValues echo;
    for (int k = 0; k < ValuesPerBlock; ++k)
        echo[k] = FrameValue(RxBuffer, k);
    const bool confirmed = confirmEcho(echo, view);
    view.writeEchoChecked(echo, confirmed);
    if (confirmed)
        StoreControlBlock(ControlsSource::ConfirmedByController);
}

void examineFrame(LinkView& view)
{
    if (ChecksumHolds(RxBuffer, RxCount)) {
        LinkTimeout = LinkTimeoutTicks;
        LinkAlive = 1;
        if (LinkState == Poll)
            view.enableTransfer(true);
        if (RxCount == FrameLength) {
            switch (RxBuffer[0]) {
            case ProcessReply: storeProcessReply(view); break;
            case ControlsReply:
                if (DiscardControlsReply == 0)
                    storeControlsReply(view);
                break;
            case WriteEcho: checkWriteEcho(view); break;
            default: break; // a sign of life, nothing more
            }
        }
    }
    RxCount = 0;
    DiscardControlsReply = 0;
    PollCountdown = 1; // the next request goes out at the next tick
}

} // namespace

void ResetDeviceLink()
{
    PollCountdown = 0;
    LinkTimeout = 0;
    LinkAlive = 0;
    LinkState = Poll;
    RxCount = 0;
    RxQuiet = 0;
    DiscardControlsReply = 0;
}

void CancelPendingGet()
{
    if (LinkState == GetControls)
        LinkState = Poll;
    DiscardControlsReply = 1;
}

void DeviceLink(SerialLine& port, LinkView& view)
{
    view.showPortOpen(port.isOpen());
    view.showReceived(RxCount);
    watchConnection(view);
    requestWhenDue(port, view);
    if (RxQuiet != 0) {
        --RxQuiet;
        return;
    }
    if (RxCount >= 2)
        examineFrame(view);
}
