#pragma once
#include <QObject>

class EndSignals;
class QSessionManager;

// How ventdesk ends, whoever ends it. The engineer's close asks first what it would lose
// (TForm1::FormCloseQuery). SIGTERM and SIGHUP leave no one to ask: they end the program at
// once, doing the safe thing. The desktop session's end asks when the session manager lets
// it, and a Cancel keeps the session. Whichever way, FinishProgram makes the last writes when
// the application quits. Lives from after CreateForms until the windows are destroyed.
class ProgramEnd final : public QObject {
    Q_OBJECT
public:
    ProgramEnd();

    // True once a signal ended the program: the main event loop must not start after it.
    bool ended() const { return m_ended; }
    // Ends without a question: the last writes, then every event loop quits (an open box
    // answers Cancel, which gives nothing up).
    void endUnasked();
    // The desktop session is ending. With `mayAsk`, asks as the engineer's close does, and
    // false (keep the session) is the answer Cancel; without, nothing is asked and the
    // safe thing happens at the quit. True: the session may end.
    static bool sessionMayEnd(bool mayAsk);

private:
    void commitData(QSessionManager& manager);

    EndSignals* m_signals;
    bool m_ended = false;
};

// The program's last writes, whatever ended it, as the engineer's close makes them: the
// departure in the visit journal (TForm1::FormClose, which also stops the link and closes
// the port), a recording kept for the next start unless the engineer gave it up, and the
// settings file. Safe to call again: what is done is not done twice.
void FinishProgram();
