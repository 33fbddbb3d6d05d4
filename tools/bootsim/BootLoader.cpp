#include "BootLoader.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace bootsim {

namespace {

constexpr uint8_t CmdGet = 0x00;
constexpr uint8_t CmdGetVersion = 0x01;
constexpr uint8_t CmdGetId = 0x02;
constexpr uint8_t CmdReadMemory = 0x11;
constexpr uint8_t CmdGo = 0x21;
constexpr uint8_t CmdWriteMemory = 0x31;
constexpr uint8_t CmdExtendedErase = 0x44;
constexpr uint8_t SupportedCommands[] = {CmdGet, CmdGetVersion, CmdGetId, CmdReadMemory,
                                         CmdGo, CmdWriteMemory, CmdExtendedErase};

// Special page counts of Extended Erase.
constexpr uint16_t MassErase = 0xFFFF;
constexpr uint16_t Bank1Erase = 0xFFFE;
constexpr uint16_t Bank2Erase = 0xFFFD;
// Counts from here up are not page lists. Of these only the three above are accepted; 0xFFF0 to
// 0xFFFC are refused.
constexpr uint16_t FirstReservedCount = 0xFFF0;

bool supported(uint8_t command)
{
    for (uint8_t c : SupportedCommands)
        if (c == command)
            return true;
    return false;
}

uint8_t xorOf(const std::vector<uint8_t>& bytes, size_t count)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    return sum;
}

// The sum is taken in 64 bits, as a range near the top of the address space would wrap in 32:
// 0xFFFFFFFF + 256 would become 255 and pass the upper bound.
bool inFlash(uint64_t address, uint64_t length)
{
    return address >= FlashBase && address + length <= uint64_t(FlashBase) + FlashSize;
}

std::string hex32(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

// The flash starts out erased, every byte 0xFF, so a first write needs no erase before it.
BootLoader::BootLoader(Faults faults) : m_faults(faults), m_flash(FlashSize, 0xFF) {}

bool BootLoader::preload(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > m_flash.size())
        return false;
    std::copy(bytes.begin(), bytes.end(), m_flash.begin());
    return true;
}

// Length of the frame the current stage expects. For write data and erase lists it depends on the
// first bytes, so the answer grows as they arrive and has to be asked again after each byte.
size_t BootLoader::frameSize() const
{
    switch (m_stage) {
    case Stage::Unsynced:
        return 1;
    case Stage::Command:
    case Stage::Length:
        return 2;
    case Stage::Address:
        return 5; // four address bytes, most significant first, and their XOR
    case Stage::WriteData:
        // N = 0xFF gives 258: the length byte, 256 data bytes and the checksum.
        return m_frame.empty() ? 1 : m_frame[0] + 3u; // N, N + 1 bytes, checksum
    case Stage::EraseList: {
        if (m_frame.size() < 2)
            return 2;
        const uint16_t count = uint16_t(m_frame[0] << 8 | m_frame[1]);
        if (count >= FirstReservedCount)
            return 3; // a special erase: the two bytes and their XOR
        // The count is one less than the number of pages, each sent as two bytes: count 1 means
        // two pages and a frame of 2 + 4 + 1 = 7 bytes.
        return 2 + 2 * (count + 1u) + 1;
    }
    case Stage::Started:
        break;
    }
    return 0;
}

Answer BootLoader::receive(uint8_t byte)
{
    Answer answer;
    if (m_faults.silent || m_stage == Stage::Started)
        return answer;
    m_frame.push_back(byte);
    // A reserved count is refused as soon as its two bytes are in, without waiting for a checksum.
    if (m_stage == Stage::EraseList && m_frame.size() == 2) {
        const uint16_t count = uint16_t(m_frame[0] << 8 | m_frame[1]);
        if (count >= FirstReservedCount && count != MassErase && count != Bank1Erase && count != Bank2Erase) {
            refuse(answer, "Extended Erase with a reserved page count");
            return answer;
        }
    }
    if (m_frame.size() < frameSize())
        return answer;
    handleFrame(answer);
    // The handler may have changed the stage, so the next byte must start a new frame.
    m_frame.clear();
    return answer;
}

void BootLoader::handleFrame(Answer& answer)
{
    switch (m_stage) {
    case Stage::Unsynced:
        // The sync byte is tested first, so noise never counts as an acknowledgement at the sync
        // point.
        if (m_frame[0] == 0x7F && acknowledge(AckPoint::Sync, answer)) {
            m_stage = Stage::Command;
            answer.note = "sync";
        }
        break; // anything else is noise on the line before the sync byte
    case Stage::Command:
        handleCommand(answer);
        break;
    case Stage::Address:
        handleAddress(answer);
        break;
    case Stage::Length:
        handleLength(answer);
        break;
    case Stage::WriteData:
        handleWriteData(answer);
        break;
    case Stage::EraseList:
        handleEraseList(answer);
        break;
    case Stage::Started:
        break;
    }
}

// Answers ACK, or the NACK asked for by the faults. On false the caller must return without
// carrying out its step: the stage is already back at Command, or still Unsynced if the sync
// itself was refused.
bool BootLoader::acknowledge(AckPoint point, Answer& answer)
{
    // Only acknowledgements at the chosen point are counted. With an occurrence of 2 the first
    // passes, the second is refused and later ones pass again, so a retry can succeed.
    if (point == m_faults.nackAt && ++m_acksAtFault == m_faults.nackOccurrence) {
        answer.bytes.push_back(Nack);
        answer.note = "NACK on request";
        if (m_stage != Stage::Unsynced)
            m_stage = Stage::Command;
        return false;
    }
    answer.bytes.push_back(Ack);
    return true;
}

void BootLoader::refuse(Answer& answer, const std::string& why)
{
    answer.bytes.push_back(Nack);
    answer.note = "NACK: " + why;
    m_stage = Stage::Command;
    m_frame.clear();
}

void BootLoader::handleCommand(Answer& answer)
{
    const uint8_t command = m_frame[0];
    // A command comes with its complement, so the two XOR to 0xFF: 0x31 goes with 0xCE.
    if ((command ^ m_frame[1]) != 0xFF || !supported(command)) {
        char why[48];
        std::snprintf(why, sizeof why, "command 0x%02X 0x%02X", command, m_frame[1]);
        refuse(answer, why);
        return;
    }
    // A read-protected device refuses Read Memory at its command byte.
    if (command == CmdReadMemory && m_faults.readProtected) {
        refuse(answer, "Read Memory under read protection");
        return;
    }
    if (!acknowledge(AckPoint::Command, answer))
        return;
    m_command = command;
    auto& out = answer.bytes;
    // The three Get commands are answered in full here and leave the stage at Command; the others
    // need further frames.
    switch (command) {
    case CmdGet:
        out.push_back(uint8_t(sizeof SupportedCommands)); // bytes that follow, less one
        out.push_back(BootLoaderVersion);
        out.insert(out.end(), std::begin(SupportedCommands), std::end(SupportedCommands));
        out.push_back(Ack);
        answer.note = "Get";
        break;
    case CmdGetVersion:
        out.insert(out.end(), {BootLoaderVersion, 0x00, 0x00, Ack});
        answer.note = "Get Version";
        break;
    case CmdGetId:
        out.insert(out.end(), {0x01, uint8_t(ProductId >> 8), uint8_t(ProductId & 0xFF), Ack});
        answer.note = "Get ID";
        break;
    case CmdExtendedErase:
        m_stage = Stage::EraseList;
        break;
    default: // Read Memory, Go, Write Memory
        m_stage = Stage::Address;
        break;
    }
}

void BootLoader::handleAddress(Answer& answer)
{
    const uint32_t address = uint32_t(m_frame[0]) << 24 | uint32_t(m_frame[1]) << 16
        | uint32_t(m_frame[2]) << 8 | m_frame[3];
    if (xorOf(m_frame, 4) != m_frame[4]) {
        refuse(answer, "address checksum");
        return;
    }
    // Only the first byte can be checked here; the end of the range is checked once the length is
    // known.
    if (!inFlash(address, 1)) {
        refuse(answer, "address " + hex32(address) + " outside the flash");
        return;
    }
    if (!acknowledge(AckPoint::Address, answer))
        return;
    m_address = address;
    if (m_command == CmdReadMemory) {
        m_stage = Stage::Length;
    } else if (m_command == CmdWriteMemory) {
        m_stage = Stage::WriteData;
    } else {
        answer.note = "Go " + hex32(address) + ": the application runs, the boot loader is silent";
        m_stage = Stage::Started;
    }
}

void BootLoader::handleLength(Answer& answer)
{
    // The length byte is one less than the number of bytes, giving 1 to 256, and is followed by
    // its complement: 0x0F 0xF0 reads 16 bytes.
    const uint32_t length = m_frame[0] + 1u;
    if ((m_frame[0] ^ m_frame[1]) != 0xFF || !inFlash(m_address, length)) {
        refuse(answer, "read length");
        return;
    }
    if (!acknowledge(AckPoint::Length, answer))
        return;
    const auto begin = m_flash.begin() + (m_address - FlashBase);
    answer.bytes.insert(answer.bytes.end(), begin, begin + length);
    answer.note = "Read Memory " + std::to_string(length) + " bytes at " + hex32(m_address);
    m_stage = Stage::Command;
}

void BootLoader::handleWriteData(Answer& answer)
{
    const uint32_t length = m_frame[0] + 1u;
    // The checksum covers the length byte and the data, length + 1 bytes in all, and lies right
    // behind them.
    if (xorOf(m_frame, length + 1) != m_frame[length + 1]) {
        refuse(answer, "write checksum");
        return;
    }
    if (!inFlash(m_address, length)) {
        refuse(answer, "write beyond the flash");
        return;
    }
    const uint32_t offset = m_address - FlashBase;
    // The whole range is checked before anything is stored, so a refused write leaves the flash as
    // it was. Writing a byte's present value again is allowed.
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t now = m_flash[offset + i];
        if (now != 0xFF && now != m_frame[1 + i]) {
            refuse(answer, "write to flash that is not erased at " + hex32(m_address + i));
            return;
        }
    }
    // Whole double words are counted, rounded up: 9 bytes take two. The time is set before the
    // acknowledgement, so a NACK on request carries it too.
    answer.work = DoubleWordTime * ((length + 7) / 8);
    if (!acknowledge(AckPoint::Data, answer))
        return;
    std::copy(m_frame.begin() + 1, m_frame.begin() + 1 + length, m_flash.begin() + offset);
    answer.note = "Write Memory " + std::to_string(length) + " bytes at " + hex32(m_address);
    // Signed 64-bit arithmetic keeps a fault address below this block negative, so it doesn't
    // match. The bit is flipped after the ACK, so only reading back reveals it.
    const int64_t corrupt = m_faults.corruptAddress - int64_t(m_address);
    if (corrupt >= 0 && corrupt < int64_t(length)) {
        m_flash[offset + uint32_t(corrupt)] ^= 0x01;
        answer.note += ", byte at " + hex32(uint32_t(m_faults.corruptAddress)) + " corrupted";
    }
    m_stage = Stage::Command;
}

void BootLoader::handleEraseList(Answer& answer)
{
    const size_t last = m_frame.size() - 1;
    if (xorOf(m_frame, last) != m_frame[last]) {
        refuse(answer, "erase checksum");
        return;
    }
    const uint16_t count = uint16_t(m_frame[0] << 8 | m_frame[1]);
    std::vector<uint32_t> pages;
    if (count == MassErase || count == Bank1Erase || count == Bank2Erase) {
        // Bank 1 is the lower half of the pages and bank 2 the upper half; a mass erase takes
        // both.
        const uint32_t first = count == Bank2Erase ? PageCount / 2 : 0;
        const uint32_t end = count == Bank1Erase ? PageCount / 2 : PageCount;
        for (uint32_t page = first; page < end; ++page)
            pages.push_back(page);
    } else {
        for (size_t i = 2; i < last; i += 2)
            pages.push_back(uint32_t(m_frame[i] << 8 | m_frame[i + 1]));
    }
    // All page numbers are checked before the first page is erased, so one bad number leaves the
    // whole flash untouched.
    for (uint32_t page : pages) {
        if (page >= PageCount) {
            refuse(answer, "erase of page " + std::to_string(page) + ", beyond the flash");
            return;
        }
    }
    // A page listed twice counts twice, in the time as in the note.
    answer.work = PageEraseTime * pages.size();
    if (!acknowledge(AckPoint::Erase, answer))
        return;
    for (uint32_t page : pages)
        std::fill_n(m_flash.begin() + page * PageSize, PageSize, 0xFF);
    answer.note = "Extended Erase of " + std::to_string(pages.size()) + " pages";
    m_stage = Stage::Command;
}

// Reads a point with an optional occurrence: "data@3" refuses the third data acknowledgement,
// "data" the first. On false, faults is left unchanged.
bool parseNackFault(const std::string& text, Faults& faults)
{
    static const std::map<std::string, AckPoint> points = {
        {"sync", AckPoint::Sync},     {"command", AckPoint::Command}, {"address", AckPoint::Address},
        {"length", AckPoint::Length}, {"data", AckPoint::Data},       {"erase", AckPoint::Erase},
    };
    const size_t at = text.find('@');
    const auto point = points.find(text.substr(0, at));
    if (point == points.end())
        return false;
    int occurrence = 1;
    if (at != std::string::npos) {
        try {
            size_t used = 0;
            occurrence = std::stoi(text.substr(at + 1), &used);
            // The number must reach the end of the text, so "data@2x" is rejected. A missing or
            // too large number makes stoi throw, which is rejected below.
            if (used != text.size() - at - 1 || occurrence < 1)
                return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    faults.nackAt = point->second;
    faults.nackOccurrence = occurrence;
    return true;
}

} // namespace bootsim
