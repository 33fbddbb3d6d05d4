#pragma once
#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <functional>

// ventsim as a child process of a benchmark, started with --verbose on COM<port> of the
// ports folder in $XDG_CONFIG_HOME; its output is handed over line by line.
class VentsimProcess final : public QObject {
public:
    explicit VentsimProcess(std::function<void(const QByteArray&)> onLine, int port = 1);
    ~VentsimProcess() override;

    // Starts ventsim with these fault options and waits until its port is linked.
    bool start(const QStringList& options = {});
    // Ends it the way Ctrl+C does, so that it removes its link.
    void stop();

private:
    void readLines();

    std::function<void(const QByteArray&)> m_onLine;
    const int m_port;
    QProcess m_process;
    QByteArray m_pending; // an unfinished line
    bool m_linked = false;
};

// Runs the event loop for this long.
void runFor(double seconds);
