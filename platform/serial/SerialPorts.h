#pragma once
#include "SerialPortEntry.h"

#include <QList>

// The serial ports of the system, and tying a port number to one of them.

// Every serial port the system reports, in the order of their system names, then the
// devices that COMn links in the ports folder point at and the system does not report
// (the simulators' pseudo-terminals), described by their links.
QList<SerialPortEntry> KnownSerialPorts();

// What a Windows device instance id tells of a port: its USB ids, the serial number that
// the id carries ("USB\VID_0403&PID_6001\A10K3XYZ"; none where Windows made the last part
// up, as in "5&1A2B3C4D&0&2"), and whether the port is a Bluetooth one ("BTHENUM\…").
struct DeviceIdFacts {
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
    QString serialNumber;
    bool bluetooth = false;
};
DeviceIdFacts ReadDeviceInstanceId(const QString& instanceId);

// How a port number names a device on this system, one line for --help.
QString PortNamingText();

// Where the link COMn of port `number` stands in the ports folder.
QString PortLinkPath(int number);

// The index in `ports` of the port that port `number` names now, or -1.
int EntryNamedBy(int number, const QList<SerialPortEntry>& ports);

// The lowest port number from 1 to `highestNumber` that names `device` now, by whatever
// name (a COMn link, the node itself, /dev/ttyS<n-1> without a link), or 0.
int NumberNaming(const QString& device, int highestNumber);

// The port number that a Windows port name carries ("COM3": 3), or 0.
int PortNumberOfName(const QString& systemName);

enum class PortLinkResult {
    Linked,          // COMn now points at the device
    AlreadyLinked,   // it pointed there already; nothing changed
    LinkedElsewhere, // a COMn link to another device stands and was kept
    NotALink,        // COMn is a file or folder, not a link; it was left alone
    Failed,          // the folder or the link could not be made
};

// Makes COMn in the ports folder a link to `device`. A link to another device is
// replaced only when `replaceOtherLink` says so; anything else named COMn is never
// touched. The new link takes the old one's place in one step (rename), so a port
// never names nothing halfway through.
PortLinkResult LinkPortNumber(int number, const QString& device, bool replaceOtherLink);
