/*
 * Lists the serial ports and translates between port numbers and devices, in both directions,
 * partly through COMn links in the ports folder. Device comparisons go through one key, which on
 * systems other than Windows resolves links, so a link and the node it leads to count as one
 * device. Reading an instance id or a port name is plain text parsing, while LinkPortNumber()
 * changes the disk.
 */
#include "SerialPorts.h"

#include "ComPort.h"
#include "FileAccess.h"
#include "SystemSerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Two names of one device compare equal: /dev/serial/by-id links, the COMn link itself.
QString sameDeviceKey(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUpper();
#else
    // The canonical path is empty when nothing exists there, as with a link left by an unplugged
    // adapter; the path as given then serves as the key, so two missing devices do not compare
    // equal.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
#endif
}

int indexOfDevice(const QList<SerialPortEntry>& ports, const QString& device)
{
    const QString key = sameDeviceKey(device);
    for (int i = 0; i < ports.size(); ++i)
        if (sameDeviceKey(ports[i].device) == key)
            return i;
    return -1;
}

} // namespace

QList<SerialPortEntry> KnownSerialPorts()
{
    QList<SerialPortEntry> ports = SystemSerialPorts();
#ifndef Q_OS_WIN
    const QDir folder(ComPort::portsFolder());
    // QDir::System is needed because a link to a device node is not a regular file. The order is
    // by text, so COM10 comes before COM2.
    const QStringList links = folder.entryList({QStringLiteral("COM*")}, QDir::System | QDir::Files, QDir::Name);
    for (const QString& name : links) {
        const QFileInfo link(folder.filePath(name));
        const QString target = link.canonicalFilePath();
        // The search covers entries added earlier in this loop too, so of two links to one
        // unlisted device the first by name gives the entry.
        if (!link.isSymLink() || target.isEmpty() || indexOfDevice(ports, target) >= 0)
            continue;
        // "pts/3" rather than a bare "3" for a pseudo-terminal
        const QString shortName = target.startsWith(QStringLiteral("/dev/")) ? target.mid(5) : QFileInfo(target).fileName();
        ports.append({target, shortName, QStringLiteral("linked as %1").arg(name), {}, {}, {}, {}});
    }
#endif
    return ports;
}

DeviceIdFacts ReadDeviceInstanceId(const QString& instanceId)
{
    DeviceIdFacts facts;
    const QString id = instanceId.toUpper();
    facts.bluetooth = id.startsWith(QLatin1String("BTHENUM\\")) || id.startsWith(QLatin1String("BTHMODEM\\"));
    static const QRegularExpression usbIds(QStringLiteral("VID_([0-9A-F]{4})[&+]PID_([0-9A-F]{4})"));
    const QRegularExpressionMatch ids = usbIds.match(id);
    if (!ids.hasMatch())
        return facts;
    facts.vendorId = quint16(ids.captured(1).toUInt(nullptr, 16));
    facts.productId = quint16(ids.captured(2).toUInt(nullptr, 16));
    // Split from the id as given, not its upper-case copy, so that a serial number keeps its case.
    const QStringList parts = instanceId.split(QLatin1Char('\\'));
    // Windows puts an ampersand in the last part when it made that part up itself, for a device
    // that reports no serial number.
    if (id.startsWith(QLatin1String("USB\\")) && parts.size() == 3 && !parts[2].contains(QLatin1Char('&')))
        facts.serialNumber = parts[2];
    // FTDI's own bus: "FTDIBUS\VID_0403+PID_6001+A10K3XYZA\0000", the serial number with
    // the adapter's channel letter after it.
    const QStringList fields = parts.value(1).split(QLatin1Char('+'));
    if (id.startsWith(QLatin1String("FTDIBUS\\")) && fields.size() == 3 && fields[2].size() > 1)
        facts.serialNumber = fields[2].chopped(1);
    return facts;
}

QString PortNamingText()
{
#ifdef Q_OS_WIN
    return QStringLiteral("port n is COMn");
#else
    return QStringLiteral("port n is the device that COMn names in %1, else /dev/ttyS<n-1> unless COMn was there earlier in the run").arg(ComPort::portsFolder());
#endif
}

QString PortLinkPath(int number) { return ComPort::portsFolder() + QStringLiteral("/COM%1").arg(number); }

int EntryNamedBy(int number, const QList<SerialPortEntry>& ports)
{
    const QString named = ComPort::devicePath(number);
    if (named.isEmpty())
        return -1;
    return indexOfDevice(ports, named);
}

// The lowest matching number wins, and 0 means that none up to highestNumber names the device.
int NumberNaming(const QString& device, int highestNumber)
{
    const QString key = sameDeviceKey(device);
    for (int number = 1; number <= highestNumber; ++number)
        if (sameDeviceKey(ComPort::devicePath(number)) == key)
            return number;
    return 0;
}

int PortNumberOfName(const QString& systemName)
{
    // Accepts 1 to 999 without leading zeros: "com7" gives 7, "COM07" and "COM1000" give 0.
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = comName.match(systemName);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

PortLinkResult LinkPortNumber(int number, const QString& device, bool replaceOtherLink)
{
    if (number < 1 || device.isEmpty())
        return PortLinkResult::Failed;
    const QString folder = ComPort::portsFolder();
    const QString linkPath = PortLinkPath(number);
    const QFileInfo existing(linkPath);
    // Asked before exists(), which follows the link and is false when its target is gone.
    if (existing.isSymLink()) {
        // The plain comparison of targets still recognises the link while the device is absent and
        // no canonical path can be had.
        if (existing.symLinkTarget() == device || sameDeviceKey(linkPath) == sameDeviceKey(device))
            return PortLinkResult::AlreadyLinked;
        if (!replaceOtherLink)
            return PortLinkResult::LinkedElsewhere;
    } else if (existing.exists()) {
        return PortLinkResult::NotALink;
    }
    if (!MakePrivateFolder(folder))
        return PortLinkResult::Failed;
    // Made beside it under a name of its own, then renamed over it: rename replaces a
    // link in one step, and never follows it.
    const QString fresh = linkPath + QStringLiteral(".new");
    const QFileInfo leftOver(fresh);
    if (leftOver.isSymLink())
        QFile::remove(fresh); // an earlier try's, cut off before its rename
    else if (leftOver.exists())
        return PortLinkResult::Failed;
    // Link creation fails if the name is taken, hence the removal of a leftover above.
    if (!QFile::link(device, fresh))
        return PortLinkResult::Failed;
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(linkPath).constData()) != 0) {
        QFile::remove(fresh);
        return PortLinkResult::Failed;
    }
    return PortLinkResult::Linked;
}
