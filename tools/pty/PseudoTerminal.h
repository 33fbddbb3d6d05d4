#pragma once
#include <QString>
#include <cstdint>

// The device end of a pseudo-terminal, linked as COMn in the ports folder so that the
// programs open it as port n (see ComPort). Bytes pass raw: a pseudo-terminal keeps the
// baud rate the host sets but does not pace by it, so whoever writes paces the line itself. Closing this end (or
// destroying the object) is what the host sees as the device going away.
class PseudoTerminal {
public:
    // Who holds the host end between the host's opens.
    enum class HostEnd {
        // This object too, so that a host closing and reopening the port never leaves
        // this end hung up.
        KeptOpen,
        // Only the host: while no host has the port open this end reports a hang-up
        // (POLLHUP, reads fail), which tells whether a host is there.
        LeftToHost,
    };

    explicit PseudoTerminal(HostEnd hostEnd = HostEnd::KeptOpen) : m_hostEnd(hostEnd) {}
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pseudo-terminal in raw mode. False with `error` set when that fails.
    bool open(QString* error);
    // Links it as COM`port`. Replaces a link that a simulator left (to a pseudo-terminal,
    // whether or not it is still there), but never a link to another device nor a file
    // that is not a link.
    bool linkAsPort(int port, QString* error);
    // Removes the link, if it still names this pseudo-terminal, and closes both ends.
    void close();

    int fd() const { return m_device; }
    QString hostPath() const { return m_hostPath; } // /dev/pts/N
    QString linkPath() const { return m_link; }

    // What the host has written, up to `size` bytes; 0 when nothing waits (or, with the
    // host end left to the host, when no host has the port open).
    int read(uint8_t* buffer, int size);
    // The line rate the host last set on its end (a pseudo-terminal keeps it although it
    // does not pace by it); 0 when the setting names no rate.
    int hostBaudRate() const;
    // Bytes accepted for the host; fewer than `count` when its input queue is full.
    int write(const uint8_t* bytes, int count);

private:
    HostEnd m_hostEnd;
    int m_device = -1;
    int m_host = -1;
    QString m_hostPath;
    QString m_link;
};
