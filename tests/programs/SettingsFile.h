#pragma once

// The bytes of a test's settings file, as a user's editor would see or write them.

#include "support/pages/PageHarness.h"

#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadSettingsFile(const pages::TempProgramFolder& folder)
{
    std::ifstream in(folder.SettingsPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteSettingsFile(const pages::TempProgramFolder& folder, const std::string& text)
{
    std::ofstream(folder.SettingsPath(), std::ios::binary) << text;
}
