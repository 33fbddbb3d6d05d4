#pragma once
#include "ValueStore.h"

#include <cstdint>
#include <span>

// The values a graph is drawn from, indexed by parameter id. The Graph window draws the
// store's working values, measured ones included; a visit report draws a control block
// that the controller held, with nothing measured: the graphs then leave out what shows a
// measured value (the flow asked for now, the outdoor temperature now, the clock, the
// filter pressure now) rather than draw it from elsewhere.
struct GraphValues {
    std::span<const int32_t, ParamIdCount> byId;
    bool measuredKnown = true;
    int32_t operator[](int id) const { return byId[static_cast<size_t>(id)]; }
};

// ParamValues as they stand, measured values included.
inline GraphValues StoreGraphValues() { return GraphValues{std::span<const int32_t, ParamIdCount>(ParamValues), true}; }
