#pragma once
#include "Frames.h"

#include <QByteArray>

// Frames of the controller protocol as the byte arrays that tests send and compare.

template <typename Bytes>
QByteArray toBytes(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
}

inline const uint8_t* frameData(const QByteArray& bytes) { return reinterpret_cast<const uint8_t*>(bytes.constData()); }

inline QByteArray frameBytes(FrameCode code, const FrameValues& values) { return toBytes(BuildFrame(code, values)); }

inline bool checksumHolds(const QByteArray& bytes) { return ChecksumHolds(frameData(bytes), int(bytes.size())); }

// Value k of a data frame, as the controller or ventdesk reads it.
inline int wireValue(const QByteArray& frame, int k) { return FrameValue(frameData(frame), k); }

// `body` closed by the byte that makes its checksum hold.
inline QByteArray withChecksum(QByteArray body)
{
    body.append(static_cast<char>(ChecksumFor(frameData(body), static_cast<int>(body.size()))));
    return body;
}
