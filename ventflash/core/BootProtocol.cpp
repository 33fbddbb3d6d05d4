#include "BootProtocol.h"
#include "HexLoader.h"
#include "LineLog.h"
#include "SerialLine.h"

#include <QByteArray>
#include <algorithm>
#include <utility>

int SyncState = 0;
int EraseState = 0;
int WriteState = 0;
int VerifyState = 0;
int32_t WriteOffset = 0;
int32_t VerifyOffset = 0;
bool VerifyAfterWrite = true;
uint8_t ReadBack[1 + ReadBlockSize];
int32_t ReadBackCount = 0;
uint32_t LastRxByte = 0;
int64_t TimeoutDeadlineMs = 0;
uint32_t TxChecksum = 0;
uint32_t StartCount = 0;
uint32_t DoneCount = 0;
UploadEnd LastUploadEnd = UploadEnd::None;

namespace {
QByteArray queued; // what SendByte gathered for the next write
} // namespace

void ResetBootExchange()
{
    SyncState = EraseState = WriteState = VerifyState = 0;
    WriteOffset = VerifyOffset = 0;
    VerifyAfterWrite = true;
    ReadBackCount = 0;
    LastRxByte = 0;
    TimeoutDeadlineMs = 0;
    TxChecksum = 0;
    queued.clear();
    StartCount = DoneCount = 0;
    LastUploadEnd = UploadEnd::None;
}

int32_t WriteBlockCount(int32_t imageEnd) { return (imageEnd + WriteBlockSize - 1) / WriteBlockSize; }

// For 64 pages this is 2000 + 40 * 64 = 4560 ms.
int64_t EraseBudgetFor(int32_t pages) { return EraseBudgetMs + EraseMsPerPage * pages; }

void SetChecksum(uint32_t value) { TxChecksum = value; }

void SendByte(uint32_t byte)
{
    TxChecksum ^= byte;
    queued.append(static_cast<char>(byte & 0xFF));
}

void SendChecksum() { SendByte(TxChecksum & 0xFF); }

void SendAddress(uint32_t address)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        SendByte(address >> shift);
}

void SendQueued(SerialLine& port)
{
    if (!queued.isEmpty())
        port.write(std::exchange(queued, QByteArray())); // a closed port sends nothing
}

void StartUpload(int64_t nowMs)
{
    if (ImageEnd <= 0) // no page to erase: a page list of 0 - 1 pages would read as a mass erase
        return;
    SyncState = EraseState = WriteState = 1;
    VerifyState = 0;
    WriteOffset = 0;
    VerifyOffset = 0;
    LastUploadEnd = UploadEnd::None;
    TimeoutDeadlineMs = nowMs + SyncBudgetMs;
    ++StartCount;
}

bool UploadRunning() { return SyncState != 0 || EraseState != 0 || WriteState != 0 || VerifyState != 0; }

void StopUpload()
{
    // Without this test, a stop after the end would overwrite how the last upload ended.
    if (!UploadRunning())
        return;
    SyncState = EraseState = WriteState = VerifyState = 0;
    LastUploadEnd = UploadEnd::Stopped;
}

namespace {

void queueCommand(uint8_t command)
{
    SetChecksum(0xFF);
    SendByte(command);
    SendChecksum();
}

void logBytes(QByteArrayView bytes, LineLog& received)
{
    for (const char byte : bytes)
        received.append(QStringLiteral("kar = %1").arg(static_cast<uint8_t>(byte)));
}

} // namespace

void SendSyncByte(SerialLine& port)
{
    SendByte(BootSync);
    SendQueued(port);
}

void SendCommand(SerialLine& port, uint8_t command)
{
    queueCommand(command);
    SendQueued(port);
}

// During a read-back the piece's first bytes complete the read (its ACK, then the data,
// logged as one line); every other byte is logged as it is.
void ReceiveBootBytes(QByteArrayView bytes, LineLog& received)
{
    if (bytes.isEmpty())
        return;
    qsizetype taken = 0;
    if (VerifyState == 4) {
        const bool first = ReadBackCount == 0;
        taken = std::min<qsizetype>(bytes.size(), qsizetype(sizeof ReadBack) - ReadBackCount);
        std::copy_n(bytes.data(), taken, reinterpret_cast<char*>(ReadBack) + ReadBackCount);
        ReadBackCount += int32_t(taken);
        if (first && taken > 0)
            logBytes(bytes.first(1), received);
        if (taken > 0 && ReadBackCount == int32_t(sizeof ReadBack))
            received.append(QStringLiteral("%1 bytes read").arg(ReadBlockSize));
    }
    logBytes(bytes.sliced(taken), received);
    LastRxByte = static_cast<uint8_t>(bytes.back()); // only the last can be the ACK awaited
}

namespace {

// StepBootExchange sets this before it serves a phase, so each budget armed during a step counts
// from the same moment.
int64_t stepNowMs = 0; // the time of the step being served

// The budget that the step being served sets, from now.
void armTimeout(int64_t budgetMs) { TimeoutDeadlineMs = stepNowMs + budgetMs; }

bool acked() { return LastRxByte == BootAck; }

bool refused() { return LastRxByte == BootNack; }

// The boot loader said no: waiting for the budget to run out would only report silence.
void endRefused(LineLog& action, const QString& what)
{
    // With all four states at 0, readyToSend gives false, which also ends the loop in
    // StepBootExchange.
    SyncState = EraseState = WriteState = VerifyState = 0;
    LastUploadEnd = UploadEnd::Refused;
    action.append(QStringLiteral("!! Refused by the boot loader (NACK) at %1 !!").arg(what));
}

// Only an ACK that arrives after the command counts.
void sendCommandAwaitingAck(uint8_t command)
{
    LastRxByte = 0;
    queueCommand(command);
}

void stepSync(LineLog& action)
{
    if (SyncState == 1) {
        LastRxByte = 0;
        SendByte(BootSync);
        action.append(QStringLiteral("Sending baud command..."));
        SyncState = 2;
    } else if (refused()) {
        endRefused(action, QStringLiteral("the sync byte"));
    } else if (acked()) {
        action.deleteLastLine();
        action.append(QStringLiteral("Baud command OK!"));
        armTimeout(PhaseBudgetMs);
        SyncState = 0;
    }
}

// Pages 0 to N: N, then every page number, two bytes each, high byte first; then the XOR.
void sendPageList()
{
    const uint32_t last = static_cast<uint32_t>(ErasePageCount(ImageEnd) - 1);
    SetChecksum(0);
    SendByte(last >> 8);
    SendByte(last);
    for (uint32_t page = 0; page <= last; ++page) {
        SendByte(page >> 8);
        SendByte(page);
    }
    SendChecksum();
}

void stepErase(LineLog& action)
{
    if (EraseState == 1) {
        sendCommandAwaitingAck(BootExtendedErase);
        EraseState = 2;
    } else if (refused()) {
        const int32_t last = ErasePageCount(ImageEnd) - 1;
        endRefused(action, EraseState == 2 ? QStringLiteral("the Extended Erase command")
                           : last == 0     ? QStringLiteral("the erase of page 0")
                                           : QStringLiteral("the erase of pages 0 to %1").arg(last));
    } else if (!acked()) {
        return;
    } else if (EraseState == 2) {
        action.append(QStringLiteral("Erase commando, waiting on ack.."));
        LastRxByte = 0;
        sendPageList();
        armTimeout(EraseBudgetFor(ErasePageCount(ImageEnd)));
        EraseState = 3;
    } else {
        action.deleteLastLine();
        action.append(QStringLiteral("Erase done ack."));
        armTimeout(PhaseBudgetMs);
        EraseState = 0;
    }
}

void sendBlock()
{
    SetChecksum(0);
    SendByte(WriteBlockSize - 1);
    for (int32_t i = 0; i < WriteBlockSize; ++i)
        SendByte(HexImage[WriteOffset + i]);
    SendChecksum();
}

void programmingReady(LineLog& action)
{
    action.append(QString());
    action.append(QStringLiteral("PROGRAMMING READY "));
    ++DoneCount;
    LastUploadEnd = UploadEnd::Completed;
}

void blockDone(LineLog& action)
{
    WriteOffset += WriteBlockSize;
    action.deleteLastLine();
    action.deleteLastLine();
    action.append(QStringLiteral("Write done adres:%1").arg(WriteOffset));
    armTimeout(BlockBudgetMs);
    if (WriteOffset < ImageEnd) {
        WriteState = 1;
        return;
    }
    WriteState = 0;
    if (VerifyAfterWrite)
        VerifyState = 1;
    else
        programmingReady(action);
}

void stepWrite(LineLog& action)
{
    if (WriteState == 1) {
        sendCommandAwaitingAck(BootWriteMemory);
        WriteState = 2;
    } else if (refused()) {
        const QString address = FlashAddressText(WriteOffset);
        endRefused(action, WriteState == 2   ? QStringLiteral("the Write Memory command for ") + address
                           : WriteState == 3 ? QStringLiteral("the address ") + address
                                             : QStringLiteral("the data for ") + address);
    } else if (!acked()) {
        return;
    } else if (WriteState == 2) {
        action.append(QStringLiteral("Write adres, waiting on ack: %1").arg(FlashAddressText(WriteOffset)));
        LastRxByte = 0;
        SetChecksum(0);
        SendAddress(FlashBase + static_cast<uint32_t>(WriteOffset));
        SendChecksum();
        WriteState = 3;
    } else if (WriteState == 3) {
        action.append(QStringLiteral("Write data, waiting on ack.."));
        LastRxByte = 0;
        sendBlock();
        WriteState = 4;
    } else {
        blockDone(action);
    }
}

QString hexByte(uint8_t value)
{
    // The prefix is added after toUpper, so its x stays small: 10 gives "0x0A".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Compares the block just read with the image; the first difference ends the upload.
void readDone(LineLog& action)
{
    for (int32_t i = 0; i < ReadBlockSize; ++i) {
        const uint8_t wanted = HexImage[VerifyOffset + i];
        // Index 0 holds the ACK of the length, so the data begin at 1.
        const uint8_t found = ReadBack[1 + i];
        if (found != wanted) {
            action.append(QStringLiteral("!! Verify failed at %1: flash holds %2, the file %3 !!")
                              .arg(FlashAddressText(VerifyOffset + i), hexByte(found), hexByte(wanted)));
            VerifyState = 0;
            LastUploadEnd = UploadEnd::VerifyFailed;
            return;
        }
    }
    // The first read leaves the last "Write done" line standing; later reads replace the "Verify
    // done" line before them, so a single line counts up.
    if (VerifyOffset > 0)
        action.deleteLastLine();
    VerifyOffset += ReadBlockSize;
    action.append(QStringLiteral("Verify done adres:%1").arg(FlashAddressText(VerifyOffset)));
    armTimeout(BlockBudgetMs);
    if (VerifyOffset < WriteOffset) {
        VerifyState = 1;
        return;
    }
    VerifyState = 0;
    programmingReady(action);
}

// Read Memory of 256 bytes at VerifyOffset: command, address, then the length (N - 1)
// and its complement, answered by ACK and the data.
void stepVerify(LineLog& action)
{
    // A device under read protection refuses Read Memory.
    const auto endReadRefused = [&action] {
        endRefused(action, QStringLiteral("the Read Memory command for %1, read protection?").arg(FlashAddressText(VerifyOffset)));
    };
    if (VerifyState == 1) {
        sendCommandAwaitingAck(BootReadMemory);
        VerifyState = 2;
    } else if (VerifyState == 4) {
        if (ReadBackCount >= 1 && ReadBack[0] == BootNack)
            endReadRefused();
        else if (ReadBackCount == int32_t(sizeof ReadBack) && ReadBack[0] == BootAck)
            readDone(action);
    } else if (refused()) {
        endReadRefused();
    } else if (!acked()) {
        return;
    } else if (VerifyState == 2) {
        LastRxByte = 0;
        SetChecksum(0);
        SendAddress(FlashBase + static_cast<uint32_t>(VerifyOffset));
        SendChecksum();
        VerifyState = 3;
    } else {
        LastRxByte = 0;
        ReadBackCount = 0;
        queueCommand(ReadBlockSize - 1); // a byte and its complement, as a command travels
        armTimeout(ReadBudgetMs);
        VerifyState = 4;
    }
}

// Serves the first phase that is not idle; false when all are.
bool servePhase(LineLog& action)
{
    if (SyncState != 0)
        stepSync(action);
    else if (EraseState != 0)
        stepErase(action);
    else if (WriteState != 0)
        stepWrite(action);
    else if (VerifyState != 0)
        stepVerify(action);
    else
        return false;
    return true;
}

// The phase now served is about to send: its first state sends without waiting.
bool readyToSend()
{
    // The states must stand in the order servePhase tests them, so that the one judged here is the
    // one served next.
    for (int state : {SyncState, EraseState, WriteState, VerifyState})
        if (state != 0)
            return state == 1;
    return false;
}

} // namespace

void StepBootExchange(SerialLine& port, LineLog& action, int64_t nowMs)
{
    stepNowMs = nowMs;
    if (UploadRunning() && nowMs > TimeoutDeadlineMs) {
        StopUpload();
        LastUploadEnd = UploadEnd::TimedOut;
        action.append(QStringLiteral("!! Time out, no respons. !!"));
    }
    if (!servePhase(action)) {
        armTimeout(SyncBudgetMs);
        return;
    }
    while (readyToSend() && servePhase(action)) {
    }
    SendQueued(port); // what the step sends goes out in one piece
}
