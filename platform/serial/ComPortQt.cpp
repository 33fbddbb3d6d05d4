// ComPort on Qt Serial Port: the backend of every system but Windows.
#include "ComPort.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// What arrives is read from a descriptor of our own, watched by a notifier of our own,
// so that a reader that holds (ventdesk's tick) is woken by nothing while a frame comes
// in, and what goes out is written through it at once: the port itself is opened for
// writing only, reads nothing and queues only what the driver did not take.
struct ComPort::Native {
    explicit Native(ComPort& line)
        : owner(line), port(*new QSerialPort(&line)), reader(*new QSocketNotifier(QSocketNotifier::Read, &line))
    {
    }
    // Delivers what came; closes the port when the device answers that it is gone.
    void readWhatCame();

    ComPort& owner;
    QSerialPort& port;       // line settings, control lines, what waits to go out; a child of the ComPort
    QSocketNotifier& reader; // on `device` while the port is open and nobody holds; a child too
    bool pseudoTerminal = false;
    // The device node, open while the port is: it holds the node's lock, and what arrives
    // is read from it and what goes out written to it.
    int device = -1;
};

namespace {

enum class DeviceLock { Taken, HeldElsewhere, NotOpened };

// Both programs take an advisory lock on the device node itself before they open a port,
// and keep it while the port is open: a lock on the node holds whatever name led there
// (COMn, a /dev/serial/by-id link, the node). Qt's own lock file goes by the name the
// port is opened by, and the terminal's exclusive mode does not stop root. Taken on the
// descriptor that reads, before the port opens, so that a port found busy is never opened:
// opening it would set its line to this program's settings under the program that holds it.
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

struct OpenFailure {
    PortFailure failure;
    QString device; // as the words name it
};

// Why opening `path` (which led to `device`) failed, from the port's error and the device node.
OpenFailure openFailure(const QSerialPort& port, const QString& path, const QString& device)
{
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError: {
        const QString target = QFileInfo(path).isSymLink() ? QFileInfo(path).symLinkTarget() : path;
        // A simulator's pseudo-terminal is not unplugged: it ended (killed, it left its link).
        return {target.startsWith(QLatin1String("/dev/pts/")) ? PortFailure::Gone : PortFailure::NoDevice, target};
    }
    case QSerialPort::PermissionError:
        // Qt gives the same error for a node the user may not open and for one that
        // another program holds (its lock file); the node's own rights tell them apart.
        if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0 && errno == EACCES)
            return {PortFailure::NoPermission, device};
        return {PortFailure::Busy, device};
    case QSerialPort::OpenError:
        return {PortFailure::Busy, device};
    default:
        return {PortFailure::Other, device};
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

// A port opened for writing only is set up with its receiver off (CREAD clear), and the
// bytes read from our own descriptor need it on: switched on after every change of the
// line settings.
bool switchReceiverOn(int fd)
{
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0)
        return false;
    if (settings.c_cflag & CREAD)
        return true;
    settings.c_cflag |= CREAD;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

// Everything the device holds now, without waiting; `gone` when it answers that it is no
// more: a pseudo-terminal whose other end closed answers EIO, a pulled adapter an end of
// file with a hang-up, which poll tells (an empty line answers EAGAIN or an end of file
// too, without the hang-up). A read that leaves room in its buffer took all there was, so
// a tick that brings bytes costs one call.
QByteArray readAvailable(int fd, bool* gone)
{
    QByteArray bytes;
    char chunk[4096];
    *gone = false;
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            bytes.append(chunk, got);
            if (got < ssize_t(sizeof chunk))
                return bytes;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *gone = errno != EAGAIN && errno != EWOULDBLOCK;
            return bytes;
        }
        break;
    }
    pollfd state{fd, POLLIN, 0};
    *gone = ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL));
    return bytes;
}

} // namespace

ComPort::ComPort(QObject* parent) : SerialLine(parent), m_native(std::make_unique<Native>(*this))
{
    m_native->reader.setEnabled(false);
    connect(&m_native->reader, &QSocketNotifier::activated, this, [this] { m_native->readWhatCame(); });
    // The port only writes; a real adapter that went away may report ResourceError there
    // before the reader finds it gone (a pseudo-terminal's EIO and a hang-up are the reader's).
    // Queued, so that the port is not closed inside QSerialPort's own handling.
    connect(&m_native->port, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError error) {
                if (error == QSerialPort::ResourceError)
                    deviceGone();
            },
            Qt::QueuedConnection);
}

ComPort::~ComPort() { closeNative(); }

bool ComPort::openDevice(const QString& path)
{
    QSerialPort& port = m_native->port;
    m_device = QFileInfo(path).canonicalFilePath();
    m_native->pseudoTerminal = m_device.startsWith(QStringLiteral("/dev/pts/"));
    if (m_native->pseudoTerminal && !ownedByUser(m_device)) {
        setFailure(PortFailure::NotOwned, m_device);
        return false;
    }
    if (!m_device.isEmpty() && lockDevice(m_device, &m_native->device) == DeviceLock::HeldElsewhere) {
        setFailure(PortFailure::Busy, m_device);
        return false;
    }
    port.setPortName(path);
    if (!port.open(QIODevice::WriteOnly)) {
        const OpenFailure failure = openFailure(port, path, m_device.isEmpty() ? path : m_device);
        setFailure(failure.failure, failure.device, port.errorString());
        port.clearError();
        unlockDevice(&m_native->device);
        return false;
    }
    // The port opened for writing where the node could not be opened for reading too.
    if (m_native->device < 0) {
        closeNative();
        setFailure(PortFailure::NoPermission, m_device);
        return false;
    }
    if (m_native->pseudoTerminal && !ownedByUser(m_native->device)) {
        closeNative();
        setFailure(PortFailure::NotOwned, m_device);
        return false;
    }
    if (!applyLineSettings() || !raiseControlLines(port, m_native->pseudoTerminal)) {
        closeNative();
        setFailure(PortFailure::SettingsRefused, path);
        port.clearError();
        return false;
    }
    clearFailure();
    port.clearError();
    m_native->reader.setSocket(m_native->device); // which leaves it off
    holdingChanged();
    return true;
}

// Pseudo-terminals carry bytes without parity and Linux refuses the flag on them; the
// line works all the same, so a refusal there is not a failure.
bool ComPort::applyLineSettings()
{
    QSerialPort& port = m_native->port;
    const auto parity = m_parity == Parity::Even ? QSerialPort::EvenParity : QSerialPort::NoParity;
    return port.setBaudRate(m_baud) && port.setDataBits(QSerialPort::Data8) && port.setStopBits(QSerialPort::OneStop)
        && port.setFlowControl(QSerialPort::NoFlowControl)
        && (port.setParity(parity) || m_native->pseudoTerminal) && switchReceiverOn(m_native->device);
}

bool ComPort::closeNative()
{
    const bool wasOpen = m_native->port.isOpen();
    m_native->reader.setEnabled(false); // before its descriptor closes
    if (wasOpen)
        m_native->port.close();
    unlockDevice(&m_native->device);
    return wasOpen;
}

bool ComPort::isOpen() const { return m_native->port.isOpen(); }

bool ComPort::namesAnotherDevice() const
{
    return isOpen() && QFileInfo(devicePath(m_number)).canonicalFilePath() != m_device;
}

// While holding, nothing watches the device: deliverHeld() reads it.
void ComPort::holdingChanged() { m_native->reader.setEnabled(isOpen() && !holding()); }

void ComPort::Native::readWhatCame()
{
    if (!port.isOpen())
        return;
    bool gone = false;
    const QByteArray bytes = readAvailable(device, &gone);
    if (!bytes.isEmpty())
        emit owner.dataReceived(bytes);
    if (gone)
        owner.deviceGone();
}

void ComPort::deliverHeld()
{
    if (holding())
        m_native->readWhatCame();
}

// Straight to the driver through our own descriptor, while nothing waits in the port's
// queue: QSerialPort only queues what it is given and writes it when its notifier finds
// the line ready, a pass of the event loop later. What the driver does not take at once
// (its buffer full, or it failed) goes to the port's queue, in order, whose errors tell a
// device gone.
void ComPort::write(QByteArrayView bytes)
{
    if (!m_native->port.isOpen() || bytes.isEmpty())
        return;
    qsizetype written = 0;
    if (m_native->port.bytesToWrite() == 0) {
        ssize_t wrote;
        do
            wrote = ::write(m_native->device, bytes.data(), size_t(bytes.size()));
        while (wrote < 0 && errno == EINTR);
        written = std::max<ssize_t>(wrote, 0);
    }
    if (written < bytes.size())
        m_native->port.write(bytes.data() + written, bytes.size() - written);
}
