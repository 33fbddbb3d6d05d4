#pragma once
#include <QByteArray>

// Pieces of the boot loader's USART protocol, for the tests of both ends of the line.

// `bytes` followed by their XOR, as addresses, page lists and data blocks travel.
inline QByteArray withXor(QByteArray bytes)
{
    char sum = 0;
    for (char c : bytes)
        sum ^= c;
    return bytes + sum;
}

// A 32-bit address, most significant byte first, closed by its XOR.
inline QByteArray addressFrame(quint32 address)
{
    const char bytes[] = {char(address >> 24), char(address >> 16), char(address >> 8), char(address)};
    return withXor(QByteArray(bytes, 4));
}

// A command byte and its complement.
inline QByteArray commandFrame(quint8 command)
{
    const char bytes[] = {char(command), char(command ^ 0xFF)};
    return QByteArray(bytes, 2);
}

// A whole Write Memory exchange from the host: the command, the address, then the
// length byte (count - 1), the data and their XOR.
inline QByteArray writeMemoryFrames(quint32 address, const QByteArray& data)
{
    return commandFrame(0x31) + addressFrame(address) + withXor(char(data.size() - 1) + data);
}
