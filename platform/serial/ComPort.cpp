#include "ComPort.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

// What every system shares: port numbers, the failure texts, and the steps around the
// backend's own opening and line settings.

#ifndef Q_OS_WIN
namespace {

// The COMn links that the ports folder held at any time of this run, by their path. A
// port whose link is gone (its simulator ended and took the link along) stays closed
// rather than fall back to /dev/ttyS<n-1>: that is the machine's own port, some other
// device than the one the engineer was talking to.
QMutex linksSeenLock;
QSet<QString> linksSeen;

void rememberLinks(const QString& folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("COM*")}, QDir::System | QDir::Files);
    const QMutexLocker lock(&linksSeenLock);
    for (const QString& name : names)
        linksSeen.insert(folder + QLatin1Char('/') + name);
}

bool wasSeen(const QString& link)
{
    const QMutexLocker lock(&linksSeenLock);
    return linksSeen.contains(link);
}

// Whether a link or anything else stands at `path` (a dangling link included).
bool standsThere(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

} // namespace
#endif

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
    const QString folder = portsFolder();
    rememberLinks(folder);
    const QString link = folder + QStringLiteral("/COM%1").arg(number);
    if (standsThere(link) || wasSeen(link))
        return QFileInfo(link).absoluteFilePath();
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
    const QString path = m_devicePath.isEmpty() ? devicePath(m_number) : m_devicePath;
    if (path.isEmpty()) {
        setFailure(PortFailure::NoNumber, path);
        return false;
    }
#ifndef Q_OS_WIN
    if (!standsThere(path)) { // only a link seen before and gone since is named so
        setFailure(PortFailure::LinkGone, path);
        return false;
    }
#endif
    return openDevice(path);
}

bool ComPort::heldElsewhere() const { return !isOpen() && m_failure == PortFailure::Busy; }

void ComPort::setFailure(PortFailure failure, const QString& device, const QString& detail)
{
    m_failure = failure;
    m_closedReason = PortFailureText(failure, device, detail);
}

void ComPort::clearFailure()
{
    m_failure.reset();
    m_closedReason.clear();
}

void ComPort::close()
{
    if (closeNative())
        emit closed(CloseReason::Requested);
}

void ComPort::deviceGone()
{
    if (!isOpen())
        return;
    setFailure(PortFailure::Gone, m_device);
    closeNative();
    emit closed(CloseReason::DeviceGone);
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
    case PortFailure::LinkGone:
        return QStringLiteral("The device went away: %1 is gone (the program that made it ended, or it was "
                              "removed). The port stays closed until the link names a device again.")
            .arg(device);
    case PortFailure::NotOwned:
        return QStringLiteral("%1 belongs to another user: a pseudo-terminal opens only when it is your own "
                              "(the program that made it may have ended and another user's taken its place).")
            .arg(device);
    case PortFailure::Other:
        break;
    }
    return QStringLiteral("Cannot open %1: %2").arg(device, detail);
}
