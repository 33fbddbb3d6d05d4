/*
 * Turns the control values into a checked binary record and back, and saves or loads that record
 * as a file. Saving encodes first and then writes; loading hands the decoder to the file reader,
 * so a record that fails a check counts as refused content. Both directions use the same check
 * word function.
 */
#include "ControlsFile.h"

#include "FileAccess.h"

#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace {

// Negative values count as their unsigned 32-bit form, so -1 adds 2^32 - 1, which lowers the sum
// by one.
uint32_t checkWord(const int32_t* values)
{
    uint32_t sum = ControlsCheckBase;
    for (int i = 0; i < ValuesPerBlock; ++i)
        sum += static_cast<uint32_t>(values[i]); // wraps modulo 2^32, as the file defines
    return sum;
}

} // namespace

QByteArray EncodeControls(const int32_t* values)
{
    QByteArray bytes(ControlsFileSize, '\0');
    uchar* out = reinterpret_cast<uchar*>(bytes.data());
    for (int i = 0; i < ValuesPerBlock; ++i)
        qToLittleEndian<int32_t>(values[i], out + 4 * i);
    qToLittleEndian<uint32_t>(checkWord(values), out + 4 * ValuesPerBlock);
    return bytes;
}

bool DecodeControls(const QByteArray& bytes, int32_t* values)
{
    if (bytes.size() < ControlsFileSize)
        return false;
    const uchar* in = reinterpret_cast<const uchar*>(bytes.constData());
    // Decoded into a local array and copied out only after the last check, which is what keeps the
    // caller's values intact on failure.
    int32_t read[ValuesPerBlock];
    for (int i = 0; i < ValuesPerBlock; ++i)
        read[i] = qFromLittleEndian<int32_t>(in + 4 * i);
    if (qFromLittleEndian<uint32_t>(in + 4 * ValuesPerBlock) != checkWord(read))
        return false;
    // A frame carries 16 bits: a wider value could only be sent wrapped.
    for (const int32_t value : read)
        if (value < INT16_MIN || value > INT16_MAX)
            return false;
    std::memcpy(values, read, sizeof read);
    return true;
}

bool SaveControlsFile(const QString& path, const int32_t* values)
{
    return WriteFileSafely(path, EncodeControls(values));
}

FileLoad LoadControlsFile(const QString& path, int32_t* values)
{
    return LoadFile(path, ControlsFileSize, [values](const QByteArray& bytes) { return DecodeControls(bytes, values); });
}
