#pragma once
#include <QString>
#include <cstddef>
#include <cstdint>

// The device end of a pseudo-terminal, linked as COMn in the ports folder so that the
// programs and other tools open it as port n. Bytes are raw; the pseudo-terminal has
// no baud rate or parity, so the caller paces the line itself.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Opens the pseudo-terminal and links it as COM`port`, replacing an older link.
    // False with `error` set when that fails.
    bool open(int port, QString* error);
    int fd() const { return m_master; }
    QString devicePath() const { return m_device; }
    QString linkPath() const { return m_link; }

    // Reads what the host has written; 0 when nothing waits or no host has the port open.
    size_t read(uint8_t* buffer, size_t size);
    // Sends to the host; bytes that find no room are lost, as on an overrun UART.
    void write(const uint8_t* bytes, size_t count);

private:
    int m_master = -1;
    QString m_device;
    QString m_link;
};
