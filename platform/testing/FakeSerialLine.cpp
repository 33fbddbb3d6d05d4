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
    ++openCount;
    held.clear();
    refusedAsBusy = busyDevices.contains(devicePathSet);
    opened = !failOpen && !refusedAsBusy && (portNumberSet > 0 || !devicePathSet.isEmpty());
    return opened;
}

// What arrived and was not delivered goes with the device, as on a real port.
void FakeSerialLine::close()
{
    opened = false;
    held.clear();
}

void FakeSerialLine::putChar(quint8 byte)
{
    if (opened)
        written.append(static_cast<char>(byte));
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
    opened = false;
    held.clear();
}
