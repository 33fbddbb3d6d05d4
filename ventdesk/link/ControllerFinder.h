#pragma once
#include "SerialPortEntry.h"

#include <QList>
#include <QString>

// Finding the controller: each port in turn is opened as the link opens its own, gets
// one process request and nothing else, and counts as the controller's when a whole
// process reply with a good checksum comes back within the wait. The first that
// answers ends the search. A port whose device another program holds is skipped.
// Bluetooth ports come last, in their order: opening one can take seconds while the
// system looks for the far device.
struct PortTried {
    SerialPortEntry port;
    bool answered = false;
    QString outcome; // "answered", "no answer within 1 s", "busy, held by another program", why it did not open, …
};

// What was tried, in order; the last entry answered when any did. Runs the event loop
// while it waits; the ports it tries must not be open elsewhere in this program.
QList<PortTried> FindController(const QList<SerialPortEntry>& ports, int waitMs = 1000);
