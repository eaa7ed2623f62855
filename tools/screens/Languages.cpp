#include "Languages.h"

#include "foundation/Translate.h"
#include "ui/Application.h"

#include <iostream>

// The base language needs no table. Other languages come from the language table "lang.lng"
// beside the executable, which the language manager reads; until it does, they are reported
// as missing and skipped.
bool SwitchLanguage(const std::string& code)
{
    if (code == "en") {
        SetTranslator(nullptr);
        ui::Application::LanguageChanged();
        return true;
    }
    std::cerr << "render-screens: no language table to switch to \"" << code << "\"; skipped\n";
    return false;
}
