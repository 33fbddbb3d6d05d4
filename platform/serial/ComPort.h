#pragma once
#include "SerialLine.h"

#include <QString>

#include <memory>
#include <optional>

// Why a port could not be opened, as the windows say it.
// LinkGone: the COMn link that named the device in this run is no more; NotOwned: a
// pseudo-terminal of another user.
enum class PortFailure { NoNumber, NoDevice, NoPermission, Busy, SettingsRefused, Gone, LinkGone, NotOwned, Other };

// The serial port of the PC, by number as the engineer knows it.
//
// Port n is COMn on Windows. Elsewhere it is the device that the link COMn in the
// ports folder points to ($XDG_CONFIG_HOME/ventrova/ports, ~/.config by default),
// else /dev/ttyS<n-1>, unless a COMn link stood there during this run: then the port
// stays closed, and its reason says that the device went away. A pseudo-terminal opens
// only when the user owns it. Port 0 never opens. 8 data bits, 1 stop bit, no flow
// control, DTR and RTS on after every open.
//
// A device that goes away while open (a pulled USB adapter, the far end of a
// pseudo-terminal closing) closes the port.
//
// While open, the port holds the device for itself, whatever name led to it: on Windows
// the system opens a port for one program only; elsewhere both programs take an advisory
// lock on the device node (flock), and a port whose device another holds stays closed as
// busy, its line settings untouched.
class ComPort final : public SerialLine {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    void setPortNumber(int number) override;
    void setDevicePath(const QString& path) override { m_devicePath = path; }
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
    bool heldElsewhere() const override;

    void write(QByteArrayView bytes) override;
    void deliverHeld() override;

    // The folder that holds the COMn links.
    static QString portsFolder();
    // The device that port `number` names; empty for numbers below 1. Elsewhere than on
    // Windows a COMn link once seen in this run is named even when it is gone.
    static QString devicePath(int number);

protected:
    void holdingChanged() override;

private:
    // The system's side of the port, in its backend's file: ComPortQt.cpp (Qt Serial Port)
    // or ComPortWin32.cpp (the Win32 communications functions).
    struct Native;
    bool openDevice(const QString& path);
    bool applyLineSettings();
    // Closes the backend's side of an open port (nothing when closed); true when it was open.
    bool closeNative();
    // The device went away while the port was open: closes it, says so in closedReason and
    // tells closed().
    void deviceGone();
    // Why the port is not open, in words (closedReason) and as a code (heldElsewhere).
    void setFailure(PortFailure failure, const QString& device, const QString& detail = {});
    void clearFailure();

    std::unique_ptr<Native> m_native;
    int m_number = 0;
    int m_baud = 9600;
    Parity m_parity = Parity::None;
    QString m_device; // what the port's name led to when it opened
    QString m_closedReason;
    std::optional<PortFailure> m_failure; // what m_closedReason says
    QString m_devicePath;
};

// The highest number Windows gives a COM port: USB adapters often get COM17 and above.
constexpr int HighestWindowsPortNumber = 256;

// `device` names the device node (or COMn on Windows); `detail` is the system's own
// words, used for Other.
QString PortFailureText(PortFailure failure, const QString& device, const QString& detail = {});
