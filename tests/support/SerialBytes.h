#pragma once
#include "SerialLine.h"

#include <QByteArray>
#include <QObject>
#include <QTest>

// Reads `port` through dataAvailable, as the windows do, until `count` bytes came or
// `waitMs` ran out; the caller compares what came.
inline QByteArray receiveBytes(SerialLine& port, int count, int waitMs = 5000)
{
    QByteArray got;
    const auto connection = QObject::connect(&port, &SerialLine::dataAvailable, &port, [&](int available) {
        for (int i = 0; i < available; ++i) {
            const int byte = port.getChar();
            if (byte < 0)
                break;
            got.append(static_cast<char>(byte));
        }
    });
    (void)QTest::qWaitFor([&] { return got.size() >= count; }, waitMs);
    QObject::disconnect(connection);
    return got;
}

// Writes every byte of `bytes` to `port`.
template <typename Bytes>
void sendBytes(SerialLine& port, const Bytes& bytes)
{
    for (const auto byte : bytes)
        port.putChar(static_cast<quint8>(byte));
}
