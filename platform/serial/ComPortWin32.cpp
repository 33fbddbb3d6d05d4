// ComPort on the Win32 communications functions: the Windows backend.
//
// The handle is overlapped, and one read and one write at most are in flight. A timer looks
// at them every 5 ms: it takes a finished read's bytes and starts the next read, and hands
// the bytes put since to the driver once the last write is done. Under Windows a read returns
// at once with what has arrived (ReadIntervalTimeout MAXDWORD, the other read timeouts 0);
// under Wine the same read stays pending until bytes arrive, so nothing may ever wait for a
// read to finish. The timer serves both alike, where an overlapped WaitCommEvent would add a
// third request in flight and Wine's own emulation of it; a read that fails is how a pulled
// adapter, or the ended program behind a Wine port, makes itself known. 5 ms is far below
// every answer time the protocols allow. Bytes put in one turn of the event loop go out as
// one write at its end, so a frame is never split.
#include "ComPort.h"

#include <QTimer>

#include <utility>
#include <windows.h>

namespace {

constexpr int PollMilliseconds = 5;
constexpr DWORD ReadChunk = 4096;

// The system's own words for a Win32 error code.
QString systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                       : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return message;
}

QString openFailure(DWORD code, const QString& device)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return PortFailureText(PortFailure::NoDevice, device);
    case ERROR_ACCESS_DENIED: // what Windows answers for a port that another program holds
        return PortFailureText(PortFailure::Busy, device);
    default:
        return PortFailureText(PortFailure::Other, device, systemMessage(code));
    }
}

BYTE parityByte(SerialLine::Parity parity)
{
    switch (parity) {
    case SerialLine::Parity::None: return NOPARITY;
    case SerialLine::Parity::Even: return EVENPARITY;
    }
    return NOPARITY;
}

// An overlapped request with an event of its own, so that waiting for the read never
// returns on the write's completion.
class Request {
public:
    Request() : m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Request() { CloseHandle(m_event); }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    OVERLAPPED* fresh()
    {
        m_overlapped = OVERLAPPED{};
        m_overlapped.hEvent = m_event;
        return &m_overlapped;
    }
    OVERLAPPED* get() { return &m_overlapped; }

private:
    HANDLE m_event;
    OVERLAPPED m_overlapped{};
};

} // namespace

struct ComPort::Native {
    HANDLE handle = INVALID_HANDLE_VALUE;
    QTimer poll;
    QByteArray received; // read from the driver, not yet delivered
    QByteArray queued;   // put, not yet handed to the driver
    QByteArray writing;  // the write in flight
    char readBuffer[ReadChunk];
    bool readPending = false;
    bool writePending = false;
    bool flushPosted = false;
    Request readRequest;
    Request writeRequest;

    // Takes the bytes of finished reads and leaves the next read in flight; false when the
    // device is gone.
    bool read()
    {
        for (;;) {
            if (!readPending) {
                if (!ReadFile(handle, readBuffer, ReadChunk, nullptr, readRequest.fresh())
                    && GetLastError() != ERROR_IO_PENDING)
                    return false;
                readPending = true;
            }
            DWORD got = 0;
            if (!GetOverlappedResult(handle, readRequest.get(), &got, FALSE))
                return GetLastError() == ERROR_IO_INCOMPLETE;
            readPending = false;
            if (got == 0)
                return true; // nothing has arrived: the next tick asks again
            received.append(readBuffer, qsizetype(got));
        }
    }

    // Ends the write in flight once the driver has taken it; false when the device is gone.
    // Without write timeouts a write ends only when all its bytes are taken. (Wine does not
    // always count them in the result, so the count is not asked.)
    bool finishWrite()
    {
        if (!writePending)
            return true;
        DWORD sent = 0;
        if (!GetOverlappedResult(handle, writeRequest.get(), &sent, FALSE))
            return GetLastError() == ERROR_IO_INCOMPLETE;
        writePending = false;
        writing.clear();
        return true;
    }

    // Hands everything queued to the driver when no write is in flight; false when the
    // device is gone.
    bool write()
    {
        if (!finishWrite())
            return false;
        if (writePending || queued.isEmpty())
            return true;
        writing.swap(queued);
        if (!WriteFile(handle, writing.constData(), DWORD(writing.size()), nullptr, writeRequest.fresh())
            && GetLastError() != ERROR_IO_PENDING)
            return false;
        writePending = true;
        return finishWrite();
    }

    void close()
    {
        poll.stop();
        // The buffers must outlive the requests: cancel both and wait for their end.
        CancelIo(handle);
        DWORD count = 0;
        if (readPending)
            GetOverlappedResult(handle, readRequest.get(), &count, TRUE);
        if (writePending)
            GetOverlappedResult(handle, writeRequest.get(), &count, TRUE);
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        readPending = false;
        writePending = false;
        received.clear();
        queued.clear();
        writing.clear();
    }
};

ComPort::ComPort(QObject* parent) : SerialLine(parent), m_native(std::make_unique<Native>())
{
    m_native->poll.setInterval(PollMilliseconds);
    m_native->poll.setTimerType(Qt::PreciseTimer); // coarse ones are Windows' own, of about 15.6 ms
    connect(&m_native->poll, &QTimer::timeout, this, [this] {
        Native& native = *m_native;
        if (!native.write() || !native.read()) {
            deviceGone();
            return;
        }
        if (!native.received.isEmpty() && !holding())
            emit dataReceived(std::exchange(native.received, QByteArray()));
    });
}

ComPort::~ComPort() { close(); }

bool ComPort::openDevice(const QString& path)
{
    m_device = path;
    const QString name = path.startsWith(QLatin1String("\\\\.\\")) ? path : QStringLiteral("\\\\.\\") + path;
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_closedReason = openFailure(GetLastError(), path);
        return false;
    }
    m_native->handle = handle;
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD; // with the others 0: a read takes what has arrived
    if (!SetCommTimeouts(handle, &timeouts) || !applyLineSettings()) {
        close();
        m_closedReason = PortFailureText(PortFailure::SettingsRefused, path);
        return false;
    }
    m_closedReason.clear();
    m_native->poll.start();
    return true;
}

// 8 data bits, 1 stop bit, no flow control, and DTR and RTS on: some drivers leave both
// low at open, and adapters that draw their power or drive the boot pins from them need
// them. The driver's other settings stay as they were.
bool ComPort::applyLineSettings()
{
    if (m_baud <= 0)
        return false;
    DCB dcb{};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(m_native->handle, &dcb))
        return false;
    dcb.BaudRate = DWORD(m_baud);
    dcb.fBinary = TRUE;
    dcb.fParity = m_parity != Parity::None;
    dcb.Parity = parityByte(m_parity);
    dcb.ByteSize = 8;
    dcb.StopBits = ONESTOPBIT;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE; // a parity error must not stop every later read
    return SetCommState(m_native->handle, &dcb);
}

void ComPort::close()
{
    if (isOpen())
        m_native->close();
}

bool ComPort::isOpen() const { return m_native->handle != INVALID_HANDLE_VALUE; }

// Held bytes wait in `received`; the timer that reads them runs all the same.
void ComPort::holdingChanged() {}

void ComPort::deliverHeld()
{
    if (!m_native->received.isEmpty())
        emit dataReceived(std::exchange(m_native->received, QByteArray()));
}

// COMn names the same device for as long as the port is open: Windows has no links to move.
bool ComPort::namesAnotherDevice() const { return false; }

void ComPort::putChar(quint8 byte)
{
    if (!isOpen())
        return;
    m_native->queued.append(char(byte));
    if (m_native->flushPosted)
        return;
    m_native->flushPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_native->flushPosted = false;
        if (isOpen() && !m_native->write())
            deviceGone();
    });
}
