#pragma once
#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (a kill, the terminal or the session going away) as a Qt signal on
// the GUI thread, so that the program can end as its own close does rather than die where
// it stands. The system's handler only writes the signal's number into a pipe; a socket
// notifier reads it in the event loop, where Qt may be called. One at a time per program;
// while it lives the two signals no longer end the program by themselves. On Windows,
// which sends neither, it never fires.
class EndSignals final : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
