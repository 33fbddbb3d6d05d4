#include "PseudoTerminal.h"

#include "ComPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemError(const QString& what)
{
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::open(QString* error)
{
    close();
    m_device = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_device < 0 || grantpt(m_device) != 0 || unlockpt(m_device) != 0) {
        *error = systemError(QStringLiteral("cannot create a pseudo-terminal"));
        close();
        return false;
    }
    m_hostPath = QString::fromLocal8Bit(ptsname(m_device));
    m_host = ::open(ptsname(m_device), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_host < 0) {
        *error = systemError(m_hostPath);
        close();
        return false;
    }
    // Raw from the start: nothing may echo or translate before a host sets the line up.
    termios settings{};
    tcgetattr(m_host, &settings);
    cfmakeraw(&settings);
    tcsetattr(m_host, TCSANOW, &settings);
    // The settings stay while this end is open, whoever holds the host end.
    if (m_hostEnd == HostEnd::LeftToHost) {
        ::close(m_host);
        m_host = -1;
    }
    return true;
}

// The device end reads the settings of the host end.
int PseudoTerminal::hostBaudRate() const
{
    static const struct {
        speed_t code;
        int rate;
    } rates[] = {{B1200, 1200},     {B2400, 2400},     {B4800, 4800},     {B9600, 9600},
                 {B19200, 19200},   {B38400, 38400},   {B57600, 57600},   {B115200, 115200},
                 {B230400, 230400}, {B460800, 460800}, {B921600, 921600}};
    termios settings{};
    if (m_device < 0 || tcgetattr(m_device, &settings) != 0)
        return 0;
    const speed_t code = cfgetospeed(&settings);
    for (const auto& known : rates)
        if (known.code == code)
            return known.rate;
    return 0;
}

bool PseudoTerminal::linkAsPort(int port, QString* error)
{
    const QString folder = ComPort::portsFolder();
    const QString link = folder + QStringLiteral("/COM%1").arg(port);
    const QFileInfo existing(link);
    if (existing.exists() && !existing.isSymLink()) {
        *error = QStringLiteral("%1 exists and is not a link; not replacing it").arg(link);
        return false;
    }
    // A link to a pseudo-terminal was left by a simulator. Any other is the engineer's,
    // even when its device is unplugged just now.
    if (existing.isSymLink() && !existing.symLinkTarget().startsWith(QStringLiteral("/dev/pts/"))) {
        *error = QStringLiteral("%1 links to %2; not replacing it").arg(link, existing.symLinkTarget());
        return false;
    }
    QDir().mkpath(folder);
    if (existing.isSymLink())
        QFile::remove(link);
    if (!QFile::link(m_hostPath, link)) {
        *error = QStringLiteral("cannot link %1 to %2").arg(link, m_hostPath);
        return false;
    }
    m_link = link;
    return true;
}

void PseudoTerminal::close()
{
    // The link goes only while it names this pseudo-terminal: another one may own it now.
    if (!m_link.isEmpty() && QFileInfo(m_link).symLinkTarget() == m_hostPath)
        QFile::remove(m_link);
    m_link.clear();
    if (m_host >= 0)
        ::close(m_host);
    if (m_device >= 0)
        ::close(m_device);
    m_host = m_device = -1;
}

int PseudoTerminal::read(uint8_t* buffer, int size)
{
    const ssize_t got = ::read(m_device, buffer, static_cast<size_t>(size));
    return got > 0 ? static_cast<int>(got) : 0;
}

int PseudoTerminal::write(const uint8_t* bytes, int count)
{
    int total = 0;
    while (total < count) {
        const ssize_t sent = ::write(m_device, bytes + total, static_cast<size_t>(count - total));
        if (sent <= 0)
            break;
        total += static_cast<int>(sent);
    }
    return total;
}
