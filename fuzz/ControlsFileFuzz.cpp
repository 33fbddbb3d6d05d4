// The controls file reader: any bytes, and a record it accepts must encode back to
// the same 804 bytes.
#include "ControlsFile.h"
#include "FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    int32_t values[ValuesPerBlock] = {};
    if (DecodeControls(bytes, values) && EncodeControls(values) != bytes.left(ControlsFileSize))
        std::abort();
    return 0;
}
