#pragma once
#include <QByteArrayView>
#include <cstdint>

// Received bytes in order of arrival, from which DeviceLink cuts frames.
constexpr int RxBufferSize = 800;
constexpr int RxCountLimit = RxBufferSize - 1; // later bytes overwrite the last entry

extern uint8_t RxBuffer[RxBufferSize];
// Bytes in RxBuffer, 0..RxCountLimit.
extern int32_t RxCount;
// 1 when bytes arrived since the last tick; DeviceLink counts it down, so a frame
// is examined only after a whole tick without arrivals.
extern int32_t RxQuiet;

// The data-available event: appends what the line delivered to RxBuffer, whole.
void ReceiveBytes(QByteArrayView bytes);
