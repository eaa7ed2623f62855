#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

// Addresses of the tracker's memory that the fake gives a meaning to (or fills at start).
namespace addr {
inline constexpr uint16_t kProgramKind = 0;       // kind of the last program started, 0 when stopped
inline constexpr uint16_t kVoltage = 4;           // uint16, hundredths of a volt
inline constexpr uint16_t kPhotosTaken = 16;      // int32
inline constexpr uint16_t kVoltage2 = 28;         // uint16, hundredths of a volt
inline constexpr uint16_t kProgramCommand = 32;   // write a kind to start, 0 to stop
inline constexpr uint16_t kBasePeriod = 48;       // int32, ms (firmware 3.10 on) or s
inline constexpr uint16_t kPhotoCount = 52;       // int32, 0 for no limit
inline constexpr uint16_t kLightOn = 96;          // write 1
inline constexpr uint16_t kLightOff = 100;        // write 1
inline constexpr uint16_t kAppConnected = 108;    // write 1
inline constexpr uint16_t kAppDisconnected = 112; // write 1
inline constexpr uint16_t kWifiApply = 128;       // write 1, clears itself
inline constexpr uint16_t kWifiTimeout = 132;     // int32 seconds
inline constexpr uint16_t kWifiMode = 136;        // 1 station, 2 access point, 3 both
inline constexpr uint16_t kApSecurity = 140;
inline constexpr uint16_t kName = 144;            // 32 bytes: access-point name = tracker name
inline constexpr uint16_t kApPassword = 176;      // 64 bytes
inline constexpr uint16_t kStaName = 240;         // 32 bytes
inline constexpr uint16_t kStaPassword = 272;     // 64 bytes
inline constexpr uint16_t kStaFixedIp = 336;      // 16 bytes
inline constexpr uint16_t kPowerTimeout = 388;    // int32 seconds
inline constexpr uint16_t kLedTimeout = 392;      // int32 seconds
inline constexpr uint16_t kNameSize = 32;
inline constexpr uint16_t kPasswordSize = 64;
} // namespace addr

// Whether the byte at address belongs to one of the two WiFi password fields.
bool IsPasswordAddress(uint16_t address);

// What the write-only triggers and the WiFi apply command did.
struct MemoryEvents {
    bool lightOn = false;
    bool appConnected = false;
    int wifiApplied = 0; // records applied through address 128
};

// The tracker's byte-addressed memory (65536 bytes, multi-byte values little-endian,
// addresses wrapping at 65536) with the meaning the controller gives some addresses:
// - 32: a kind byte starts the program described at 36..76 (the kind appears at 0,
//   photos taken at 16 restart from 0, 32 reads 0 again); 0 stops the program.
// - 128: 1 applies the WiFi record and reads 0 again.
// - 96/100 (light on/off), 108/112 (app connected/gone): 1 triggers, the byte stays 0.
// A command at 32 or 128 can be made to take commandBusyMs, during which the byte
// keeps reading its value. A running program counts one photo per base period (48, in
// the unit of the firmware) and, with a photo count at 52, ends when it is reached; address 0
// then keeps its kind, as the tracker reports a finished program (photos taken equal to the
// count), until a stop or the next start.
// Peek/Poke bypass all of this: they are the test's direct access.
class FakeMemory {
public:
    FakeMemory();

    uint8_t Peek(uint16_t address) const { return bytes_[address]; }
    void Poke(uint16_t address, uint8_t value) { bytes_[address] = value; }
    uint32_t PeekLE(uint16_t address, int count) const;
    void PokeLE(uint16_t address, uint32_t value, int count);
    // The text at address up to its NUL or the field's size.
    std::string PeekText(uint16_t address, uint16_t fieldSize) const;
    // Writes the text into the field, NUL-padded; a text of the field's size has no NUL.
    void PokeText(uint16_t address, std::string_view text, uint16_t fieldSize);

    // The controller's "n" and "N" at device time nowMs.
    uint8_t Read(uint16_t address, int64_t nowMs);
    void Write(uint16_t address, uint8_t value, int64_t nowMs);

    // Runs commands that fell due and the program up to nowMs.
    void AdvanceTo(int64_t nowMs);

    // Starts the program at 36..76 as a write of kind to 32 would (kind 0 stops it).
    void RunCommand(uint8_t kind, int64_t nowMs);
    bool ProgramRunning() const { return program_.running; }

    void SetCommandBusyMs(int64_t ms) { commandBusyMs_ = ms; }
    // 1 when the base period at 48 is in milliseconds, 1000 when in seconds.
    void SetPeriodUnitMs(int64_t unitMs) { periodUnitMs_ = unitMs; }

    const MemoryEvents& Events() const { return events_; }

private:
    struct PendingCommand {
        bool active = false;
        uint8_t value = 0;
        int64_t dueMs = 0;
    };
    struct Program {
        bool running = false;
        int64_t periodMs = 0;
        int32_t count = 0;
        int64_t nextPhotoMs = 0;
    };

    void ApplyWifi();
    void AdvanceProgram(int64_t nowMs);

    std::vector<uint8_t> bytes_;
    MemoryEvents events_;
    PendingCommand programCommand_;
    PendingCommand wifiCommand_;
    Program program_;
    int64_t commandBusyMs_ = 0;
    int64_t periodUnitMs_ = 1;
};

} // namespace fake
