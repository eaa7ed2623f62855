#pragma once

#include <cstdint>

namespace fake {

// The fake tracker's own time in milliseconds since it was made. It either follows the
// steady clock scaled by a speed factor (so long programs pass quickly) or stands still
// until the test moves it (manual mode). Not locked: its owner serialises access.
class FakeClock {
public:
    FakeClock();

    int64_t NowMs() const;

    // Device milliseconds per real millisecond; time stays continuous across the change.
    void SetSpeed(double factor);
    // Manual mode freezes time at its current value; leaving it resumes scaled real time.
    void SetManual(bool manual);
    bool IsManual() const { return manual_; }
    // Moves manual time forward; raises Exception outside manual mode or for ms < 0.
    void Advance(int64_t ms);

private:
    void Rebase();

    bool manual_ = false;
    double speed_ = 1.0;
    double baseRealMs_ = 0.0;
    double baseDeviceMs_ = 0.0;
};

} // namespace fake
