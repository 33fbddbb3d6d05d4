#pragma once
#include "SerialLine.h"

#include <QByteArray>
#include <QObject>
#include <QTest>

// Reads `port` through dataReceived, as the windows do, until `count` bytes came or
// `waitMs` ran out; the caller compares what came.
inline QByteArray receiveBytes(SerialLine& port, int count, int waitMs = 5000)
{
    QByteArray got;
    const auto connection = QObject::connect(&port, &SerialLine::dataReceived, &port,
                                             [&](const QByteArray& bytes) { got.append(bytes); });
    (void)QTest::qWaitFor([&] { return got.size() >= count; }, waitMs);
    QObject::disconnect(connection);
    return got;
}

// Writes every byte of `bytes` to `port`, in one write.
template <typename Bytes>
void sendBytes(SerialLine& port, const Bytes& bytes)
{
    port.write(QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
}
