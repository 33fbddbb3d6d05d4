#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The microcontroller's serial boot loader as the USART protocol describes it, with
// no I/O: bytes from the host go in one at a time, answers come out together with the
// time the device works before it sends them (erasing, programming).
//
// The device: product id 0x415, 1 MiB of flash at 0x08000000 in 512 pages of 2 KiB
// (two banks of 256), commands Get, Get Version, Get ID, Read Memory, Go, Write Memory
// and Extended Erase. Anything malformed is answered with NACK and the boot loader
// waits for the next command. Flash is programmed only where it is erased.
namespace bootsim {

using Duration = std::chrono::nanoseconds;

constexpr uint8_t Ack = 0x79;
constexpr uint8_t Nack = 0x1F;
constexpr uint16_t ProductId = 0x415;
constexpr uint8_t BootLoaderVersion = 0x31;
constexpr uint32_t FlashBase = 0x08000000;
constexpr uint32_t FlashSize = 1024 * 1024;
constexpr uint32_t PageSize = 2048;
constexpr uint32_t PageCount = FlashSize / PageSize;

// Typical times of the flash: a page erase, and programming one 64-bit double word.
constexpr Duration PageEraseTime = std::chrono::microseconds(22000);
constexpr Duration DoubleWordTime = std::chrono::microseconds(82);

// The places where the boot loader answers with ACK, for fault injection.
enum class AckPoint { None, Sync, Command, Address, Length, Data, Erase };

struct Faults {
    bool silent = false;           // never answers: the device is not in its boot loader
    AckPoint nackAt = AckPoint::None;
    int nackOccurrence = 1;        // NACK in place of the n-th ACK at nackAt (1 = the first)
    bool readProtected = false;    // Read Memory is refused with NACK, as under read protection
    int64_t corruptAddress = -1;   // a write that covers this address stores its byte with bit 0 flipped
};

struct Answer {
    std::vector<uint8_t> bytes;
    Duration work{0};              // passes before the first byte goes out
    std::string note;              // what the device did, for the console; empty: nothing to say
};

class BootLoader {
public:
    explicit BootLoader(Faults faults = {});

    // Takes the next byte from the host.
    Answer receive(uint8_t byte);

    const std::vector<uint8_t>& flash() const { return m_flash; }
    // The flash holds `bytes` from its base on, as a device programmed before; the rest
    // stays erased. False, changing nothing, when they do not fit.
    bool preload(const std::vector<uint8_t>& bytes);
    bool started() const { return m_stage == Stage::Started; }

private:
    enum class Stage { Unsynced, Command, Address, Length, WriteData, EraseList, Started };

    // Bytes still needed before the frame of the current stage is complete.
    size_t frameSize() const;
    void handleFrame(Answer& answer);
    void handleCommand(Answer& answer);
    void handleAddress(Answer& answer);
    void handleLength(Answer& answer);
    void handleWriteData(Answer& answer);
    void handleEraseList(Answer& answer);
    // ACK, or NACK where a fault asks for it; false when NACK went out.
    bool acknowledge(AckPoint point, Answer& answer);
    void refuse(Answer& answer, const std::string& why);

    Faults m_faults;
    int m_acksAtFault = 0;
    Stage m_stage = Stage::Unsynced;
    uint8_t m_command = 0;
    uint32_t m_address = 0;
    std::vector<uint8_t> m_frame;
    std::vector<uint8_t> m_flash;
};

// The time the host's bytes and the device's answers take on the line: 11 bits a
// byte (start, 8 data, parity, stop).
constexpr Duration byteTime(int baud) { return Duration(11'000'000'000LL / baud); }

// Parses "data" or "erase@3" into `faults`; false for anything else.
bool parseNackFault(const std::string& text, Faults& faults);

} // namespace bootsim
