#include "VentsimProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

VentsimProcess::VentsimProcess(std::function<void(const QByteArray&)> onLine) : m_onLine(std::move(onLine))
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &VentsimProcess::readLines);
}

VentsimProcess::~VentsimProcess() { stop(); }

bool VentsimProcess::start(const QStringList& options)
{
    m_process.start(QStringLiteral(VENTSIM_PATH), QStringList{QStringLiteral("--verbose")} + options);
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && m_process.state() != QProcess::NotRunning;) {
        m_process.waitForReadyRead(100);
        while (m_process.canReadLine())
            if (m_process.readLine().contains("controller on COM1"))
                return true;
    }
    stop();
    return false;
}

void VentsimProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
    readLines();
    m_pending.clear();
}

void VentsimProcess::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0; m_pending.remove(0, end + 1))
        m_onLine(m_pending.left(end));
}

void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
