#include "Languages.h"

#include "app/LangManager.h"

#include <iostream>

// The languages are those of the language table "lang.lng" beside the executable, which the
// language manager reads.
bool SwitchLanguage(const std::string& code)
{
    app::LangManager& languages = app::GetLangManager();
    const int index = languages.FindIndex(code);
    if (index == 0 && code != "en") {
        std::cerr << "render-screens: no language \"" << code << "\" in the language table; skipped\n";
        return false;
    }
    languages.SelectByIndex(index);
    return true;
}
