// The device link's receive path: bytes arriving in pieces of any size between ticks,
// from any of the four link states. The first byte picks the state; then each piece
// is a length byte, that many bytes, and a byte giving the ticks that follow it.
#include "DeviceLink.h"
#include "FakeSerialLine.h"
#include "FuzzInput.h"
#include "LinkState.h"
#include "ParamIds.h"
#include "RxBuffer.h"
#include "ValueStore.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

class SilentView final : public LinkView {
public:
    void showReceived(int count) override { check(count); }
    void showStatus(const char*, StatusColour) override {}
    void enableTransfer(bool) override {}

private:
    static void check(int count)
    {
        if (count < 0 || count > RxCountLimit)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ResetValueStore();
    ResetDeviceLink();
    LinkState = data[0] & 3;
    ControlBlockKnown = (data[0] >> 2) & 1;
    ChangedFlags[ParamId::RealTime] = (data[0] >> 3) & 1;

    FakeSerialLine line;
    line.setPortNumber(1);
    line.open();
    QObject::connect(&line, &SerialLine::dataReceived, [](const QByteArray& bytes) { ReceiveBytes(bytes); });
    SilentView view;
    size_t at = 1;
    while (at < size) {
        const size_t wanted = data[at++];
        const size_t length = std::min(wanted, size - at);
        line.inject(fuzzBytes(data + at, length));
        at += length;
        const int ticks = at < size ? data[at++] % 8 : 1;
        for (int t = 0; t < ticks; ++t)
            DeviceLink(line, view);
        line.takeWritten();
    }
    if (RxCount < 0 || RxCount > RxCountLimit || LinkState < Poll || LinkState > SendControls2)
        std::abort();
    return 0;
}
