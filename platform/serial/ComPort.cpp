#include "ComPort.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>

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
    const QString path = devicePath(m_number);
    if (path.isEmpty())
        return false;
    m_device = QFileInfo(path).canonicalFilePath();
    m_pseudoTerminal = m_device.startsWith(QStringLiteral("/dev/pts/"));
    m_port->setPortName(path);
    const bool ok = m_port->open(QIODevice::ReadWrite)
        && m_port->setBaudRate(m_baud)
        && m_port->setDataBits(QSerialPort::Data8)
        && m_port->setStopBits(QSerialPort::OneStop)
        && m_port->setFlowControl(QSerialPort::NoFlowControl)
        && applyParity()
        && raiseControlLines();
    if (!ok)
        close();
    m_port->clearError();
    return ok;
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
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        close();
}
