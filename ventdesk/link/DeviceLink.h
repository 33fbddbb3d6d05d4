#pragma once
#include "ValueStore.h"

#include <cstdint>
#include <span>

class SerialLine;

// The protocol engine between ventdesk and the controller: one call of DeviceLink
// is one tick of the main window's 100 ms timer. It polls the process block, reads
// or writes the control block when LinkState asks for it, examines each reply once
// a whole tick has passed without new bytes, fills the value store and watches the
// connection; News() hears of every change to the store. All state is module-level and
// touched only on the GUI thread.

constexpr int LinkTickMs = 100;        // one tick of the main window's timer
constexpr int PollPeriodTicks = 15;    // 1.5 s between requests while nothing answers
constexpr int LinkTimeoutTicks = 50;   // 5 s of life after every frame with a good checksum
constexpr int RequestTimeoutTicks = 10; // least life left once a request is due: 1 s to answer

extern int32_t PollCountdown; // ticks until the next request
extern int32_t LinkTimeout;   // ticks until the connection counts as lost; 0: lost
// 1 from a frame with a good checksum until the connection is found lost: only a loss
// that ends a connection forgets the control block.
extern int32_t LinkAlive;
// Ticks since the last process reply was stored; at LiveReplyAgeTicks its values turn stale.
extern int32_t ProcessReplyAge;
constexpr int LiveReplyAgeTicks = LiveReplyAgeMs / LinkTickMs;
// The frame that would answer the request last sent. Only that frame is taken: any
// other is dropped as a bad checksum is (no sign of life), whatever its type says, so a
// peer cannot pass off an echo or an unasked controls reply as the settings.
enum class AwaitedReply : int32_t {
    Nothing,       // no request out, or one without a defined answer (ControlsWrite2)
    ProcessReply,  // to ProcessRequest
    ControlsReply, // to the ControlsRequest of a "Get"
    ControlsForSend, // to the ControlsRequest that a "Send" reads before its question
    WriteEcho,     // to ControlsWrite
};
extern AwaitedReply Awaited;
// A read of the control block ("Get", or the one before a Send's question) whose reply is
// lost or spoiled asks again at once, up to this many requests in all.
constexpr int ControlsReadAttempts = 3;

// Colours of the status line, as 0xRRGGBB.
using StatusColour = uint32_t;
constexpr StatusColour StatusRed = 0xFF0000;
constexpr StatusColour StatusBlue = 0x0000FF;
constexpr StatusColour StatusFuchsia = 0xFF00FF;
constexpr StatusColour StatusBlack = 0x000000;
constexpr StatusColour StatusGreen = 0x008000; // success, dark enough to read on the window's grey

constexpr const char* NoConnectionText = "No/broken connection";
constexpr const char* ReadingProcessText = "Reading process from Ventrova XL...";
constexpr const char* ReadingControlsText = "Reading controls from Ventrova XL...";
constexpr const char* WritingControlsText = "Writing controls to Ventrova XL...";
constexpr const char* WritingControls2Text = "Writing controls(2) to Ventrova XL...";
constexpr const char* ProcessReceivedText = "Process received from Ventrova XL";
constexpr const char* ControlsReceivedText = "Controls received from Ventrova XL";
constexpr const char* WrongDataText = "!Wrong data in Ventrova XL!";
// After the last attempt of a "Get" brought no controls reply. Like the success of a Send it
// stands over the texts of routine polling until anything else is shown.
constexpr const char* ReadFailedText = "Settings could not be read from Ventrova XL";
// The same for the read before a Send's question: the Send is given up.
constexpr const char* SendReadFailedText = "Settings could not be read from Ventrova XL: nothing was sent";
// The settings read for a Send's question went stale before it was answered (a loss, a
// change of the device behind the port): nothing goes out on an answer given to old values.
constexpr const char* SendGivenUpText = "The link changed while the question was open: nothing was sent";
// After a "Send" whose every write the controller confirmed: the echo of the control block
// matched, and the next process reply holds the process-block settings written. It stays,
// over the texts of routine polling, until anything else is shown (a loss, a "Get", the
// next "Send") or the settings shown are no longer those confirmed (a step, a load, a
// control block made unknown).
constexpr const char* SendConfirmedText = "Settings written and confirmed by Ventrova XL";

// What the tick shows on the main window. What it stores, what it finds about the values
// (live, stale, the control block forgotten) and what a "Send" writes go out through
// News(). Whether the port is open shows without the link: the line tells when it closes.
class LinkView {
public:
    virtual ~LinkView() = default;
    virtual void showReceived(int count) = 0;      // ProgressBarRec
    virtual void showStatus(const char* text, StatusColour colour) = 0; // LabelInfo
    virtual void enableTransfer(bool enabled) = 0; // "Get" and "Send"

    // The control block was read for a "Send": DeviceValues holds what the controller holds
    // now (while the block is known; the working values are kept), and the Send waits for
    // SendAfterQuestion or SendQuestionCancelled. `madeAgainst` is the block that
    // DeviceValues held before, the one the engineer's changes were made on; empty when
    // none was read from a controller or the block is not known. Called inside the tick:
    // the question must be put after it.
    virtual void controlsReadForSend(std::span<const int32_t> /*madeAgainst*/) {}
};

// Puts the link's state back as at start: nothing received, the first request due
// at the next tick, the connection counted as lost, LinkState Poll.
void ResetDeviceLink();

// The link rests (Find uses the ports): nothing it received counts as live any more,
// ValuesStale and ProcessValuesStale are 1 and News() hears so, until the next process
// reply after it resumes, and its first tick then sends a request. Nothing is lost or
// forgotten by that alone.
void RestDeviceLink();

// Gives up a "Get" that has not been answered yet: its request is not sent (nor sent
// again), or its reply is dropped when it comes. For actions that replace the control block.
void CancelPendingGet();

// The port leads to another device now, or to the same one opened afresh, which may be
// another unit all the same: nothing received before counts, a Get or Send not yet
// carried out is given up, and the connection ends as a loss ends it (the values turn
// stale, and the control block read from the controller before is forgotten), then
// News() tells of the change of device. The next tick polls the device now behind the port.
void PortDeviceChanged(LinkView& view);

// The port's line closed by itself (its device went away, or failed): the connection is
// lost at once, as a silent controller's is at the 57th tick, and stays lost while no
// frame can come.
void PortLineLost(LinkView& view);

// The question of a "Send" was answered OK: the writes go out at the next due request,
// true, when the block read for it is still what the controller holds; otherwise nothing
// is sent, SendGivenUpText says so, and false is returned.
bool SendAfterQuestion(LinkView& view);
// The question of a "Send" was cancelled: nothing goes out, DeviceValues stay as read.
void SendQuestionCancelled();

// One tick. Sends only while `port` is open, each frame whole within the tick, in one write.
// The process values turn stale LiveReplyAgeTicks after the last process reply.
void DeviceLink(SerialLine& port, LinkView& view);
