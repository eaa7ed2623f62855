#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace app {

// The stored night mode ("night_mode"); the settings page's combo box shows the modes by index.
enum NightMode : int32_t {
    NightOff = 0,
    NightOn = 1,
    NightAuto = 2,
};

// Whether the night style is due for a stored mode: never when off, while the sun is not up
// when automatic, and always for on and for any mode outside the three (only an edited file
// holds one).
bool IsNightDue(int32_t mode, const std::function<bool()>& sunUp);

// Switches the program between its day and its night style sheet following the stored mode.
// Evaluated on demand (start-up, form transitions, a changed site, a picked mode); no timer.
// Main thread only.
class NightManager {
public:
    void Init();
    void Refresh();
    // Stores the mode (anything outside 0..2 as off), then evaluates.
    void SetMode(int mode);
    // The stored mode as stored, automatic when there is none.
    int GetMode() const;
    bool IsNight() const { return night; }
    // Applies the night or the day style when it differs from the one last applied.
    void SetNight(bool value);
    void FillModeNames(std::vector<std::string>& list) const;

    bool night = false;

private:
    void Evaluate();
};

// The one night manager, created on first use and never destroyed.
NightManager& GetNightManager();

} // namespace app
