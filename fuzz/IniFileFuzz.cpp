// The settings file "default.ini": any file; the uploader's keys read and rewritten.
#include "FuzzInput.h"
#include "IniFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IniFile ini;
    ini.load(fuzzFile(data, size));
    const QByteArray port = ini.value("Standard", "Comport", "1");
    ini.setValue("Standard", "Comport", "7");
    ini.setValue("Standard", "FileName", port);
    if (ini.value("standard", "COMPORT") != "7" || ini.value("Standard", "FileName") != port.trimmed())
        std::abort();
    return 0;
}
