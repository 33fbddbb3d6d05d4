// The log file reader: any bytes; an accepted log has its points in time order and as
// many values in each filled series as it has times.
#include "FuzzInput.h"
#include "LogFile.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogPoints points;
    if (!DecodeLog(fuzzBytes(data, size), points))
        return 0;
    if (!std::is_sorted(points.x.begin(), points.x.end()))
        std::abort();
    for (const auto& ys : points.ys)
        if (!ys.empty() && ys.size() != points.x.size())
            std::abort();
    return 0;
}
