#pragma once
#include <QString>
#include <cstdint>

// The device end of a pseudo-terminal, linked as COMn in the ports folder so that the
// programs open it as port n (see ComPort). Bytes pass raw: a pseudo-terminal has no
// baud rate or parity, so whoever writes paces the line itself.
//
// Keeps the host end open itself as well, so that a host closing and reopening the port
// never leaves this end hung up. Closing this end (or destroying the object) is what the
// host sees as the device going away.
class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pseudo-terminal in raw mode. False with `error` set when that fails.
    bool open(QString* error);
    // Links it as COM`port`. Replaces a link that a simulator left (to a pseudo-terminal or
    // to nothing), but never a link to another device nor a file that is not a link.
    bool linkAsPort(int port, QString* error);
    // Removes the link, if it still names this pseudo-terminal, and closes both ends.
    void close();

    int fd() const { return m_device; }
    QString hostPath() const { return m_hostPath; } // /dev/pts/N
    QString linkPath() const { return m_link; }

    // What the host has written, up to `size` bytes; 0 when nothing waits.
    int read(uint8_t* buffer, int size);
    // Bytes accepted for the host; fewer than `count` when its input queue is full.
    int write(const uint8_t* bytes, int count);

private:
    int m_device = -1;
    int m_host = -1;
    QString m_hostPath;
    QString m_link;
};
