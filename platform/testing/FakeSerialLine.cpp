#include "FakeSerialLine.h"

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
    opened = !failOpen && portNumberSet > 0;
    return opened;
}

void FakeSerialLine::putChar(quint8 byte)
{
    if (opened)
        written.append(static_cast<char>(byte));
}

int FakeSerialLine::getChar()
{
    if (received.empty())
        return -1;
    const int byte = received.front();
    received.pop_front();
    return byte;
}

void FakeSerialLine::inject(const QByteArray& bytes)
{
    for (char c : bytes)
        received.push_back(static_cast<quint8>(c));
    emit dataAvailable(static_cast<int>(received.size()));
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
    received.clear();
}
