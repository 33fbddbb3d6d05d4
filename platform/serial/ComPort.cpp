/*
 * Resolves which device to open and keeps the settings and the failure text, while openDevice(),
 * applyLineSettings() and close() do the system's part. The setters store their value first, so
 * one that an open line refuses still applies at the next open(). open() closes the port before
 * anything else, so calling it on an open port reopens it.
 */
#include "ComPort.h"

#include <QDir>
#include <QFileInfo>

// What every system shares: port numbers, the failure texts, and the steps around the
// backend's own opening and line settings.

QString ComPort::portsFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/ventrova/ports");
}

QString ComPort::devicePath(int number)
{
    if (number < 1)
        return {};
#ifdef Q_OS_WIN
    return QStringLiteral("COM%1").arg(number);
#else
    const QFileInfo link(portsFolder() + QStringLiteral("/COM%1").arg(number));
    // exists() follows the link, so isSymLink() is what keeps a COMn link whose target is
    // unplugged; without it port 3 would fall through to /dev/ttyS2, another device.
    if (link.isSymLink() || link.exists())
        return link.absoluteFilePath();
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

void ComPort::setPortNumber(int number) { m_number = number; }

bool ComPort::setBaudRate(int baud)
{
    m_baud = baud;
    return !isOpen() || applyLineSettings();
}

bool ComPort::setParity(Parity parity)
{
    m_parity = parity;
    return !isOpen() || applyLineSettings();
}

bool ComPort::open()
{
    close();
    // A path from setDevicePath() wins over the number, so even port 0 opens with one set.
    const QString path = m_devicePath.isEmpty() ? devicePath(m_number) : m_devicePath;
    if (path.isEmpty()) {
        m_closedReason = PortFailureText(PortFailure::NoNumber, path);
        return false;
    }
    return openDevice(path);
}

bool ComPort::heldElsewhere() const
{
    return !isOpen() && m_closedReason == PortFailureText(PortFailure::Busy, m_device);
}

void ComPort::deviceGone()
{
    // The reason is set before the close, while isOpen() still holds; a second report after it
    // leaves the stored reason alone.
    if (isOpen())
        m_closedReason = PortFailureText(PortFailure::Gone, m_device);
    close();
}

QString PortFailureText(PortFailure failure, const QString& device, const QString& detail)
{
    switch (failure) {
    case PortFailure::NoNumber:
        return QStringLiteral("No port number is chosen.");
    case PortFailure::NoDevice:
        return QStringLiteral("No such device: nothing is plugged in at %1.").arg(device);
    case PortFailure::NoPermission:
        return QStringLiteral("Permission denied on %1. On Linux, join the dialout group "
                              "(sudo usermod -aG dialout $USER) and log in again.").arg(device);
    case PortFailure::Busy:
        return QStringLiteral("Busy: another program holds %1.").arg(device);
    case PortFailure::SettingsRefused:
        return QStringLiteral("%1 refused the line settings.").arg(device);
    case PortFailure::Gone:
        return QStringLiteral("The device went away: %1 was unplugged or its program ended.").arg(device);
    case PortFailure::Other:
        break;
    }
    // One arg() call fills both places, so a "%2" within the device name is not replaced by the
    // detail.
    return QStringLiteral("Cannot open %1: %2").arg(device, detail);
}
