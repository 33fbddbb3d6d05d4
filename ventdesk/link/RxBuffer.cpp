#include "RxBuffer.h"

#include <algorithm>

uint8_t RxBuffer[RxBufferSize] = {};
int32_t RxCount = 0;
int32_t RxQuiet = 0;

void ReceiveBytes(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto fits = static_cast<int32_t>(std::min<qsizetype>(bytes.size(), RxCountLimit - RxCount));
    std::copy(data, data + fits, RxBuffer + RxCount);
    RxCount += fits;
    // Once the count stands at its limit, every later byte overwrites the entry after it.
    if (fits < bytes.size())
        RxBuffer[RxCountLimit] = data[bytes.size() - 1];
    RxQuiet = 1;
}
