#pragma once

#include "LangTable.h"

#include <functional>
#include <string>
#include <vector>

namespace app {

// Decides which language the user interface speaks: loads the language table once, picks
// the starting language from the stored "lang_code" or the system's language, and switches
// when the user picks one. Index 0 is always English, the base; indices 1..N are the table's
// languages in file order. Main thread only.
class LangManager {
public:
    // Loads "lang.lng" from the program's folder.
    LangManager();
    // Loads the table from the given file instead.
    explicit LangManager(const std::string& languageFile);

    LangManager(const LangManager&) = delete;
    LangManager& operator=(const LangManager&) = delete;

    void RemoveLanguage(const std::string& code);
    // Applies the stored language, else the system's; stores nothing.
    void Init();
    // Applies the language of index (out of range: English) and stores its code.
    void SelectByIndex(int index);
    int CurrentIndex() const;
    std::string CurrentCode() const;
    void FillLanguageNames(std::vector<std::string>& list) const;
    // The language's own name for itself, else its code; "English" for index 0.
    std::string DisplayName(int index) const;
    // The index whose code equals code exactly (case counts), else 0.
    int FindIndex(const std::string& code) const;
    std::string SystemLanguage() const;

    // Where SystemLanguage asks; the default asks the system's locale. An empty function
    // stands for a platform that has no locale service (tests).
    using SystemLanguageSource = std::function<std::string()>;
    static void SetSystemLanguageSource(SystemLanguageSource source);
    static SystemLanguageSource DefaultSystemLanguageSource();

    LangTable lang;

private:
    int Count() const { return static_cast<int>(lang.Languages().size()); }
    std::string CodeOf(int index) const;
    void Apply(const std::string& code);
};

// The one language manager, created on first use and never destroyed.
LangManager& GetLangManager();

} // namespace app
