// ComPort on Qt Serial Port: the backend of every system but Windows.
#include "ComPort.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct ComPort::Native {
    explicit Native(ComPort* owner) : port(*new QSerialPort(owner)) {}
    QSerialPort& port; // a child of the ComPort, which deletes it
    bool pseudoTerminal = false;
    int lock = -1; // the device node, open only to hold its lock while the port is open
};

namespace {

enum class DeviceLock { Taken, HeldElsewhere, NotOpened };

// Both programs take an advisory lock on the device node itself before they open a port,
// and keep it while the port is open: a lock on the node holds whatever name led there
// (COMn, a /dev/serial/by-id link, the node). Qt's own lock file goes by the name the
// port is opened by, and the terminal's exclusive mode does not stop root. Taken on a
// descriptor of its own, so that a port found busy is never opened: opening it would set
// its line to this program's settings under the program that holds it.
// A node that cannot be opened here is left to the port's own open, which says why.
DeviceLock lockDevice(const QString& device, int* lock)
{
    *lock = -1;
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == EBUSY ? DeviceLock::HeldElsewhere : DeviceLock::NotOpened;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return DeviceLock::HeldElsewhere;
    }
    *lock = fd;
    return DeviceLock::Taken;
}

void unlockDevice(int* lock)
{
    if (*lock >= 0)
        ::close(*lock); // closing the descriptor releases its lock
    *lock = -1;
}

// Why opening `path` (which led to `device`) failed, from the port's error and the device node.
QString openFailure(const QSerialPort& port, const QString& path, const QString& device)
{
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError: {
        const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
        // A simulator's pseudo-terminal is not unplugged: it ended (killed, it left its link).
        return PortFailureText(target.startsWith(QLatin1String("/dev/pts/")) ? PortFailure::Gone : PortFailure::NoDevice,
                               target);
    }
    case QSerialPort::PermissionError:
        // Qt gives the same error for a node the user may not open and for one that
        // another program holds (its lock file); the node's own rights tell them apart.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return PortFailureText(PortFailure::NoPermission, device);
        return PortFailureText(PortFailure::Busy, device);
    case QSerialPort::OpenError:
        return PortFailureText(PortFailure::Busy, device);
    default:
        return PortFailureText(PortFailure::Other, device, port.errorString());
    }
}

// A pseudo-terminal belongs to the user whose program made it. One of another user's
// may stand where a simulator's was (its number freed when the simulator ended, its
// link left behind): what it carries is not the unit's. Checked by name before any
// open, so another user's terminal is not even touched, and again on the descriptor
// opened, which nothing can swap.
bool ownedByUser(const QString& device)
{
    struct stat status {};
    return ::stat(QFile::encodeName(device).constData(), &status) == 0 && status.st_uid == ::geteuid();
}

bool ownedByUser(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
}

// DTR and RTS on: Linux raises both when a port opens, some drivers do not, and adapters
// that draw their power or drive the boot pins from them need them. A pseudo-terminal has
// neither line and refuses; that is no failure.
bool raiseControlLines(QSerialPort& port, bool pseudoTerminal)
{
    const bool dtr = port.setDataTerminalReady(true);
    const bool rts = port.setRequestToSend(true);
    return (dtr && rts) || pseudoTerminal;
}

} // namespace

ComPort::ComPort(QObject* parent) : SerialLine(parent), m_native(std::make_unique<Native>(this))
{
    QSerialPort* port = &m_native->port;
    connect(port, &QSerialPort::readyRead, this, [this, port] {
        const QByteArray bytes = port->readAll();
        if (!bytes.isEmpty())
            emit dataReceived(bytes);
    });
    // A real adapter that goes away reports ResourceError; a pseudo-terminal whose other
    // end has closed reports ReadError (EIO) and stays open. Both mean the device is gone.
    // Queued, so that the port is not closed inside QSerialPort's own read handling.
    connect(port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) {
                if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
                    deviceGone();
            },
            Qt::QueuedConnection);
}

ComPort::~ComPort() { close(); }

bool ComPort::openDevice(const QString& path)
{
    QSerialPort& port = m_native->port;
    m_device = QFileInfo(path).canonicalFilePath();
    m_native->pseudoTerminal = m_device.startsWith(QStringLiteral("/dev/pts/"));
    if (m_native->pseudoTerminal && !ownedByUser(m_device)) {
        m_closedReason = PortFailureText(PortFailure::NotOwned, m_device);
        return false;
    }
    if (!m_device.isEmpty() && lockDevice(m_device, &m_native->lock) == DeviceLock::HeldElsewhere) {
        m_closedReason = PortFailureText(PortFailure::Busy, m_device);
        return false;
    }
    port.setPortName(path);
    if (!port.open(QIODevice::ReadWrite)) {
        m_closedReason = openFailure(port, path, m_device.isEmpty() ? path : m_device);
        port.clearError();
        unlockDevice(&m_native->lock);
        return false;
    }
    if (m_native->pseudoTerminal && !ownedByUser(port.handle())) {
        close();
        m_closedReason = PortFailureText(PortFailure::NotOwned, m_device);
        return false;
    }
    const bool ok = applyLineSettings() && raiseControlLines(port, m_native->pseudoTerminal);
    if (!ok)
        close();
    else
        holdingChanged();
    m_closedReason = ok ? QString() : PortFailureText(PortFailure::SettingsRefused, path);
    port.clearError();
    return ok;
}

// Pseudo-terminals carry bytes without parity and Linux refuses the flag on them; the
// line works all the same, so a refusal there is not a failure.
bool ComPort::applyLineSettings()
{
    QSerialPort& port = m_native->port;
    const auto parity = m_parity == Parity::Even ? QSerialPort::EvenParity : QSerialPort::NoParity;
    return port.setBaudRate(m_baud) && port.setDataBits(QSerialPort::Data8) && port.setStopBits(QSerialPort::OneStop)
        && port.setFlowControl(QSerialPort::NoFlowControl)
        && (port.setParity(parity) || m_native->pseudoTerminal);
}

void ComPort::close()
{
    if (m_native->port.isOpen())
        m_native->port.close();
    unlockDevice(&m_native->lock);
}

bool ComPort::isOpen() const { return m_native->port.isOpen(); }

bool ComPort::namesAnotherDevice() const
{
    return isOpen() && QFileInfo(devicePath(m_number)).canonicalFilePath() != m_device;
}

// While holding, QSerialPort's watch on the device rests (its read notifier is the one
// Read notifier among its children; it stays off for as long as nobody reads through
// QSerialPort), and deliverHeld() reads the device itself: nothing wakes the program while
// the bytes of a frame come in.
void ComPort::holdingChanged()
{
    const auto notifiers = m_native->port.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier* notifier : notifiers)
        if (notifier->type() == QSocketNotifier::Read)
            notifier->setEnabled(!holding());
}

void ComPort::deliverHeld()
{
    QSerialPort& port = m_native->port;
    if (!holding() || !port.isOpen())
        return;
    QByteArray bytes;
    if (port.bytesAvailable() > 0) { // what QSerialPort took before its watch rested
        bytes = port.readAll();
        holdingChanged(); // reading through it woke the watch
    }
    const int fd = port.handle();
    char chunk[4096];
    bool gone = false;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            bytes.append(chunk, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // A pseudo-terminal whose other end closed answers EIO; an empty line answers 0
        // (or EAGAIN), and a pulled adapter 0 with a hang-up, which poll tells.
        gone = got < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
        break;
    }
    pollfd state{fd, POLLIN, 0};
    gone = gone || (::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)));
    if (!bytes.isEmpty())
        emit dataReceived(bytes);
    if (gone && port.isOpen())
        deviceGone();
}

void ComPort::putChar(quint8 byte)
{
    if (m_native->port.isOpen())
        m_native->port.putChar(static_cast<char>(byte));
}
