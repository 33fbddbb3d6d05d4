#pragma once
#include "ControllerModel.h"
#include "PseudoTerminal.h"
#include "RequestReader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <deque>

class QSocketNotifier;

struct SimulatorOptions {
    int port = 1;
    qint64 byteTimeUs = 1042; // 10 bit times at 9600 baud; 0 sends a reply at once
    bool verbose = false;
    bool coldStart = false;   // the fans start at standstill rather than at their setpoints
    // Faults, each hitting every `faultEvery`-th request that asks for a reply.
    bool silent = false;      // no reply
    bool badChecksum = false; // the reply's last byte is off by one
    int pauseMs = 0;          // a pause in the middle of the reply
    int strayBytes = 0;       // noise on the line just before the reply
    int faultEvery = 1;
    int wrongEcho = -1;       // value k of every ControlsWrite is taken (and echoed) one higher
    // Control values of this controller's own, in place of the model's start values:
    // another unit, or one whose settings were changed on its own panel.
    QList<std::pair<int, int32_t>> settings;
};

// The controller on a pseudo-terminal linked as COMn: answers the requests of the poll
// and transfer protocol from a live model of the unit, paced like the serial line.
class Simulator : public QObject {
    Q_OBJECT
public:
    Simulator(const SimulatorOptions& options, QTextStream& out, QObject* parent = nullptr);
    ~Simulator() override;

    // Creates and links the pseudo-terminal; false with `error` set when that fails.
    bool start(QString* error);
    QString hostPath() const { return m_pty.hostPath(); }
    QString linkPath() const { return m_pty.linkPath(); }

private:
    void receive();
    void handle(const RequestReader::Piece& piece);
    void answer(const QByteArray& request);
    void queue(const QByteArray& bytes, bool faulted);
    void sendDue();
    void advanceModel();
    void report(const QString& line);
    QString describeControlsWrite(const FrameValues& before, const FrameValues& after) const;
    qint64 nowUs() const { return m_clock.nsecsElapsed() / 1000; }

    struct LineByte { qint64 dueUs; char byte; };

    SimulatorOptions m_options;
    QTextStream& m_out;
    PseudoTerminal m_pty;
    QSocketNotifier* m_notifier = nullptr;
    RequestReader m_reader;
    ControllerModel m_model;
    QElapsedTimer m_clock;
    qint64 m_modelAtUs = 0;
    QTimer m_lineTimer;
    std::deque<LineByte> m_line; // bytes waiting for their time on the wire
    qint64 m_lineFreeUs = 0;     // when the last queued byte has left
    int m_replies = 0;
};
