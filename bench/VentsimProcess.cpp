/*
 * Runs the simulator as a child process and passes its output on as whole lines. Output arriving
 * during start(), in the event loop or at stop() goes through readLines(), which also spots the
 * line that lets start() succeed. The destructor calls stop(), which can still call m_onLine, so
 * whatever that callback uses must outlive this object.
 */
#include "VentsimProcess.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

VentsimProcess::VentsimProcess(std::function<void(const QByteArray&)> onLine, int port)
    : m_onLine(std::move(onLine)), m_port(port)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &VentsimProcess::readLines);
}

VentsimProcess::~VentsimProcess() { stop(); }

bool VentsimProcess::start(const QStringList& options)
{
    m_linked = false;
    m_process.start(QStringLiteral(VENTSIM_PATH), QStringList{QStringLiteral("--verbose"), QStringLiteral("--port"), QString::number(m_port)} + options);
    for (QDeadlineTimer deadline(5000); !deadline.hasExpired() && m_process.state() != QProcess::NotRunning;)
        if (m_process.waitForReadyRead(100) && m_linked) // reading goes through readLines()
            return true;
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
    // Delivers complete lines still buffered at exit; an unfinished last line is then dropped.
    readLines();
    m_pending.clear();
}

void VentsimProcess::readLines()
{
    m_pending += m_process.readAllStandardOutput();
    for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0; m_pending.remove(0, end + 1)) {
        const QByteArray line = m_pending.left(end);
        // The space after the number keeps COM1 from matching COM10.
        m_linked = m_linked || line.startsWith("ventsim: controller on COM" + QByteArray::number(m_port) + ' ');
        m_onLine(line);
    }
}

void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
