#pragma once
#include <cstdint>

class LineLog;
class SerialLine;

// The exchange with the microcontroller's serial boot loader (USART protocol):
// sync, one Extended Erase of the pages the image spans, then Write Memory of
// HexImage in 256-byte blocks. A state machine advanced one step at a time by the
// window's 10 ms timer and after every batch of received bytes; only the GUI thread
// touches it.

constexpr uint8_t BootSync = 0x7F;
constexpr uint8_t BootAck = 0x79;          // any other byte, NACK 0x1F included, is no ACK yet
constexpr uint8_t BootExtendedErase = 0x44;
constexpr uint8_t BootWriteMemory = 0x31;
constexpr uint32_t FlashBase = 0x08000000; // image offset 0
constexpr int32_t WriteBlockSize = 256;

// Time budgets in steps (10 ms ticks and receive events).
constexpr uint32_t SyncBudget = 40;        // upload start to the sync ACK; also while idle
constexpr uint32_t PhaseBudget = 100;      // sync ACK to erase command ACK; erase ACK to first block
constexpr uint32_t EraseBudget = 200;      // page list sent to its ACK
constexpr uint32_t BlockBudget = 40;       // one further block, three ACKs

extern int SyncState;       // 0 idle, 1 send the sync byte, 2 wait for its ACK
extern int EraseState;      // 0 idle, 1 send the command, 2 wait for its ACK, 3 wait for the erase's ACK
extern int WriteState;      // 0 idle, 1 send the command, 2 wait for its ACK, 3 address ACK, 4 data ACK
extern int32_t WriteOffset; // image offset of the block being written
extern uint32_t LastRxByte; // cleared before each transmission, so only a later ACK counts
extern uint32_t TimeoutTicks;
extern uint32_t TxChecksum; // XOR of the bytes sent since SetChecksum
extern uint32_t StartCount;
extern uint32_t DoneCount;

void SetChecksum(uint32_t value);
// Sends the low 8 bits of `byte` (nothing while the port is closed) and folds it into TxChecksum.
void SendByte(SerialLine& port, uint32_t byte);
void SendChecksum(SerialLine& port);
void SendAddress(SerialLine& port, uint32_t address); // most significant byte first

void StartUpload();
void StopUpload(); // silent, even in the middle of a command

// Reads up to `count` waiting bytes into LastRxByte, logging each as "kar = N".
void ReceiveBootBytes(SerialLine& port, int count, LineLog& received);
// The time-out check and one phase of the exchange (steps 3 and 4 of Timer1Timer).
void StepBootExchange(SerialLine& port, LineLog& action);
