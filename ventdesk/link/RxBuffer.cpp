#include "RxBuffer.h"

#include "SerialLine.h"

uint8_t RxBuffer[RxBufferSize] = {};
int32_t RxCount = 0;
int32_t RxQuiet = 0;

void ReceiveBytes(SerialLine& port, int count)
{
    for (int i = 0; i < count; ++i) {
        const int byte = port.getChar();
        if (byte < 0)
            return;
        RxBuffer[RxCount] = static_cast<uint8_t>(byte);
        if (++RxCount > RxCountLimit)
            RxCount = RxCountLimit;
        RxQuiet = 1;
    }
}
