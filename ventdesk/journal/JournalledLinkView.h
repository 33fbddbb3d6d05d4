#pragma once
#include "DeviceLink.h"
#include "VisitJournal.h"

// A view of the device link that passes what a "Send" writes on to the visit journal, for
// every view that carries Sends out (the main window, ventdesk run from a script).
class JournalledLinkView : public LinkView {
public:
    void controlsWriteGoingOut() override
    {
        if (Visit)
            Visit->controlsWriteGoingOut();
    }
    void writeEchoChecked(std::span<const int32_t> echo, bool confirmed) override
    {
        if (Visit)
            Visit->writeEchoChecked(echo, confirmed);
    }
    void secondWriteDue(bool settingsGoOut) override
    {
        if (Visit)
            Visit->secondWriteDue(settingsGoOut);
    }
    void settingsReplyChecked(bool held) override
    {
        if (Visit)
            Visit->settingsReplyChecked(held);
    }
};
