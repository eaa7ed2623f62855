#pragma once

#include "support/FakeAxis.h"
#include "support/FakeClock.h"
#include "support/FakeMemory.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fake {

// Bits of the feature reply ("q" with 1), a 24-bit value sent as three little-endian
// bytes like every other value.
inline constexpr uint32_t kFeatureAxisOption = 0x000001; // controller takes "W" 4 and 5
inline constexpr uint32_t kFeatureLevel = 0x001000;      // controller takes "V"

// What the fake controller reports and how it behaves; fixed when the fake is made
// except where FakeDevice has a setter.
struct FakeDeviceConfig {
    uint8_t firmwareMajor = 3; // "e": major.minor.model; 3.10 and later count the
    uint8_t firmwareMinor = 10; // program's base period in milliseconds, older in seconds
    uint8_t model = 0x21;
    uint32_t features = 0;           // "q" 1: kFeature... bits
    int32_t timerFrequency = 64935;  // "b"
    std::array<AxisConfig, 2> axes{};
    int64_t stopDelayMs = 0;         // device time a "K" takes until the axis reports stopped
    int64_t commandBusyMs = 0;       // device time 32 and 128 keep their command byte
    std::string name = "FakeTracker"; // at 144, also the access-point name
    int32_t voltageCentivolts = 820;  // at 4
};

// The tracker's controller as it answers one framed request (":" letter axis payload CR)
// with "=" data CR or "!" CR. Both axes ("1" and "2") answer. Integer payloads and
// replies are little-endian upper-case hex (3 bytes unless said otherwise):
//   a b g s     counts per revolution, timer frequency, high-speed ratio, steps per worm
//   e           firmware "=" major minor model CR, most significant first (also the
//               answer to the ":e1" LAN search)
//   q           with 1 only: the feature value; other values "!"
//   j / E       position with its 0x800000 offset; E is refused while the axis moves
//   f           three status characters: rate mode | negative << 1 | fast << 2, running,
//               initialised ("F" sets it)
//   G H M I J   motion mode (refused while the axis moves), goto steps, brake steps,
//               step period, start (see FakeAxis)
//   K / L       stop after the configured stop time / at once
//   P V O       guide rate "0".."4", level byte (1 byte), auxiliary output "0"/"1"
//   W           4/5 axis option; 268 - a (a one byte) switches the WiFi off; 0..3 and 8
//               taken without effect
//   C n N       device memory on axis "1" only: select a 16-bit address for the whole
//               device (whichever socket sent it), read the byte there (1 byte), write it
// A wrong payload length, a lower-case or other non-hex digit, an axis digit other than
// "1" or "2", and any other letter get "!". Not locked: FakeTracker serialises access.
class FakeDevice {
public:
    explicit FakeDevice(const FakeDeviceConfig& config = {});

    std::string Handle(std::string_view request);
    // Whether the request reads or writes a WiFi password byte (so logs must hide it).
    bool CarriesSecret(std::string_view request) const;

    const FakeDeviceConfig& Config() const { return config_; }
    FakeClock& Clock() { return clock_; }
    // The memory and the axes, brought up to the clock's time.
    FakeMemory& Memory();
    FakeAxis& Axis(int index);

    uint16_t SelectedAddress() const { return selected_; }
    // Set when "W" asked the tracker to switch its WiFi off: the a of 268 - a.
    std::optional<int> WifiOffArgument() const { return wifiOff_; }

    void SetStopDelayMs(int64_t ms) { config_.stopDelayMs = ms; }
    void SetCommandBusyMs(int64_t ms);

    // Direct state for tests; the program ones act as the tracker itself would.
    void SetVoltage(double volts);
    void SetVoltage2(double volts);
    void SetPhotosTaken(int32_t photos);
    int32_t PhotosTaken();
    void StartProgram(uint8_t kind); // as a write of kind to 32; 0 stops
    uint8_t ProgramKind();

private:
    struct Request {
        int axis;
        std::string_view payload;
        uint32_t value;
        int64_t nowMs;
    };
    using Handler = std::string (FakeDevice::*)(const Request&);
    enum class Payload { None, Hex1, Hex2, Hex3, Char1, Char2 };
    struct Command {
        char letter;
        Payload payload;
        Handler handler;
    };
    static const Command kCommands[];

    int64_t Sync();
    bool Refusing(const Request& r) const;

    std::string CountsPerRev(const Request& r);
    std::string TimerFrequency(const Request& r);
    std::string HighSpeedRatio(const Request& r);
    std::string StepsPerWorm(const Request& r);
    std::string Version(const Request& r);
    std::string Features(const Request& r);
    std::string Position(const Request& r);
    std::string Status(const Request& r);
    std::string MotionMode(const Request& r);
    std::string GotoSteps(const Request& r);
    std::string BrakeSteps(const Request& r);
    std::string StepPeriod(const Request& r);
    std::string StartMotion(const Request& r);
    std::string Stop(const Request& r);
    std::string InstantStop(const Request& r);
    std::string Initialise(const Request& r);
    std::string SetPosition(const Request& r);
    std::string GuideRate(const Request& r);
    std::string Level(const Request& r);
    std::string AuxOutput(const Request& r);
    std::string Setting(const Request& r);
    std::string SelectAddress(const Request& r);
    std::string ReadByte(const Request& r);
    std::string WriteByte(const Request& r);

    FakeDeviceConfig config_;
    FakeClock clock_;
    FakeMemory memory_;
    std::array<FakeAxis, 2> axes_;
    uint16_t selected_ = 0;
    std::optional<int> wifiOff_;
};

} // namespace fake
