/*
 * Moves a chosen controls file to or from the working control block and announces the result
 * through News(), a save only once the file is written.
 */
#include "ControlsCommands.h"

#include "ControlsFile.h"
#include "DeviceLink.h"
#include "ValueNews.h"
#include "ValueStore.h"

#include <algorithm>
#include <array>

bool SaveControlBlock(const QString& path)
{
    if (!SaveControlsFile(path, ControlValues))
        return false;
    emit News().controlsFileSaved(path);
    return true;
}

void TakeLoadedControls(const QString& path, const int32_t* loaded)
{
    // Copied before the overwrite, because the signal hands out the old values for comparison.
    std::array<int32_t, ValuesPerBlock> before{};
    std::copy(ControlValues, ControlValues + ValuesPerBlock, before.begin());
    const bool beforeKnown = ControlBlockKnown != 0;
    std::copy(loaded, loaded + ValuesPerBlock, ControlValues);
    emit News().controlsFileLoaded(path, before, beforeKnown);
    CancelPendingGet();
    StoreControlBlock(ControlsSource::LoadedFromFile);
}
