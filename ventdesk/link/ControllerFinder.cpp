/*
 * Looks for the controller by sending a process request to one serial port after another until a
 * valid process reply comes back. Each attempt opens the port, sends the request and waits in a
 * local event loop; the outcome is kept with its reason.
 */
#include "ControllerFinder.h"

#include "ComPort.h"
#include "Frames.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// Collects what the port sends until a whole frame or the deadline.
QByteArray awaitFrame(ComPort& port, int waitMs)
{
    QByteArray received;
    QEventLoop loop;
    QObject::connect(&port, &SerialLine::dataReceived, &loop, [&](const QByteArray& bytes) {
        // Bytes beyond one frame are dropped, so the size can reach FrameLength but not pass it.
        received.append(bytes.left(FrameLength - received.size()));
        if (received.size() >= FrameLength)
            loop.quit();
    });
    // The deadline covers the whole frame; arriving bytes do not extend it.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return received;
}

bool isProcessReply(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    // The size is tested first, so an empty reply is not indexed.
    return bytes.size() == FrameLength && data[0] == ProcessReply && ChecksumHolds(data, FrameLength);
}

PortTried tryPort(const SerialPortEntry& entry, int waitMs)
{
    ComPort port;
    port.setDevicePath(entry.device);
    port.setBaudRate(9600);
    if (!port.open())
        return {entry, false, port.closedReason()};
    for (uint8_t byte : BuildRequest(ProcessRequestCode))
        port.putChar(byte);
    const QByteArray reply = awaitFrame(port, waitMs);
    if (isProcessReply(reply))
        return {entry, true, QStringLiteral("answered with a process reply")};
    if (reply.isEmpty())
        return {entry, false, QStringLiteral("no answer within %1 s").arg(waitMs / 1000.0)};
    return {entry, false, QStringLiteral("%1 bytes, no process reply").arg(reply.size())};
}

} // namespace

QList<PortTried> FindController(const QList<SerialPortEntry>& ports, int waitMs)
{
    QList<PortTried> tried;
    for (const SerialPortEntry& port : ports) {
        tried.append(tryPort(port, waitMs));
        // Ports after the one that answered are not opened and do not appear in the result.
        if (tried.last().answered)
            break;
    }
    return tried;
}
