/*
 * Holds the shared values with their device copies and flags, picks the staleness flag an id
 * follows, and compares a block with the device.
 */
#include "ValueStore.h"

#include <algorithm>
#include <iterator>

int32_t ParamValues[ParamIdCount] = {};
int32_t DeviceValues[ParamIdCount] = {};
int32_t ChangedFlags[ParamIdCount] = {};
int32_t ValuesStale = 0;
int32_t ProcessValuesStale = 0;
int32_t ControlBlockKnown = 0;

int32_t StalenessOf(int id) { return id >= ProcessBlockStart ? ProcessValuesStale : ValuesStale; }

bool BlockDiffersFromDevice(int firstId)
{
    // Starting at 256 this compares ids 256 to 455, so a difference at 456 goes unnoticed; firstId
    // may be at most 312.
    for (int id = firstId; id < firstId + ValuesPerBlock; ++id)
        if (ParamValues[id] != DeviceValues[id])
            return true;
    return false;
}

void ResetValueStore()
{
    std::fill(std::begin(ParamValues), std::end(ParamValues), 0);
    std::fill(std::begin(DeviceValues), std::end(DeviceValues), 0);
    std::fill(std::begin(ChangedFlags), std::end(ChangedFlags), 0);
    ValuesStale = 0;
    ProcessValuesStale = 0;
    ControlBlockKnown = 0;
}
