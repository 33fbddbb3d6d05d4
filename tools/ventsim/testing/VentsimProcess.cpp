/*
 * Runs the simulator as a child process and cuts its standard output into whole lines. Output is
 * read when the process signals it and again by the waits. Each line updates the linked flag, then
 * goes to the handler or into the kept text, and the waits poll that state while the event loop
 * runs.
 */
#include "VentsimProcess.h"

#include <QDeadlineTimer>
#include <QTest>

VentsimProcess::VentsimProcess(const QStringList& arguments, LineHandler onLine)
    : m_onLine(std::move(onLine))
{
    process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&process, &QProcess::readyReadStandardOutput, this, &VentsimProcess::readLines);
    process.start(QStringLiteral(VENTSIM_PATH), arguments);
}

VentsimProcess::~VentsimProcess() { stop(); }

bool VentsimProcess::waitFor(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // Reads and tests once more before giving up, so that output printed just before the end
        // or the deadline still counts.
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
            readLines();
            return done();
        }
        QTest::qWait(10);
    }
    return true;
}

bool VentsimProcess::waitReady(int timeoutMs)
{
    return waitFor([this] { return m_linked; }, timeoutMs);
}

bool VentsimProcess::waitForOutput(const QString& text, int timeoutMs)
{
    // With a line handler nothing is kept, so text is found here only when none was given.
    return waitFor([this, &text] { return output().contains(text); }, timeoutMs);
}

QString VentsimProcess::output()
{
    readLines();
    return m_output;
}

void VentsimProcess::stop()
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // SIGTERM gets five seconds to work; after that the process is killed and has no chance to
    // clean up.
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(1000);
    readLines();
}

void VentsimProcess::readLines()
{
    m_pending += process.readAllStandardOutput();
    if (process.state() == QProcess::NotRunning && !m_pending.isEmpty() && !m_pending.endsWith('\n'))
        m_pending += '\n'; // nothing more will come: the last line is whole
    // Takes off one whole line a turn: "ab\ncd" yields "ab" and leaves "cd" for the next read.
    for (qsizetype end; (end = m_pending.indexOf('\n')) >= 0; m_pending.remove(0, end + 1)) {
        const QByteArray line = m_pending.left(end);
        m_linked = m_linked || line.startsWith("ventsim: controller on COM");
        if (m_onLine)
            m_onLine(line);
        else
            m_output += QString::fromLocal8Bit(line) + QLatin1Char('\n');
    }
}
