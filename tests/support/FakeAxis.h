#pragma once

#include <cstdint>
#include <string>

namespace fake {

// The constants one axis reports and the speeds of its gotos.
struct AxisConfig {
    int32_t countsPerRev = 2880000;      // "a": 8000 counts per degree
    int32_t highSpeedRatio = 16;         // "g": counts per step in a fast mode
    int32_t stepsPerWorm = 20000;        // "s"
    double fastGotoCountsPerSec = 27200; // a fast goto ("G" mode 0): 3.4 degrees per second
    double slowGotoCountsPerSec = 3400;  // a slow goto ("G" mode 2)
};

// What an axis is doing, as a test may inspect it.
struct AxisState {
    double position = 0.0;  // counts; the wire value is this + 0x800000, 24 bits
    bool running = false;   // moving (also while a slow stop is under way)
    bool stopping = false;  // "K" received, the axis still moves until its stop time
    bool gotoMode = false;  // last "G" chose a goto (modes 0 and 2)
    bool fast = false;      // last "G" chose high speed (modes 0 and 3)
    bool negative = false;  // last "G" direction bit 0
    bool southern = false;  // last "G" direction bit 1 (southern hemisphere)
    int32_t period = 0;     // "I": timer ticks per step of a rate motion
    int32_t gotoSteps = 0;  // "H"
    int32_t brakeSteps = 0; // "M"
    bool initialised = false; // "F" received
    char guideRate = 0;       // "P" character, 0 until set
    int level = -1;           // "V" byte, -1 until set
    bool auxOutput = false;   // "O"
    int option = 0;           // "W" 4 (on) or 5 (off), 0 until set
};

// One motor axis of the controller: the motion mode, step period and goto steps that
// "G", "I", "H" and "M" prepare, started by "J" and stopped by "K" or "L", and the
// position that advances with the rate. Motion is computed from the device clock
// whenever the axis is brought up to date (AdvanceTo), so no thread ticks it.
class FakeAxis {
public:
    FakeAxis(const AxisConfig& config, int32_t timerFrequency);

    const AxisConfig& Config() const { return config_; }
    const AxisState& State() const { return state_; }

    // Runs the motion up to nowMs (ends gotos and slow stops that fell due).
    void AdvanceTo(int64_t nowMs);

    // "G": mode "0" fast goto, "1" slow rate, "2" slow goto, "3" fast rate; direction
    // "0" to "3" (bit 0 negative, bit 1 southern). False (refused) while the axis moves
    // or for other characters.
    bool SetMode(char mode, char direction);
    void SetGotoSteps(int32_t steps) { state_.gotoSteps = steps; }
    void SetBrakeSteps(int32_t steps) { state_.brakeSteps = steps; }
    // "I": takes effect at once on a running rate motion. False for a period of 0.
    bool SetPeriod(int32_t period);
    // "J": false (refused) for a rate motion without a step period.
    bool Start(int64_t nowMs);
    // "K" with the configured stop time, "L" with 0: the axis stops delayMs later.
    void Stop(int64_t nowMs, int64_t delayMs);
    // "E": false (refused) while the axis moves. wireCounts carries the 0x800000 offset.
    bool SetPosition(int32_t wireCounts);
    void Initialise() { state_.initialised = true; }
    void SetGuideRate(char rate) { state_.guideRate = rate; }
    void SetLevel(int level) { state_.level = level; }
    void SetAuxOutput(bool on) { state_.auxOutput = on; }
    void SetOption(int option) { state_.option = option; }

    // "j": the 24-bit position with its 0x800000 offset.
    int32_t WirePosition() const;
    // "f": the three status characters.
    std::string StatusDigits() const;

    // Counts per millisecond of the running motion, direction not included.
    double SpeedCountsPerMs() const;

private:
    void Halt();

    AxisConfig config_;
    int32_t timerFrequency_;
    AxisState state_;
    int64_t lastMs_ = 0;
    int64_t stopAtMs_ = 0;
    double gotoTarget_ = 0.0; // position where the running goto ends
};

} // namespace fake
