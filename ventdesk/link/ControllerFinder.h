#pragma once
#include "SerialPortEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

class SerialLine;

// Finding the controller: each port in turn is opened on the link's own line, gets one
// process request and nothing else, and counts as the controller's when a whole process
// reply with a good checksum comes back within the wait. The first that answers ends the
// search. A port whose device another program holds is skipped. Bluetooth ports come
// last, in their order: opening one can take seconds while the system looks for the far
// device.
struct PortTried {
    SerialPortEntry port;
    bool answered = false;
    QString outcome; // "answered with a process reply", "no answer within 1 s", "busy, held by another program", …
};

// The search, stepped by the link's 100 ms ticks as the link itself is, so that nothing
// waits and the windows stay live. The line is the link's: while the search runs nothing
// else opens, closes or reads it; what it delivers goes to received().
class ControllerFinder {
public:
    static constexpr int AnswerWaitTicks = 10; // 1 s a port: a reply takes 0.42 s at 9600 baud

    explicit ControllerFinder(const QList<SerialPortEntry>& ports, int waitTicks = AnswerWaitTicks);

    // Bytes that the line delivered while the search uses it.
    void received(const QByteArray& bytes);
    // One tick on `line`: a port that answered ends the search; one whose wait is over is
    // given up, and the next that opens gets its request. False once the search is over:
    // the line is then closed and leads to its number's device again.
    bool tick(SerialLine& line);

    bool searching() const { return m_searching; }
    // What was tried, in order; the last entry answered when any did.
    const QList<PortTried>& tried() const { return m_tried; }
    bool found() const { return !m_tried.isEmpty() && m_tried.last().answered; }

private:
    // Opens the next port that opens and sends it the request; false when none is left.
    bool tryNext(SerialLine& line);
    void finish(SerialLine& line);

    QList<SerialPortEntry> m_order;
    qsizetype m_next = 0;
    int m_waitTicks;
    int m_ticksLeft = 0;
    bool m_searching = true;
    bool m_answered = false;
    qsizetype m_receivedCount = 0;
    QByteArray m_last; // the last FrameLength bytes received from the port under test
    QList<PortTried> m_tried;
};
