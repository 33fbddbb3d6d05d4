#pragma once
#include "SerialLine.h"

#include <QByteArray>
#include <deque>

// A scripted serial line for protocol tests. Use it like this:
//   FakeSerialLine line;  line.open();           // or failOpen = true to refuse
//   engine.tick();                                // the code under test writes...
//   QCOMPARE(line.takeWritten(), expectedBytes);  // ...and the test reads it back
//   line.inject(replyPart1); line.inject(replyPart2);  // bytes arrive in pieces,
//                                                       // each piece one event
//   line.disappear();                             // the device is pulled out
class FakeSerialLine final : public SerialLine {
    Q_OBJECT
public:
    using SerialLine::SerialLine;

    void setPortNumber(int number) override { portNumberSet = number; }
    int portNumber() const override { return portNumberSet; }
    bool setBaudRate(int baud) override;
    bool setParity(Parity parity) override;
    bool open() override;
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    bool namesAnotherDevice() const override { return opened && namesAnother; }
    void putChar(quint8 byte) override;
    int getChar() override;

    // Queues `bytes` as received and raises one dataAvailable event for them.
    void inject(const QByteArray& bytes);
    // Everything written since the last call.
    QByteArray takeWritten();
    // The device goes away: the line closes and unread bytes are lost.
    void disappear();

    bool failOpen = false;        // open() refuses
    bool failSettings = false;    // setBaudRate()/setParity() refuse
    int portNumberSet = 0;
    int baudSet = 0;
    Parity paritySet = Parity::None;
    int openCount = 0;
    bool namesAnother = false;    // while open: the port's number now names another device

private:
    bool opened = false;
    QByteArray written;
    std::deque<quint8> received;
};
