#include "ControllerFinder.h"

#include "Frames.h"
#include "SerialLine.h"

#include <algorithm>

namespace {

bool isProcessReply(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    // The size is tested first, so an empty reply is not indexed.
    return bytes.size() == FrameLength && data[0] == ProcessReply && ChecksumHolds(data, FrameLength);
}

} // namespace

ControllerFinder::ControllerFinder(const QList<SerialPortEntry>& ports, int waitTicks)
    : m_order(ports), m_waitTicks(waitTicks)
{
    std::stable_partition(m_order.begin(), m_order.end(), [](const SerialPortEntry& port) { return !port.bluetooth; });
}

// A device that was answering another request when its last user closed the port (a
// simulator, whose terminal keeps what nobody read) hands over the rest of that answer
// first, so the reply is looked for at the end of what came.
void ControllerFinder::received(const QByteArray& bytes)
{
    if (!m_searching || m_ticksLeft == 0)
        return;
    m_receivedCount += bytes.size();
    m_last.append(bytes);
    if (m_last.size() > FrameLength)
        m_last.remove(0, m_last.size() - FrameLength);
    m_answered = m_answered || isProcessReply(m_last);
}

bool ControllerFinder::tick(SerialLine& line)
{
    if (!m_searching)
        return false;
    if (m_ticksLeft > 0) {
        if (m_answered) {
            m_tried.append({m_order[m_next - 1], true, QStringLiteral("answered with a process reply")});
            finish(line);
            return false;
        }
        if (--m_ticksLeft > 0)
            return true;
        const QString outcome = m_receivedCount == 0
                                    ? QStringLiteral("no answer within %1 s").arg(m_waitTicks / 10.0)
                                    : QStringLiteral("%1 bytes, no process reply").arg(m_receivedCount);
        m_tried.append({m_order[m_next - 1], false, outcome});
    }
    if (tryNext(line))
        return true;
    finish(line);
    return false;
}

bool ControllerFinder::tryNext(SerialLine& line)
{
    while (m_next < m_order.size()) {
        const SerialPortEntry& entry = m_order[m_next++];
        line.close();
        line.setDevicePath(entry.device);
        // A device that another program holds is left alone: it may be in the middle of an
        // upload, and a request would land in its boot loader.
        if (!line.open()) {
            m_tried.append({entry, false, line.heldElsewhere() ? QStringLiteral("busy, held by another program") : line.closedReason()});
            continue;
        }
        m_last.clear();
        m_receivedCount = 0;
        m_answered = false;
        m_ticksLeft = m_waitTicks;
        const auto request = BuildRequest(ProcessRequestCode);
        line.write(QByteArrayView(request.data(), qsizetype(request.size())));
        return true;
    }
    return false;
}

void ControllerFinder::finish(SerialLine& line)
{
    line.close();
    line.setDevicePath({});
    m_ticksLeft = 0;
    m_searching = false;
}
