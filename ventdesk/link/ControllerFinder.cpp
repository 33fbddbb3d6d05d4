#include "ControllerFinder.h"

#include "ComPort.h"
#include "Frames.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

bool isProcessReply(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    return bytes.size() == FrameLength && data[0] == ProcessReply && ChecksumHolds(data, FrameLength);
}

// What the port sends until a process reply or the deadline: the reply, or the last
// FrameLength bytes received and how many came in all. A device that was answering
// another request when its last user closed the port (a simulator, whose terminal keeps
// what nobody read) hands over the rest of that answer first, so the reply is looked
// for at the end of what came.
QByteArray awaitProcessReply(ComPort& port, int waitMs, int* received)
{
    QByteArray last;
    *received = 0;
    QEventLoop loop;
    QObject::connect(&port, &SerialLine::dataReceived, &loop, [&](const QByteArray& bytes) {
        *received += bytes.size();
        last.append(bytes);
        if (last.size() > FrameLength)
            last.remove(0, last.size() - FrameLength);
        if (isProcessReply(last))
            loop.quit();
    });
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return last;
}

PortTried tryPort(const SerialPortEntry& entry, int waitMs)
{
    ComPort port;
    port.setDevicePath(entry.device);
    port.setBaudRate(9600);
    // A device that another program holds is left alone: it may be in the middle of an
    // upload, and a request would land in its boot loader.
    if (!port.open())
        return {entry, false, port.heldElsewhere() ? QStringLiteral("busy, held by another program") : port.closedReason()};
    for (uint8_t byte : BuildRequest(ProcessRequestCode))
        port.putChar(byte);
    int received = 0;
    const QByteArray reply = awaitProcessReply(port, waitMs, &received);
    if (isProcessReply(reply))
        return {entry, true, QStringLiteral("answered with a process reply")};
    if (received == 0)
        return {entry, false, QStringLiteral("no answer within %1 s").arg(waitMs / 1000.0)};
    return {entry, false, QStringLiteral("%1 bytes, no process reply").arg(received)};
}

} // namespace

QList<PortTried> FindController(const QList<SerialPortEntry>& ports, int waitMs)
{
    QList<SerialPortEntry> order = ports;
    std::stable_partition(order.begin(), order.end(), [](const SerialPortEntry& port) { return !port.bluetooth; });
    QList<PortTried> tried;
    for (const SerialPortEntry& port : order) {
        tried.append(tryPort(port, waitMs));
        if (tried.last().answered)
            break;
    }
    return tried;
}
