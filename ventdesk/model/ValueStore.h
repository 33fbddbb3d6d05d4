#pragma once
#include <cstdint>

// The values that all windows of ventdesk share, indexed by parameter id.
// Zero when the program starts; only the GUI thread touches them.

constexpr int ParamIdCount = 512;
constexpr int ProcessBlockStart = 256; // ids 256..511; 0..255 is the control block
// The first 200 ids of each block travel to and from the controller (ids 0..199 and
// 256..455), and the controls file keeps ids 0..199.
constexpr int ValuesPerBlock = 200;

// Working values: what the pages show, the editing panel changes and the link sends.
extern int32_t ParamValues[ParamIdCount];
// The controller's settings, ids 0..255 of ParamValues.
inline int32_t* const ControlValues = ParamValues;
// Measurements, states and a few commands: ProcessValues[k] is ParamValues[256 + k].
inline int32_t* const ProcessValues = ParamValues + ProcessBlockStart;

// The value last known to be held by the device.
extern int32_t DeviceValues[ParamIdCount];
// 1: a process-block setting set by the engineer differs from the device and waits to be sent.
extern int32_t ChangedFlags[ParamIdCount];
// 1: the shown controls are not confirmed by a live connection (drawn in the stale colours):
// from start until the first controls reply or confirmed write, and again after a loss.
extern int32_t ValuesStale;
// 1: the process block (ids 256..511) is not confirmed by a live connection: from start
// until the first process reply, and from a loss of the link until the next one. Process
// replies keep coming without a "Get", so the measurements are live before the controls are.
extern int32_t ProcessValuesStale;
// The staleness that colours the value of `id`: ProcessValuesStale in the process block,
// ValuesStale among the controls.
int32_t StalenessOf(int id);
// 1 once the control block holds the controller's values (a controls reply, or an
// echo that confirmed a whole write) or a loaded controls file's. Until then its
// zeros are nobody's settings and must never be written to the controller.
extern int32_t ControlBlockKnown;

// A process value counts as live for this long after the reply that carried it: two of
// the link's longest poll periods (while a reply is missing it asks again every 1.5 s).
constexpr int LiveReplyAgeMs = 3000;

// True when any of the ValuesPerBlock travelling ids from `firstId` on differs from
// the device's copy.
bool BlockDiffersFromDevice(int firstId);

// Every value, copy and flag back to its start value (zero), as for a fresh run.
void ResetValueStore();
