/*
 * Keeps ControlBlockKnown in step with the signals that announce its changes.
 */
#include "ValueNews.h"

#include "ValueStore.h"

ValueNews& News()
{
    static ValueNews news;
    return news;
}

void StoreControlBlock(ControlsSource source)
{
    // Set before the signals, so that a directly connected listener already reads 1.
    ControlBlockKnown = 1;
    emit News().controlBlockToRecord(source);
    emit News().controlBlockStored(source);
}

void ForgetControlBlock(ForgetReason reason)
{
    if (ControlBlockKnown == 0)
        return;
    ControlBlockKnown = 0;
    emit News().controlBlockForgotten(reason);
}
