#include "ValueStore.h"

int32_t ParamValues[ParamIdCount] = {};
int32_t DeviceValues[ParamIdCount] = {};
int32_t ChangedFlags[ParamIdCount] = {};
int32_t ValuesStale = 0;
int32_t ControlBlockKnown = 0;

bool BlockDiffersFromDevice(int firstId)
{
    for (int id = firstId; id < firstId + ValuesPerBlock; ++id)
        if (ParamValues[id] != DeviceValues[id])
            return true;
    return false;
}
