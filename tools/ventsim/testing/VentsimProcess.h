#pragma once
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <functional>

// The controller simulator as a separate program, the way an engineer runs it, for the
// tests and the benchmarks. It links its pseudo-terminal in the ports folder that
// XDG_CONFIG_HOME names for this process. The waits run the event loop.
class VentsimProcess final : public QObject {
public:
    using LineHandler = std::function<void(const QByteArray&)>;

    // Starts ventsim with `arguments`. Its output is kept for output(), or, with
    // `onLine`, handed over line by line and not kept (a long run prints much).
    explicit VentsimProcess(const QStringList& arguments, LineHandler onLine = {});
    ~VentsimProcess() override;

    // True once the simulator has linked its port (it says so on its first line).
    bool waitReady(int timeoutMs = 5000);
    // True once the output holds `text`; false when the time ran out or ventsim ended first.
    bool waitForOutput(const QString& text, int timeoutMs = 5000);
    // Everything it printed so far (whole lines; all of it once it has ended).
    QString output();

    // SIGTERM, as Ctrl+C or a script would stop it; the simulator removes its link.
    void stop();

    QProcess process;

private:
    void readLines();
    bool waitFor(const std::function<bool()>& done, int timeoutMs);

    LineHandler m_onLine;
    QByteArray m_pending; // an unfinished line
    QString m_output;
    bool m_linked = false;
};
