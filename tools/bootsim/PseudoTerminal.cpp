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

PseudoTerminal::~PseudoTerminal()
{
    // The link goes only if it still names this device (another simulator may own it now).
    if (!m_link.isEmpty() && QFileInfo(m_link).symLinkTarget() == m_device)
        QFile::remove(m_link);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::open(int port, QString* error)
{
    auto fail = [error](const QString& what) {
        *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail(QStringLiteral("pseudo-terminal"));
    m_device = QString::fromLocal8Bit(ptsname(m_master));

    // Raw from the start, so that nothing echoes or translates before a host sets the
    // line up; the settings stay while this end is open.
    const int device = ::open(ptsname(m_master), O_RDWR | O_NOCTTY);
    if (device < 0)
        return fail(m_device);
    termios settings{};
    tcgetattr(device, &settings);
    cfmakeraw(&settings);
    tcsetattr(device, TCSANOW, &settings);
    ::close(device);

    const QString folder = ComPort::portsFolder();
    const QString link = folder + QStringLiteral("/COM%1").arg(port);
    // A link left by a simulator that did not end cleanly is replaced; one that names
    // a real device belongs to the engineer.
    const QFileInfo existing(link);
    const bool simulated = existing.isSymLink() && existing.symLinkTarget().startsWith(QStringLiteral("/dev/pts/"));
    if ((existing.exists() || existing.isSymLink()) && !simulated) {
        *error = QStringLiteral("%1 is taken by another device; choose another port").arg(link);
        return false;
    }
    QDir().mkpath(folder);
    QFile::remove(link);
    if (!QFile::link(m_device, link)) {
        *error = QStringLiteral("cannot link %1 to %2").arg(link, m_device);
        return false;
    }
    m_link = link;
    return true;
}

size_t PseudoTerminal::read(uint8_t* buffer, size_t size)
{
    const ssize_t got = ::read(m_master, buffer, size);
    return got > 0 ? size_t(got) : 0; // EAGAIN: nothing waits; EIO: no host
}

void PseudoTerminal::write(const uint8_t* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t sent = ::write(m_master, bytes, count);
        if (sent <= 0)
            return;
        bytes += sent;
        count -= size_t(sent);
    }
}
