#pragma once
#include "ParamIds.h"
#include "ParamTable.h"
#include "ValueStore.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

// Value sets for the graphs: the store cleared, then every setting at its factory value.
inline void setFactoryValues()
{
    std::fill(std::begin(ParamValues), std::end(ParamValues), 0);
    for (const ParamRow* row = ParamTable; row->menu != -1; ++row)
        ParamValues[row->id] = row->defaultValue;
}

// ParamValues[id] = value for each pair.
inline void setValues(std::initializer_list<std::pair<int, int32_t>> values)
{
    for (const auto& [id, value] : values)
        ParamValues[id] = value;
}

// Select clock j (1..6): switch time (minute of the day), day code and speed code.
inline void setClock(int clock, int32_t minute, int32_t dayCode, int32_t speedCode)
{
    setValues({{ParamId::SelectClockTimes[clock - 1], minute},
               {ParamId::SelectClockDays[clock - 1], dayCode},
               {ParamId::SelectClockSpeeds[clock - 1], speedCode}});
}
