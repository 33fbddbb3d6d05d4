#include "ValueStore.h"

int32_t ParamValues[ParamIdCount] = {};
int32_t DeviceValues[ParamIdCount] = {};
int32_t ChangedFlags[ParamIdCount] = {};
int32_t ValuesStale = 0;
