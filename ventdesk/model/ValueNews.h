#pragma once
#include <QObject>
#include <QString>
#include <cstdint>
#include <span>

// Where the control block that the store now holds came from.
enum class ControlsSource {
    ReadFromController,    // a controls reply ("Get")
    ConfirmedByController, // a write that the controller echoed value for value
    LoadedFromFile,        // a controls file ("Load")
};

// Why the control block stopped counting as known.
enum class ForgetReason {
    LinkLost,  // the controller found after the loss may be another unit, or restarted
    PortChanged, // the port may lead to another unit now: another number, a pick, Find, a reopen
    WrongEcho, // the controller confirmed other values than were sent
};

// Why the values stopped counting as live.
enum class StaleReason {
    LinkLost,    // the controller fell silent, or its port closed
    // No process reply for two poll periods: the process values are stale (ProcessValuesStale
    // alone is 1); the link is not yet found lost
    RepliesOverdue,
    LinkRests,   // the link pauses while Find uses the ports; the device may be the same after
    PortChanged, // the port may lead to another device now
};

// The one notifier for news of the value store: the device link and the file commands
// tell it what they changed, and whatever shows or records values listens. Its signals
// are about what happened to the values, never about who redraws; they are emitted on
// the GUI thread, after the store holds the news.
class ValueNews final : public QObject {
    Q_OBJECT
signals:
    // A process reply was stored: the process values are live.
    void processBlockStored();
    // The control block holds the controller's or a file's values; ControlBlockKnown is 1.
    // Told first for the record, then for the windows: what records the news (the visit
    // journal: an arrival, a confirmed write on the disk) has done so before any window
    // shows it, whatever the order in which they were connected.
    void controlBlockToRecord(ControlsSource source);
    void controlBlockStored(ControlsSource source);

    // The writes of a "Send", as the link carries them out. The control block's write goes
    // out when controlsWriteGoingOut returns (ParamValues and DeviceValues still as before
    // it); its echo was compared with what was written (DeviceValues already confirmed up
    // to the first difference, the news of a confirmed block not yet told); the second
    // frame's turn came, with `settingsGoOut` when it carries process-block settings (their
    // flags still set, and it goes out when this returns); the first process reply after it
    // was compared with the settings written (`held`: it holds them all), before the status
    // line says so. A write whose echo never came has no controlsEchoChecked before the next
    // of these or the loss.
    void controlsWriteGoingOut();
    void controlsEchoChecked(std::span<const int32_t> echo, bool confirmed);
    void secondWriteDue(bool settingsGoOut);
    void settingsReplyChecked(bool held);

    // The control block was saved to `path`; one was loaded from `path` over `before`
    // (known or not), before the store's news of it.
    void controlsFileSaved(const QString& path);
    void controlsFileLoaded(const QString& path, std::span<const int32_t> before, bool beforeKnown);
    // The values are no longer confirmed by a live link (ValuesStale and ProcessValuesStale
    // are 1, or only ProcessValuesStale for RepliesOverdue): the process values stay stale
    // until the next processBlockStored().
    void valuesTurnedStale(StaleReason reason);
    // The port may lead to another device than before (another number, a pick, Find tying
    // the number anew, a reopen): what was read through it belongs to the device before.
    // Told at every such change, whether anything was read or not.
    void deviceChanged();
    // ControlBlockKnown went from 1 to 0: it must be read again before it is written.
    void controlBlockForgotten(ForgetReason reason);
};

// The program's notifier; lives until the program ends.
ValueNews& News();

// The store holds a control block from `source`: it counts as known, and the news goes out.
void StoreControlBlock(ControlsSource source);

// The one way a known control block stops being known, whatever the reason: once
// forgotten, "Send", "Save" and "EXCEL" refuse it until StoreControlBlock. Nothing
// happens when it is not known.
void ForgetControlBlock(ForgetReason reason);
