#include "ControlsCommands.h"

#include "ControlsFile.h"
#include "DeviceLink.h"
#include "ValueNews.h"
#include "ValueStore.h"
#include "VisitJournal.h"

#include <algorithm>

bool SaveControlBlock(const QString& path)
{
    if (!SaveControlsFile(path, ControlValues))
        return false;
    if (Visit)
        Visit->controlsSaved(path);
    return true;
}

void TakeLoadedControls(const QString& path, const int32_t* loaded)
{
    IdValues before{};
    std::copy(ControlValues, ControlValues + ValuesPerBlock, before.begin());
    const bool beforeKnown = ControlBlockKnown != 0;
    std::copy(loaded, loaded + ValuesPerBlock, ControlValues);
    if (Visit)
        Visit->controlsLoaded(path, before, beforeKnown);
    CancelPendingGet();
    StoreControlBlock(ControlsSource::LoadedFromFile);
}
