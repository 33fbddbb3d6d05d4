#pragma once
#include "SerialLine.h"

#include <QString>

#include <memory>

// The serial port of the PC, by number as the engineer knows it.
//
// Port n is COMn on Windows. Elsewhere it is the device that the link COMn in the
// ports folder points to ($XDG_CONFIG_HOME/ventrova/ports, ~/.config by default),
// else /dev/ttyS<n-1>. Port 0 never opens. 8 data bits, 1 stop bit, no flow control,
// DTR and RTS on after every open.
//
// A device that goes away while open (a pulled USB adapter, the far end of a
// pseudo-terminal closing) closes the port.
class ComPort final : public SerialLine {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    void setPortNumber(int number) override;
    // Opens `path` in place of the device that the number names (empty: the number's
    // device again): for trying a port that no number names yet.
    void setDevicePath(const QString& path) { m_devicePath = path; }
    int portNumber() const override { return m_number; }
    bool setBaudRate(int baud) override;
    bool setParity(Parity parity) override;

    bool open() override;
    void close() override;
    bool isOpen() const override;
    // True while the port is open on another device than the one its number names now:
    // its COMn link was made, removed or pointed elsewhere since it opened.
    bool namesAnotherDevice() const override;
    QString closedReason() const override { return isOpen() ? QString() : m_closedReason; }

    void putChar(quint8 byte) override;
    void deliverHeld() override;

    // The folder that holds the COMn links.
    static QString portsFolder();
    // The device that port `number` names; empty for numbers below 1.
    static QString devicePath(int number);

protected:
    void holdingChanged() override;

private:
    // The system's side of the port, in its backend's file: ComPortQt.cpp (Qt Serial Port)
    // or ComPortWin32.cpp (the Win32 communications functions).
    struct Native;
    bool openDevice(const QString& path);
    bool applyLineSettings();
    // The device went away while the port was open: closes it and says so in closedReason.
    void deviceGone();

    std::unique_ptr<Native> m_native;
    int m_number = 0;
    int m_baud = 9600;
    Parity m_parity = Parity::None;
    QString m_device; // what the port's name led to when it opened
    QString m_closedReason;
    QString m_devicePath;
};

// Why a port could not be opened, as the windows say it.
enum class PortFailure { NoNumber, NoDevice, NoPermission, Busy, SettingsRefused, Gone, Other };
// `device` names the device node (or COMn on Windows); `detail` is the system's own
// words, used for Other.
QString PortFailureText(PortFailure failure, const QString& device, const QString& detail = {});
