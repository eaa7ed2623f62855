/*
 * Fakes the tracker's 64 KiB memory, where writes to a few addresses act as commands instead of
 * storing. Every Read and Write first calls AdvanceTo, which runs a delayed command once it falls
 * due and counts the photos of the running program up to the given time. RunCommand loads the
 * period and count from memory, and AdvanceProgram steps photos taken at address 16 until the
 * count is reached. Peek and Poke skip all of this.
 */
#include "support/FakeMemory.h"

#include <algorithm>

namespace fake {

bool IsPasswordAddress(uint16_t address)
{
    // The sum start + kPasswordSize is computed in int, so a field near the top of the range does
    // not wrap.
    auto inField = [address](uint16_t start) { return address >= start && address < start + addr::kPasswordSize; };
    return inField(addr::kApPassword) || inField(addr::kStaPassword);
}

FakeMemory::FakeMemory() : bytes_(65536, 0) {}

uint32_t FakeMemory::PeekLE(uint16_t address, int count) const
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= static_cast<uint32_t>(bytes_[static_cast<uint16_t>(address + i)]) << (8 * i);
    return value;
}

void FakeMemory::PokeLE(uint16_t address, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes_[static_cast<uint16_t>(address + i)] = static_cast<uint8_t>(value >> (8 * i));
}

std::string FakeMemory::PeekText(uint16_t address, uint16_t fieldSize) const
{
    std::string text;
    for (uint16_t i = 0; i < fieldSize; ++i) {
        uint8_t c = bytes_[static_cast<uint16_t>(address + i)];
        if (c == 0)
            break;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

void FakeMemory::PokeText(uint16_t address, std::string_view text, uint16_t fieldSize)
{
    // Bytes past the text are zeroed, and a text longer than the field is cut to fieldSize.
    for (uint16_t i = 0; i < fieldSize; ++i)
        bytes_[static_cast<uint16_t>(address + i)] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

uint8_t FakeMemory::Read(uint16_t address, int64_t nowMs)
{
    AdvanceTo(nowMs);
    return bytes_[address];
}

void FakeMemory::Write(uint16_t address, uint8_t value, int64_t nowMs)
{
    AdvanceTo(nowMs);
    switch (address) {
    case addr::kProgramCommand:
        // While busy, the written byte stays readable and the command is queued. A second write
        // before it falls due replaces the queued one.
        if (commandBusyMs_ > 0) {
            bytes_[address] = value;
            programCommand_ = {true, value, nowMs + commandBusyMs_};
        } else {
            RunCommand(value, nowMs);
        }
        return;
    case addr::kWifiApply:
        // Any value other than 1 falls through and is stored as plain data.
        if (value != 1)
            break;
        bytes_[address] = value;
        if (commandBusyMs_ > 0)
            wifiCommand_ = {true, value, nowMs + commandBusyMs_};
        else
            ApplyWifi();
        return;
    case addr::kLightOn:
    case addr::kLightOff:
        // Trigger addresses never store the byte, so they keep reading 0. A value other than 1 is
        // dropped.
        if (value == 1)
            events_.lightOn = (address == addr::kLightOn);
        return;
    case addr::kAppConnected:
    case addr::kAppDisconnected:
        if (value == 1)
            events_.appConnected = (address == addr::kAppConnected);
        return;
    default:
        break;
    }
    bytes_[address] = value;
}

void FakeMemory::ApplyWifi()
{
    ++events_.wifiApplied;
    bytes_[addr::kWifiApply] = 0;
}

void FakeMemory::RunCommand(uint8_t kind, int64_t nowMs)
{
    // The old program is cleared before the zero-kind check, so kind 0 stops the program and
    // leaves 0 at address 0.
    bytes_[addr::kProgramCommand] = 0;
    PokeLE(addr::kProgramKind, kind, 4);
    program_ = {};
    if (kind == 0)
        return;
    PokeLE(addr::kPhotosTaken, 0, 4);
    program_.running = true;
    // The base period is read as signed and scaled by the unit: 5 with unit 1000 gives 5000 ms.
    // The first photo comes one period after the start.
    program_.periodMs = static_cast<int64_t>(static_cast<int32_t>(PeekLE(addr::kBasePeriod, 4))) * periodUnitMs_;
    program_.count = static_cast<int32_t>(PeekLE(addr::kPhotoCount, 4));
    program_.nextPhotoMs = nowMs + program_.periodMs;
}

void FakeMemory::AdvanceTo(int64_t nowMs)
{
    // A program started by a late command runs from the command's due time.
    if (programCommand_.active && programCommand_.dueMs <= nowMs) {
        programCommand_.active = false;
        // Photos of the old program are counted up to the command's due time before the new
        // program replaces it, so none are lost or given to the new one.
        AdvanceProgram(programCommand_.dueMs);
        RunCommand(programCommand_.value, programCommand_.dueMs);
    }
    if (wifiCommand_.active && wifiCommand_.dueMs <= nowMs) {
        wifiCommand_.active = false;
        ApplyWifi();
    }
    AdvanceProgram(nowMs);
}

void FakeMemory::AdvanceProgram(int64_t nowMs)
{
    if (!program_.running || program_.periodMs <= 0 || nowMs < program_.nextPhotoMs)
        return;
    auto taken = static_cast<int32_t>(PeekLE(addr::kPhotosTaken, 4));
    // For example, the next photo at 1000, a period of 1000 and now at 3500 give 2500 / 1000 + 1 =
    // 3 photos.
    int64_t due = (nowMs - program_.nextPhotoMs) / program_.periodMs + 1;
    if (program_.count > 0)
        due = std::min<int64_t>(due, std::max<int64_t>(0, int64_t{program_.count} - taken));
    taken = static_cast<int32_t>(taken + due);
    PokeLE(addr::kPhotosTaken, static_cast<uint32_t>(taken), 4);
    program_.nextPhotoMs += due * program_.periodMs;
    // Only the internal program state is reset here. Address 0 keeps its kind, so a finished
    // program still reads as one.
    if (program_.count > 0 && taken >= program_.count)
        program_ = {};
}

} // namespace fake
