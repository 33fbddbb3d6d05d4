// The Intel HEX loader: any file, read through the loader's own file reading.
#include "FuzzInput.h"
#include "HexLoader.h"
#include "LineLog.h"

#include <cstdlib>

namespace {

class DroppedLog final : public LineLog {
public:
    void append(const QString&) override {}
    void deleteLastLine() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DroppedLog log;
    QString error;
    LoadHexFile(fuzzFile(data, size), log, &error);
    if (ImageEnd < 0 || ImageEnd > HexImageSize)
        std::abort();
    return 0;
}
