/*
 * Plays a serial port in memory, with the test at its far end. Written bytes gather until
 * takeWritten() fetches them. Injected bytes go out as dataReceived at once or, while holding() is
 * true, wait for deliverHeld(). Both are ignored unless open() has succeeded.
 */
#include "FakeSerialLine.h"

#include <utility>

bool FakeSerialLine::setBaudRate(int baud)
{
    if (failSettings)
        return false;
    baudSet = baud;
    return true;
}

bool FakeSerialLine::setParity(Parity parity)
{
    if (failSettings)
        return false;
    paritySet = parity;
    return true;
}

bool FakeSerialLine::open()
{
    // A line still open reports closed(Requested) before it opens anew.
    close();
    ++openCount;
    held.clear();
    refusedAsBusy = busyDevices.contains(devicePathSet);
    opened = !failOpen && !refusedAsBusy && (portNumberSet > 0 || !devicePathSet.isEmpty());
    return opened;
}

// What arrived and was not delivered goes with the device, as on a real port.
void FakeSerialLine::close()
{
    // The flag falls before the signal goes out, so a slot sees the line closed and a second
    // close() emits nothing.
    if (std::exchange(opened, false))
        emit closed(CloseReason::Requested);
}

void FakeSerialLine::write(QByteArrayView bytes)
{
    if (!opened || bytes.isEmpty())
        return;
    written.append(bytes);
    ++writeCalls;
}

void FakeSerialLine::inject(const QByteArray& bytes)
{
    if (!opened || bytes.isEmpty())
        return;
    if (holding())
        held += bytes;
    else
        emit dataReceived(bytes);
}

void FakeSerialLine::deliverHeld()
{
    if (!held.isEmpty())
        emit dataReceived(std::exchange(held, QByteArray()));
}

void FakeSerialLine::injectInPieces(const QByteArray& bytes, int size)
{
    // The size must be above 0 for the loop to advance; 5 bytes by 2 go as 2, 2 and 1.
    for (qsizetype from = 0; from < bytes.size(); from += size)
        inject(bytes.mid(from, size));
}

QByteArray FakeSerialLine::takeWritten()
{
    QByteArray result;
    result.swap(written);
    return result;
}

void FakeSerialLine::disappear()
{
    held.clear();
    if (std::exchange(opened, false))
        emit closed(CloseReason::DeviceGone);
}
