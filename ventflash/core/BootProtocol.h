#pragma once
#include <QByteArrayView>
#include <cstdint>

class LineLog;
class SerialLine;

// The exchange with the microcontroller's serial boot loader (USART protocol):
// sync, one Extended Erase of the pages the image spans, Write Memory of HexImage in
// 256-byte blocks, then (unless switched off) Read Memory of the written range to
// compare it with the image. A state machine advanced by the window's 10 ms timer and
// after every piece of received bytes; a step that finds something to send sends it at
// once, so that the next command follows its ACK without waiting for a tick. Only the
// GUI thread touches it. Times are milliseconds of a steady clock that the caller reads.

constexpr uint8_t BootSync = 0x7F;
constexpr uint8_t BootAck = 0x79;
constexpr uint8_t BootNack = 0x1F;         // refused: the upload ends at once; any other byte is no answer yet
constexpr uint8_t BootGet = 0x00;
constexpr uint8_t BootExtendedErase = 0x44;
constexpr uint8_t BootWriteMemory = 0x31;
constexpr uint8_t BootReadMemory = 0x11;
constexpr int32_t WriteBlockSize = 256;
constexpr int32_t ReadBlockSize = 256;     // the most one Read Memory returns

// Time budgets in milliseconds, each from the step that sets it; the time-out comes at the
// first step after the budget has run out, however many pieces of bytes came meanwhile.
constexpr int64_t SyncBudgetMs = 400;      // upload start to the sync ACK; also while idle
constexpr int64_t PhaseBudgetMs = 1000;    // sync ACK to erase command ACK; erase ACK to first block
constexpr int64_t EraseBudgetMs = 2000;    // page list sent to its ACK, plus EraseMsPerPage a page
constexpr int64_t EraseMsPerPage = 40;     // about twice a typical page erase of 20 to 25 ms
constexpr int64_t BlockBudgetMs = 400;     // one further block, three ACKs
// A read: its three ACKs, plus 10 ms for each byte of data, far beyond the 150 ms that
// 256 bytes take at 19,200 baud.
constexpr int64_t ReadBudgetMs = BlockBudgetMs + 10 * ReadBlockSize;

// Blocks an upload writes: those that hold bytes of the image, at every multiple of 256
// below imageEnd.
int32_t WriteBlockCount(int32_t imageEnd);
// Milliseconds to wait for the ACK of an erase of `pages` pages.
int64_t EraseBudgetFor(int32_t pages);

// How the last upload ended, for the progress display.
enum class UploadEnd { None, Completed, Stopped, TimedOut, Refused, VerifyFailed };

extern int SyncState;       // 0 idle, 1 send the sync byte, 2 wait for its ACK
extern int EraseState;      // 0 idle, 1 send the command, 2 wait for its ACK, 3 wait for the erase's ACK
extern int WriteState;      // 0 idle, 1 send the command, 2 wait for its ACK, 3 address ACK, 4 data ACK
extern int VerifyState;     // 0 idle, 1 send Read Memory, 2 wait for its ACK, 3 address ACK, 4 ACK and data
extern int32_t WriteOffset; // image offset of the block being written
extern int32_t VerifyOffset; // image offset of the block being read back
extern bool VerifyAfterWrite; // read the written range back at the end of an upload; taken at its start
extern uint8_t ReadBack[1 + ReadBlockSize]; // the length's ACK and the data of the read under way
extern int32_t ReadBackCount;
extern uint32_t LastRxByte; // cleared before each transmission, so only a later ACK counts
extern int64_t TimeoutDeadlineMs; // a step later than this ends the upload with the time-out
extern uint32_t TxChecksum; // XOR of the bytes sent since SetChecksum
extern uint32_t StartCount;
extern uint32_t DoneCount;
extern UploadEnd LastUploadEnd; // None while an upload runs and before the first one

// Every state and count above back to its start value, as for a fresh run.
void ResetBootExchange();

void SetChecksum(uint32_t value);
// Queues the low 8 bits of `byte` for the next SendQueued and folds it into TxChecksum.
void SendByte(uint32_t byte);
void SendChecksum();
void SendAddress(uint32_t address); // most significant byte first
// Writes what was queued to `port` in one piece (nothing while it is closed); the queue
// is empty afterwards either way.
void SendQueued(SerialLine& port);

// Nothing starts for an empty image (ImageEnd 0).
void StartUpload(int64_t nowMs);
// Silent, even in the middle of a command. Nothing changes when no upload runs.
void StopUpload();
bool UploadRunning();

// Single transmissions outside an upload, for trying the line by hand.
void SendSyncByte(SerialLine& port);
void SendCommand(SerialLine& port, uint8_t command); // the command byte and its complement

// Takes a piece of received bytes whole: its last byte is LastRxByte, the only one that
// can be the ACK awaited; each is logged as "kar = N". The data of a read-back go to
// ReadBack and are logged as one line for the whole read.
void ReceiveBootBytes(QByteArrayView bytes, LineLog& received);
// One step of the exchange at `nowMs`: ends the upload with the time-out line once its
// budget has run out, else serves the first phase that is not idle: sync, erase, write,
// verify; again while the phase it leaves has something to send. A NACK where an ACK is
// awaited ends the upload at once with "!! Refused by the boot loader (NACK) at …" and
// what was refused. What the step sends goes to `port` in one write at its end.
void StepBootExchange(SerialLine& port, LineLog& action, int64_t nowMs);
