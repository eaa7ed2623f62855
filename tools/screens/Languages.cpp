#include "Languages.h"

#include "app/LangManager.h"

#include <iostream>

// The languages of the language table "lang.lng" beside the executable, which the language
// manager reads; a code the table lacks is reported and skipped.
bool SwitchLanguage(const std::string& code)
{
    app::LangManager& languages = app::GetLangManager();
    const int index = languages.FindIndex(code);
    if (index == 0 && code != "en") {
        std::cerr << "render-screens: the language table has no \"" << code << "\"; skipped\n";
        return false;
    }
    languages.SelectByIndex(index);
    return true;
}
