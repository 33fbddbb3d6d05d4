#pragma once
#include "SerialLine.h"

#include <QByteArray>
#include <QStringList>

// A scripted serial line for protocol tests. Use it like this:
//   FakeSerialLine line;  line.open();           // or failOpen = true to refuse
//   engine.tick();                                // the code under test writes...
//   QCOMPARE(line.takeWritten(), expectedBytes);  // ...and the test reads it back
//   line.inject(replyPart1); line.inject(replyPart2);  // bytes arrive in pieces,
//                                                       // each piece one event
//   line.injectInPieces(reply, 1);                // or in pieces of a given size;
//                                                 // a holding line keeps them for deliverHeld()
//   line.disappear();                             // the device is pulled out: closed(DeviceGone)
//   line.busyDevices << "/dev/ttyUSB0";           // another program holds that device
class FakeSerialLine final : public SerialLine {
    Q_OBJECT
public:
    using SerialLine::SerialLine;

    void setPortNumber(int number) override { portNumberSet = number; }
    int portNumber() const override { return portNumberSet; }
    void setDevicePath(const QString& path) override { devicePathSet = path; }
    bool setBaudRate(int baud) override;
    bool setParity(Parity parity) override;
    bool open() override;
    void close() override;
    bool isOpen() const override { return opened; }
    bool heldElsewhere() const override { return refusedAsBusy; }
    bool namesAnotherDevice() const override { return opened && namesAnother; }
    void write(QByteArrayView bytes) override;

    void deliverHeld() override;

    // Delivers `bytes` as received, in one dataReceived event (or holds them while
    // holding); nothing while closed.
    void inject(const QByteArray& bytes);
    // Delivers `bytes` in pieces of `size` bytes (the last one may be shorter), one event each.
    void injectInPieces(const QByteArray& bytes, int size);
    // Everything written since the last call.
    QByteArray takeWritten();
    // The device goes away: the line closes, and says so.
    void disappear();
    // Calls of write() that wrote anything since the start.
    int writeCalls = 0;

    bool failOpen = false;        // open() refuses
    bool failSettings = false;    // setBaudRate()/setParity() refuse
    int portNumberSet = 0;
    QString devicePathSet;        // opened in place of the number's device while not empty
    QStringList busyDevices;      // device paths that another program holds: open() refuses them
    int baudSet = 0;
    Parity paritySet = Parity::None;
    int openCount = 0;
    bool namesAnother = false;    // while open: the port's number now names another device

private:
    bool opened = false;
    bool refusedAsBusy = false;
    QByteArray written;
    QByteArray held;
};
