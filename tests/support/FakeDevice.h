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
// with "=" data CR or "!" CR: the inquiries, the two axes, and the device memory reached
// through one device-wide selected address ("C") for "n" and "N". Integer payloads are
// little-endian upper-case hex; a wrong payload length, a lower-case or other non-hex
// digit, an axis digit other than "1" or "2", and a letter it does not know all get "!".
// Memory commands are taken on axis "1" only. Not locked: FakeTracker serialises access.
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
