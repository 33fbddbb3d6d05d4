#pragma once
// Log files as bytes, for the codec's tests and the window's.
#include "LogFile.h"

#include <QByteArray>
#include <QtEndian>
#include <initializer_list>

// The file of one sample at noon on 15-12-2026 of the values setSampleValues() gives:
// header 07 70 FE EF, N = 1, S = 14, then x, T1..T6, supply, exhaust, heat wheel,
// cooling, heating, supply and exhaust control, T7 as little-endian doubles.
inline const QByteArray OnePointFile = QByteArray::fromHex(
    "0770feef010000000e000000"
    "0000000070a4e640" "0000000000803540" "0000000000003240" "00000000000004c0" "0000000000002440"
    "0000000000000000" "0000000000003440" "0000000000207c40" "0000000000e07a40" "0000000000c05240"
    "0000000000000000" "0000000000c08240" "0000000000708740" "0000000000608640" "000000000000f83f");

inline QByteArray header(int32_t count, int32_t perPoint)
{
    QByteArray bytes(LogHeaderSize, '\0');
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    qToLittleEndian<uint32_t>(LogFileMagic, out);
    qToLittleEndian<int32_t>(count, out + 4);
    qToLittleEndian<int32_t>(perPoint, out + 8);
    return bytes;
}

inline QByteArray doubles(std::initializer_list<double> values)
{
    QByteArray bytes;
    for (double value : values) {
        uchar le[8];
        qToLittleEndian<double>(value, le);
        bytes.append(reinterpret_cast<const char*>(le), 8);
    }
    return bytes;
}

// A record of `perPoint` values, value k being x + k.
inline QByteArray record(double x, int perPoint)
{
    QByteArray bytes = doubles({x});
    for (int k = 1; k <= perPoint; ++k)
        bytes += doubles({x + k});
    return bytes;
}
