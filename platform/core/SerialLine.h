#pragma once
#include <QObject>
#include <QString>

// A serial line as both programs use it: one port number, line settings, open and
// close, one byte out, one byte in, and an event when bytes have arrived.
// ComPort is the real one; tests use FakeSerialLine or a pseudo-terminal.
//
// Contract: never throws; a failed open leaves the line closed; dataAvailable is
// delivered on the GUI thread with the number of bytes that getChar() can return.
class SerialLine : public QObject {
    Q_OBJECT
public:
    enum class Parity { None, Even };

    using QObject::QObject;
    ~SerialLine() override = default;

    // Takes effect at the next open().
    virtual void setPortNumber(int number) = 0;
    virtual int portNumber() const = 0;
    // False when an open line refuses the setting; a closed line stores it for open().
    virtual bool setBaudRate(int baud) = 0;
    virtual bool setParity(Parity parity) = 0;

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Why the line is closed, in plain words with the remedy where there is one; empty
    // while it is open or when nothing failed.
    virtual QString closedReason() const { return {}; }
    // True while the line is open on another device than the one its number names now.
    virtual bool namesAnotherDevice() const { return false; }

    // Queues one byte for sending and returns at once; does nothing while closed.
    virtual void putChar(quint8 byte) = 0;
    // The next received byte (0 to 255), or -1 when none waits.
    virtual int getChar() = 0;

signals:
    void dataAvailable(int count);
};
