#include "ComPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <cerrno>
#ifndef Q_OS_WIN
#include <unistd.h>
#endif

ComPort::ComPort(QObject* parent)
    : SerialLine(parent), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this,
            [this] { emit dataAvailable(static_cast<int>(m_port->bytesAvailable())); });
    // Queued, so that the port is not closed inside QSerialPort's own read handling.
    connect(m_port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) { onError(error); }, Qt::QueuedConnection);
}

ComPort::~ComPort() { close(); }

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
    if (link.isSymLink() || link.exists())
        return link.absoluteFilePath();
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
#endif
}

void ComPort::setPortNumber(int number) { m_number = number; }

bool ComPort::setBaudRate(int baud)
{
    m_baud = baud;
    return !m_port->isOpen() || m_port->setBaudRate(baud);
}

bool ComPort::setParity(Parity parity)
{
    m_parity = parity;
    return !m_port->isOpen() || applyParity();
}

// Pseudo-terminals carry bytes without parity and Linux refuses the flag on them;
// the line works all the same, so a refusal there is not a failure.
bool ComPort::applyParity()
{
    const auto parity = m_parity == Parity::Even ? QSerialPort::EvenParity : QSerialPort::NoParity;
    return m_port->setParity(parity) || m_pseudoTerminal;
}

// DTR and RTS on: Linux raises both when a port opens, some Windows drivers do not, and
// adapters that draw their power or drive the boot pins from them need them. A
// pseudo-terminal has neither line and refuses; that is no failure.
bool ComPort::raiseControlLines()
{
    const bool dtr = m_port->setDataTerminalReady(true);
    const bool rts = m_port->setRequestToSend(true);
    return (dtr && rts) || m_pseudoTerminal;
}

bool ComPort::open()
{
    close();
    const QString path = m_devicePath.isEmpty() ? devicePath(m_number) : m_devicePath;
    if (path.isEmpty()) {
        m_closedReason = PortFailureText(PortFailure::NoNumber, path);
        return false;
    }
    m_device = QFileInfo(path).canonicalFilePath();
    m_pseudoTerminal = m_device.startsWith(QStringLiteral("/dev/pts/"));
    m_port->setPortName(path);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_closedReason = openFailure(path);
        m_port->clearError();
        return false;
    }
    const bool ok = m_port->setBaudRate(m_baud)
        && m_port->setDataBits(QSerialPort::Data8)
        && m_port->setStopBits(QSerialPort::OneStop)
        && m_port->setFlowControl(QSerialPort::NoFlowControl)
        && applyParity()
        && raiseControlLines();
    if (!ok)
        close();
    m_closedReason = ok ? QString() : PortFailureText(PortFailure::SettingsRefused, path);
    m_port->clearError();
    return ok;
}

QString ComPort::openFailure(const QString& path) const
{
    const QString device = m_device.isEmpty() ? path : m_device;
    switch (m_port->error()) {
    case QSerialPort::DeviceNotFoundError:
        return PortFailureText(PortFailure::NoDevice, QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path);
    case QSerialPort::PermissionError:
#ifdef Q_OS_WIN
        return PortFailureText(PortFailure::Busy, device); // Windows says "access denied" for a port in use
#else
        // Qt gives the same error for a node the user may not open and for one that
        // another program holds (its lock file); the node's own rights tell them apart.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return PortFailureText(PortFailure::NoPermission, device);
        return PortFailureText(PortFailure::Busy, device);
#endif
    case QSerialPort::OpenError:
        return PortFailureText(PortFailure::Busy, device);
    default:
        return PortFailureText(PortFailure::Other, device, m_port->errorString());
    }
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
    return QStringLiteral("Cannot open %1: %2").arg(device, detail);
}

void ComPort::close()
{
    if (m_port->isOpen())
        m_port->close();
}

bool ComPort::isOpen() const { return m_port->isOpen(); }

bool ComPort::namesAnotherDevice() const
{
    return isOpen() && QFileInfo(devicePath(m_number)).canonicalFilePath() != m_device;
}

void ComPort::putChar(quint8 byte)
{
    if (m_port->isOpen())
        m_port->putChar(static_cast<char>(byte));
}

int ComPort::getChar()
{
    char c = 0;
    if (!m_port->isOpen() || !m_port->getChar(&c))
        return -1;
    return static_cast<unsigned char>(c);
}

// A real adapter that goes away reports ResourceError; a pseudo-terminal whose
// other end has closed reports ReadError (EIO) and stays open. Both mean the
// device is gone.
void ComPort::onError(int error)
{
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError) {
        if (isOpen())
            m_closedReason = PortFailureText(PortFailure::Gone, m_device);
        close();
    }
}
