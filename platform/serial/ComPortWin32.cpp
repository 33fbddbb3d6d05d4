// ComPort on the Win32 communications functions: the Windows backend.
//
// The handle is overlapped, with one read in flight (under Wine, after a pause: see below) and
// one write at most, each with a manual-reset event of its own that a QWinEventNotifier
// watches: the program wakes when bytes arrive or a write ends, and otherwise once a second,
// when an idle read ends empty.
// On Windows the read time-outs (MAXDWORD, MAXDWORD, ReadWaitMilliseconds) make a read return
// at once with what the driver holds, or with the first byte to arrive, or empty after that
// wait. A notifier fires again for as long as its event stays set, so every completion
// handled resets the event (or starts the next request, which resets it) before it returns.
//
// Wine (8.0) takes those read time-outs as one total time-out, MAXDWORD times the buffer's
// length, and its read then waits to fill the whole buffer. Its read with the time-outs
// (MAXDWORD, 0, 0), which Windows ends at once and empty, stays pending until bytes arrive
// and then returns them at once: the same wake-ups, without the idle ones. So under Wine the
// port sets those. A pending read there fails (EIO from the pseudo-terminal) when the program
// behind a port mapped to one ends, as on Windows when an adapter is pulled.
// Wine's read also ends at the first byte that its pseudo-terminal hands on, and a controller
// at 9600 baud sends one byte a millisecond: a reply would wake the program for every few
// bytes (where a Windows driver hands on a FIFO's or a USB packet's worth), at a cost in Wine's
// server that took a fifth of a core while polling. So under Wine, after a read that brought
// bytes, the next one starts a moment later, and what arrived meanwhile waits in the driver's
// queue and comes with it. The bytes already read are delivered at once.
//
// A write carries a time-out (COMMTIMEOUTS, which Wine honours too) of twice its bytes' time
// on the line plus a second; a deadline of the program's own, a second later still, serves
// drivers that ignore it. A write that runs out counts as the device gone: a pulled adapter,
// or a far end that stopped taking data while frames queued up behind it. Bytes put in one
// turn of the event loop go out as one write at its end, so a frame is never split (up to
// WriteChunk bytes).
//
// close() cancels what is in flight and waits for it a bounded time: a driver that never
// finishes a cancelled request (an adapter pulled mid-transfer) then keeps that request's
// buffer and event, which are left to it rather than freed under it.
#include "ComPort.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>
#include <QWinEventNotifier>

#include <windows.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr DWORD ReadChunk = 4096;
constexpr qsizetype WriteChunk = 4096;
constexpr DWORD ReadWaitMilliseconds = 1000;
// An empty read sooner than this means the driver ignores the read wait: the next read
// then starts after it, not at once, so that such a driver cannot spin the program.
constexpr int EarlyEmptyReadMilliseconds = 100;
// Under Wine: the pause after a read that brought bytes lasts this many bytes' time on the
// line (some 50 ms at 9600 baud, below the 100 ms in which ventdesk's link looks at what came),
// and at least WineGatherLeastMilliseconds: Qt makes a timer of 20 ms or less a multimedia
// one, for which Wine starts and ends a thread of its own at every single shot.
constexpr qint64 WineGatherBytes = 45;
constexpr qint64 WineGatherLeastMilliseconds = 21;
constexpr DWORD WriteSlackMilliseconds = 1000;
constexpr int CloseWaitMilliseconds = 500;
// The driver's queues: far more than any frame, so that nothing overruns while the
// program is busy for a moment.
constexpr DWORD DriverQueueBytes = 64 * 1024;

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

// What Windows answers for a port that another program holds is ERROR_ACCESS_DENIED.
PortFailure openFailure(DWORD code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return PortFailure::NoDevice;
    case ERROR_ACCESS_DENIED:
        return PortFailure::Busy;
    default:
        return PortFailure::Other;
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

// Milliseconds that COUNT bytes take on the line, 11 bits each (start, 8 data bits, parity
// and stop bit), rounded up; baud > 0.
qint64 lineMilliseconds(qint64 count, int baud) { return (count * 11 * 1000 + baud - 1) / baud; }

// Wine's ntdll has an export of its own that Windows' lacks.
bool runsOnWine()
{
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

// One overlapped request with its buffer and its manual-reset event. Heap-allocated, so that
// close() can leave it to a request that the driver never finishes.
struct Request {
    Request() : event(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Request() { CloseHandle(event); }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    OVERLAPPED* fresh()
    {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event;
        return &overlapped;
    }

    HANDLE event;
    OVERLAPPED overlapped{};
    QByteArray data; // the read's buffer, or the bytes of the write in flight
    bool pending = false;
};

} // namespace

struct ComPort::Native {
    explicit Native(ComPort& port) : owner(port) {}

    ComPort& owner;
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::unique_ptr<Request> readRequest;
    std::unique_ptr<Request> writeRequest;
    QWinEventNotifier readNotifier;
    QWinEventNotifier writeNotifier;
    QTimer readLater;     // the next read after an early empty one, or after a pause (Wine)
    QTimer writeDeadline; // a write still pending at its end: the device is gone
    QElapsedTimer readStarted;
    QByteArray received; // read from the driver, not yet delivered
    QByteArray queued;   // put, not yet handed to the driver
    bool flushPosted = false;
    DWORD writeMsPerByte = 1;  // twice a byte's time on the line
    int wineGatherMs = int(WineGatherLeastMilliseconds);


    // Starts the next read; false when the device is gone.
    bool startRead()
    {
        Request& request = *readRequest;
        request.data.resize(ReadChunk);
        readStarted.start();
        if (!ReadFile(handle, request.data.data(), ReadChunk, nullptr, request.fresh())
            && GetLastError() != ERROR_IO_PENDING)
            return false;
        request.pending = true; // done at once or not: the event tells
        return true;
    }

    // Hands up to WriteChunk queued bytes to the driver when no write is in flight; false
    // when the device is gone.
    bool startWrite()
    {
        Request& request = *writeRequest;
        if (request.pending || queued.isEmpty())
            return true;
        if (queued.size() <= WriteChunk) {
            request.data.swap(queued);
            queued.clear();
        } else {
            request.data = queued.left(WriteChunk);
            queued.remove(0, WriteChunk);
        }
        if (!WriteFile(handle, request.data.constData(), DWORD(request.data.size()), nullptr, request.fresh())
            && GetLastError() != ERROR_IO_PENDING)
            return false;
        request.pending = true;
        writeDeadline.start(int(writeMsPerByte * DWORD(request.data.size()) + 2 * WriteSlackMilliseconds));
        return true;
    }

    // Whether the driver still answers for the device, and clears its error state.
    bool deviceAnswers()
    {
        DWORD errors = 0;
        COMSTAT status{};
        return ClearCommError(handle, &errors, &status) != 0;
    }

    bool setTimeouts()
    {
        COMMTIMEOUTS timeouts{};
        const bool wine = runsOnWine();
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = wine ? 0 : MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = wine ? 0 : ReadWaitMilliseconds;
        timeouts.WriteTotalTimeoutMultiplier = writeMsPerByte;
        timeouts.WriteTotalTimeoutConstant = WriteSlackMilliseconds;
        return SetCommTimeouts(handle, &timeouts) != 0;
    }

    // The byte count of a request that has ended; nothing while it runs (its notifier may
    // fire late, for an earlier request), or when it failed, which closes the port as gone.
    // An ended request's event is reset here, so that its notifier does not fire again.
    std::optional<DWORD> ended(Request& request)
    {
        if (handle == INVALID_HANDLE_VALUE || !request.pending)
            return {};
        DWORD count = 0;
        const bool done = GetOverlappedResult(handle, &request.overlapped, &count, FALSE);
        if (!done && GetLastError() == ERROR_IO_INCOMPLETE)
            return {};
        request.pending = false;
        ResetEvent(request.event);
        if (!done) {
            owner.deviceGone();
            return {};
        }
        return count;
    }

    // A read ended: its bytes are taken and the next read starts before anyone hears of them,
    // since a listener may close the port.
    void readEnded()
    {
        const std::optional<DWORD> count = ended(*readRequest);
        if (!count)
            return;
        const DWORD got = *count;
        if (got == 0) {
            // A removed adapter may end every read at once and empty: the driver then no
            // longer answers for it.
            if (!deviceAnswers()) {
                owner.deviceGone();
                return;
            }
            if (readStarted.elapsed() < EarlyEmptyReadMilliseconds) {
                readLater.start(EarlyEmptyReadMilliseconds);
                return;
            }
        }
        received.append(readRequest->data.constData(), qsizetype(got));
        if (runsOnWine() && got > 0) {
            readLater.start(wineGatherMs);
        } else if (!startRead()) {
            owner.deviceGone();
            return;
        }
        if (!received.isEmpty() && !owner.holding())
            emit owner.dataReceived(std::exchange(received, QByteArray()));
    }

    void writeEnded()
    {
        const std::optional<DWORD> sent = ended(*writeRequest);
        if (!sent)
            return;
        writeDeadline.stop();
        const qsizetype size = writeRequest->data.size();
        writeRequest->data.clear();
        // A write that ran out of time ends as done with fewer bytes (or fails, on Wine).
        if (qsizetype(*sent) < size) {
            owner.deviceGone();
            return;
        }
        if (!startWrite())
            owner.deviceGone();
    }

    void close()
    {
        readNotifier.setEnabled(false);
        writeNotifier.setEnabled(false);
        readLater.stop();
        writeDeadline.stop();
        Request* requests[] = {readRequest.get(), writeRequest.get()};
        bool anyPending = false;
        for (Request* request : requests)
            anyPending = anyPending || (request && request->pending);
        if (anyPending)
            CancelIoEx(handle, nullptr);
        const QDeadlineTimer deadline(CloseWaitMilliseconds);
        for (Request* request : requests) {
            if (!request || !request->pending)
                continue;
            if (WaitForSingleObject(request->event, DWORD(deadline.remainingTime())) == WAIT_OBJECT_0)
                request->pending = false;
        }
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        // A request that has not ended owns its buffer and event until it does, which may be
        // never: both are left to it.
        for (std::unique_ptr<Request>* request : {&readRequest, &writeRequest}) {
            if (*request && (*request)->pending)
                (void)request->release();
            request->reset();
        }
        received.clear();
        queued.clear();
    }
};

ComPort::ComPort(QObject* parent) : SerialLine(parent), m_native(std::make_unique<Native>(*this))
{
    Native& native = *m_native;
    native.readLater.setSingleShot(true);
    native.writeDeadline.setSingleShot(true);
    connect(&native.readNotifier, &QWinEventNotifier::activated, this, [this] { m_native->readEnded(); });
    connect(&native.writeNotifier, &QWinEventNotifier::activated, this, [this] { m_native->writeEnded(); });
    connect(&native.readLater, &QTimer::timeout, this, [this] {
        if (isOpen() && !m_native->startRead())
            deviceGone();
    });
    connect(&native.writeDeadline, &QTimer::timeout, this, [this] {
        if (isOpen() && m_native->writeRequest->pending)
            deviceGone();
    });
}

ComPort::~ComPort() { closeNative(); }

bool ComPort::openDevice(const QString& path)
{
    m_device = path;
    const QString name = path.startsWith(QLatin1String("\\\\.\\")) ? path : QStringLiteral("\\\\.\\") + path;
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(name.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        setFailure(openFailure(code), path, systemMessage(code));
        return false;
    }
    Native& native = *m_native;
    native.handle = handle;
    native.readRequest = std::make_unique<Request>();
    native.writeRequest = std::make_unique<Request>();
    // A driver may refuse the queue sizes and keep its own: that is no failure. What an
    // earlier user of the port left in the queues and error state goes.
    SetupComm(handle, DriverQueueBytes, DriverQueueBytes);
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    if (!applyLineSettings() || !native.deviceAnswers()) {
        closeNative();
        setFailure(PortFailure::SettingsRefused, path);
        return false;
    }
    native.readNotifier.setHandle(native.readRequest->event);
    native.writeNotifier.setHandle(native.writeRequest->event);
    native.readNotifier.setEnabled(true);
    native.writeNotifier.setEnabled(true);
    if (!native.startRead()) {
        closeNative();
        setFailure(PortFailure::Gone, path);
        return false;
    }
    clearFailure();
    return true;
}

// 8 data bits, 1 stop bit, no flow control, and DTR and RTS on: some drivers leave both
// low at open, and adapters that draw their power or drive the boot pins from them need
// them. The driver's other settings stay as they were. The write time-out follows the baud.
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
    if (!SetCommState(m_native->handle, &dcb))
        return false;
    m_native->writeMsPerByte = DWORD(lineMilliseconds(2, m_baud));
    m_native->wineGatherMs = int(std::max(WineGatherLeastMilliseconds, lineMilliseconds(WineGatherBytes, m_baud)));
    return m_native->setTimeouts();
}

bool ComPort::closeNative()
{
    if (!isOpen())
        return false;
    m_native->close();
    return true;
}

bool ComPort::isOpen() const { return m_native->handle != INVALID_HANDLE_VALUE; }

// COMn names the same device for as long as the port is open: Windows has no links to move.
bool ComPort::namesAnotherDevice() const { return false; }

void ComPort::write(QByteArrayView bytes)
{
    if (!isOpen() || bytes.isEmpty())
        return;
    m_native->queued.append(bytes);
    if (m_native->flushPosted)
        return;
    m_native->flushPosted = true;
    QTimer::singleShot(0, this, [this] {
        m_native->flushPosted = false;
        if (isOpen() && !m_native->startWrite())
            deviceGone();
    });
}

// Held bytes wait in `received`; the read in flight goes on all the same.
void ComPort::holdingChanged() {}

void ComPort::deliverHeld()
{
    if (!m_native->received.isEmpty())
        emit dataReceived(std::exchange(m_native->received, QByteArray()));
}
