#pragma once
#include <cstdint>

class SerialLine;

// Received bytes in order of arrival, from which DeviceLink cuts frames.
constexpr int RxBufferSize = 800;
constexpr int RxCountLimit = RxBufferSize - 1; // later bytes overwrite the last entry

extern uint8_t RxBuffer[RxBufferSize];
// Bytes in RxBuffer, 0..RxCountLimit.
extern int32_t RxCount;
// 1 when bytes arrived since the last tick; DeviceLink counts it down, so a frame
// is examined only after a whole tick without arrivals.
extern int32_t RxQuiet;

// The data-available event: reads the `count` waiting bytes of `port` into RxBuffer.
// Stops early should the port have fewer bytes than reported (it closed meanwhile).
void ReceiveBytes(SerialLine& port, int count);
