/*
 * Packs codes and values into the link's byte frames and reads them back, with one checksum rule
 * for both building and checking.
 */
#include "Frames.h"

uint8_t ChecksumFor(const uint8_t* bytes, int count)
{
    unsigned sum = ChecksumStart;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    // A sum already at a multiple of 256 gives 256 here, which the cast turns into 0.
    return static_cast<uint8_t>(256 - sum % 256);
}

bool ChecksumHolds(const uint8_t* bytes, int count)
{
    return count > 0 && ChecksumFor(bytes, count - 1) == bytes[count - 1];
}

int32_t FrameValue(const uint8_t* frame, int k)
{
    const int32_t high = frame[2 + 2 * k];
    const int32_t low = frame[3 + 2 * k];
    // Two's complement by hand: bytes FF FE give 65534 - 65536 = -2.
    return 256 * high + low - (high >= 128 ? 65536 : 0);
}

bool CarriesUnchangedMarker(const uint8_t* frame, int k)
{
    // Compared as bytes, because FrameValue reads 0x9F45 as -24763, which never equals
    // UnchangedMarker.
    return frame[2 + 2 * k] == (UnchangedMarker >> 8) && frame[3 + 2 * k] == (UnchangedMarker & 0xFF);
}

Request BuildRequest(FrameCode code)
{
    Request request{code, 0, 0};
    request[2] = ChecksumFor(request.data(), 2);
    return request;
}

Frame BuildFrame(FrameCode code, const FrameValues& values)
{
    Frame frame{};
    frame[0] = code;
    for (int k = 0; k < ValuesPerBlock; ++k) {
        // Conversion to unsigned keeps the low 16 bits of any value, negative or wide.
        const auto bits = static_cast<uint16_t>(static_cast<uint32_t>(values[k]));
        frame[2 + 2 * k] = static_cast<uint8_t>(bits >> 8);
        frame[3 + 2 * k] = static_cast<uint8_t>(bits & 0xFF);
    }
    // Comes last, since it sums every byte before it.
    frame[FrameLength - 1] = ChecksumFor(frame.data(), FrameLength - 1);
    return frame;
}
