#pragma once
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

// The controller simulator as a separate program, the way an engineer runs it. It links
// its pseudo-terminal in the ports folder that XDG_CONFIG_HOME names for this process.
// The program's path comes from the build (VENTSIM_PATH).
class VentsimProcess {
public:
    explicit VentsimProcess(const QStringList& arguments)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(VENTSIM_PATH), arguments);
    }
    ~VentsimProcess() { stop(); }

    // True once the simulator has linked its port (it says so on its first line).
    bool waitReady(int timeoutMs = 5000) { return waitForOutput(QStringLiteral("controller on COM"), timeoutMs); }

    // Waits, with the event loop running, until the output holds `text`.
    bool waitForOutput(const QString& text, int timeoutMs = 5000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!output().contains(text)) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return output().contains(text);
            QTest::qWait(10);
        }
        return true;
    }

    QString output()
    {
        m_output += QString::fromLocal8Bit(process.readAllStandardOutput());
        return m_output;
    }

    // SIGTERM, as Ctrl+C or a script would stop it; the simulator removes its link.
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(1000);
    }

    QProcess process;

private:
    QString m_output;
};
