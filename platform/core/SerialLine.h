#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

// A serial line as both programs use it: one port number, line settings, open and
// close, whole buffers out, an event carrying what has arrived, and one when the line
// closes, with why.
// ComPort is the real one; tests use FakeSerialLine or a pseudo-terminal.
//
// Contract: never throws; a failed open leaves the line closed; dataReceived is
// delivered on the GUI thread and carries every byte that arrived since the one before
// it, in order, as one piece: a reader takes it whole, and nothing is left to fetch.
// closed() follows every close of an open line, whoever closed it, so that a reader
// learns of a device gone away without asking at every tick.
class SerialLine : public QObject {
    Q_OBJECT
public:
    enum class Parity { None, Even };
    // Why an open line closed.
    enum class CloseReason {
        Requested,  // close(), or open() starting afresh
        DeviceGone, // unplugged, its program ended, or it failed: closedReason() says which
    };
    Q_ENUM(CloseReason)

    using QObject::QObject;
    ~SerialLine() override = default;

    // Takes effect at the next open().
    virtual void setPortNumber(int number) = 0;
    virtual int portNumber() const = 0;
    // Opens `path` in place of the device that the number names (empty: the number's
    // device again), from the next open(): for trying a port that no number names yet.
    virtual void setDevicePath(const QString& path) = 0;
    // False when an open line refuses the setting; a closed line stores it for open().
    virtual bool setBaudRate(int baud) = 0;
    virtual bool setParity(Parity parity) = 0;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Why the line is closed, in plain words with the remedy where there is one; empty
    // while it is open or when nothing failed.
    virtual QString closedReason() const { return {}; }
    // True when the last open failed because another program holds the device.
    virtual bool heldElsewhere() const { return false; }
    // True while the line is open on another device than the one its number names now.
    virtual bool namesAnotherDevice() const { return false; }

    // Queues `bytes` for sending, in order, and returns at once; does nothing while closed.
    virtual void write(QByteArrayView bytes) = 0;

    // A reader that looks at what arrived only on a timer of its own holds it: the line
    // then gathers what arrives until deliverHeld() and costs no wake-up while the bytes
    // of a frame trickle in. Otherwise (the default) each piece is delivered as it comes.
    void setHolding(bool hold)
    {
        m_holding = hold;
        holdingChanged();
    }
    bool holding() const { return m_holding; }
    // Delivers what arrived and was held, as one piece; nothing when nothing came. It may
    // find the device gone and close the line.
    virtual void deliverHeld() = 0;

signals:
    // Never empty.
    void dataReceived(const QByteArray& bytes);
    // The line was open and is closed now; not emitted while the line is destroyed.
    void closed(SerialLine::CloseReason reason);

protected:
    virtual void holdingChanged() {}

private:
    bool m_holding = false;
};
