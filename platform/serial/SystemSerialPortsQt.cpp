/*
 * Builds the system's port list from QSerialPortInfo, one entry per port, sorted by system name.
 */
#include "SystemSerialPorts.h"

#include <QSerialPortInfo>

#include <algorithm>

QList<SerialPortEntry> SystemSerialPorts()
{
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry entry{info.systemLocation(), info.portName(), info.description(),
                              info.manufacturer(), info.serialNumber(), {}, {}};
        // Without this test a missing id would be stored as 0 instead of staying unset.
        if (info.hasVendorIdentifier())
            entry.vendorId = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            entry.productId = info.productIdentifier();
        entry.bluetooth = info.portName().startsWith(QLatin1String("rfcomm"));
        ports.append(entry);
    }
    // Names compare as text, so ttyS10 comes before ttyS2.
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.systemName < b.systemName; });
    return ports;
}
