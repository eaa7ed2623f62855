#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace pages {

// Runs the event loop until the condition holds or the limit passes (a generous one: a
// loaded machine must not fail a test); returns the condition's last answer.
bool WaitUntil(const std::function<bool()>& condition, int limitMs = 20000);

// Runs the event loop for a while, for tests that show that something does NOT happen.
void ProcessEventsFor(int ms);

// A fresh program folder for one test: while it lives the settings file "Settings.txt" is
// the one inside it, so that a test starts without settings and leaves none behind.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string SettingsPath() const { return (path_ / "Settings.txt").string(); }

private:
    std::filesystem::path path_;
    std::string previousSettingsName_;
};

} // namespace pages
