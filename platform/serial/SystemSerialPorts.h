#pragma once
#include "SerialPortEntry.h"

#include <QList>

// Every serial port the system itself reports, in its backend's file beside ComPort's.
QList<SerialPortEntry> SystemSerialPorts();
