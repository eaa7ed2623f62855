/*
 * Tests app::LangManager over a language file written per case with WriteLangStream. They cover
 * which language Init picks from the stored "lang_code" setting, the system language source and
 * the table; how SelectByIndex applies and stores a choice; how names are listed; and what
 * removing a language does. In these tests index 0 is built-in English, and table languages follow
 * from index 1 in file order. Translate reads the translator the manager installs, which each case
 * resets.
 */
#include "AppSettingsFixture.h"

#include "app/LangManager.h"

#include "foundation/KVStore.h"
#include "foundation/Translate.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using app::LangEntry;
using app::LangManager;
using app::LangTableData;

namespace {

// Builds an entry translating "Off". The native name line is added only when a name is given, so
// an empty nativeName exercises the fallback to the code.
LangEntry Language(const std::string& code, const std::string& nativeName, const std::string& off)
{
    LangEntry entry{code, {{"Off", off}}};
    if (!nativeName.empty())
        entry.lines.emplace_back("<language name - native>", nativeName);
    return entry;
}

const LangEntry kGerman = Language("de", "Deutsch", "Aus");
const LangEntry kFrench = Language("fr", "Français", "Arrêt");
const LangEntry kJapanese = Language("ja", "日本語", "オフ");
const LangEntry kEnglishEntry = Language("en", "English (table)", "Off (table)");

class LangManagerTest : public AppSettingsFixture {
protected:
    // The system language source is set through a static call, so it is put back to the default to
    // keep it from reaching later tests.
    ~LangManagerTest() override { LangManager::SetSystemLanguageSource(LangManager::DefaultSystemLanguageSource()); }

    // The language file of the test; no languages at all means no file.
    std::string LanguageFile(const std::vector<LangEntry>& languages)
    {
        const std::string path = dir.File("lang.lng");
        // An empty list writes nothing, so the manager sees a missing file. The path is returned
        // either way.
        if (!languages.empty()) {
            LangTableData data;
            data.languages = languages;
            WriteFileBytes(path, app::WriteLangStream(data));
        }
        return path;
    }

    static void SystemLanguage(std::optional<std::string> code)
    {
        if (code)
            LangManager::SetSystemLanguageSource([c = *code] { return c; });
        else
            LangManager::SetSystemLanguageSource(nullptr);
    }
};

} // namespace

// Start-up as the program runs it: create, drop "ja", Init.
TEST_F(LangManagerTest, StartingLanguage)
{
    struct Case {
        const char* name;
        std::vector<LangEntry> languages;
        const char* stored; // nullptr: no stored code
        std::optional<std::string> system;
        const char* expectCode;
        const char* expectOff;
    };
    // Codes compare case-sensitively, so "DE" and "De" fall back to English. An empty stored code
    // defers to the system, "ja" is removed before Init even when stored or system, and a table
    // "en" entry leaves "Off" untranslated.
    const Case cases[] = {
        {"no file", {}, nullptr, "de", "en", "Off"},
        {"stored code wins over the system", {kGerman, kFrench}, "fr", "de", "fr", "Arrêt"},
        {"system language when nothing is stored", {kGerman}, nullptr, "de", "de", "Aus"},
        {"empty stored code means the system", {kGerman}, "", "de", "de", "Aus"},
        {"stored code missing from the table", {kGerman}, "it", "de", "en", "Off"},
        {"system language missing from the table", {kFrench}, nullptr, "de", "en", "Off"},
        {"codes differ in case", {kGerman}, "DE", "de", "en", "Off"},
        {"system language in other case", {kGerman}, nullptr, "De", "en", "Off"},
        {"empty system answer", {kGerman}, nullptr, "", "en", "Off"},
        {"no locale service", {kGerman}, nullptr, std::nullopt, "en", "Off"},
        {"stored ja removed at start-up", {kGerman, kJapanese}, "ja", "de", "en", "Off"},
        {"system ja removed at start-up", {kJapanese, kGerman}, nullptr, "ja", "en", "Off"},
        {"en entry in the table is the base", {kEnglishEntry, kGerman}, "en", "de", "en", "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are removed so each case starts with no table and no stored settings.
        std::filesystem::remove(dir.File("lang.lng"));
        std::filesystem::remove(dir.File("Settings.txt"));
        if (c.stored)
            KVStore::StoreString("lang_code", c.stored);
        SystemLanguage(c.system);

        LangManager manager(LanguageFile(c.languages));
        manager.RemoveLanguage("ja");
        manager.Init();

        EXPECT_EQ(manager.CurrentCode(), c.expectCode);
        EXPECT_EQ(Translate("Off"), c.expectOff);
        EXPECT_EQ(manager.CurrentIndex(), manager.FindIndex(c.expectCode));
        // Init never stores.
        EXPECT_EQ(KVStore::LoadString("lang_code", "<none>"), c.stored ? c.stored : "<none>");
        // Clears the translator so the next case's Translate check starts untranslated.
        SetTranslator({});
    }
}

TEST_F(LangManagerTest, WithoutFileOnlyEnglishExists)
{
    LangManager manager(LanguageFile({}));
    manager.Init();
    EXPECT_EQ(manager.CurrentIndex(), 0);
    EXPECT_EQ(manager.CurrentCode(), "en");
    std::vector<std::string> names{"stale"};
    manager.FillLanguageNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"English"});

    // Index 3 does not exist when only English is present, so the selection falls back to English
    // and still stores "en".
    manager.SelectByIndex(3);
    EXPECT_EQ(manager.CurrentCode(), "en");
    EXPECT_EQ(KVStore::LoadString("lang_code", ""), "en");
}

TEST_F(LangManagerTest, SelectByIndexAppliesAndStores)
{
    LangManager manager(LanguageFile({kGerman, kFrench}));
    manager.Init();

    manager.SelectByIndex(2);
    EXPECT_EQ(manager.CurrentCode(), "fr");
    EXPECT_EQ(manager.CurrentIndex(), 2);
    EXPECT_EQ(Translate("Off"), "Arrêt");
    EXPECT_EQ(KVStore::LoadString("lang_code", ""), "fr");

    // Each out-of-range index, tried after selecting fr, falls back to untranslated English and
    // stores "en".
    for (const int outOfRange : {-1, 3, 1000}) {
        manager.SelectByIndex(2);
        manager.SelectByIndex(outOfRange);
        EXPECT_EQ(manager.CurrentCode(), "en") << outOfRange;
        EXPECT_EQ(Translate("Off"), "Off") << outOfRange;
        EXPECT_EQ(KVStore::LoadString("lang_code", ""), "en") << outOfRange;
    }
}

TEST_F(LangManagerTest, NamesComeFromTheNativeNameLineElseTheCode)
{
    LangEntry noName = Language("fr", "", "Arrêt");
    LangEntry emptyName = kFrench;
    emptyName.code = "it";
    emptyName.lines.back().second = "";
    LangManager manager(LanguageFile({kGerman, noName, emptyName, kEnglishEntry}));
    std::vector<std::string> names;
    manager.FillLanguageNames(names);
    // English comes first, then entries in file order. fr, with no name line, and it, with an
    // empty name, show their codes.
    EXPECT_EQ(names, (std::vector<std::string>{"English", "Deutsch", "fr", "it", "English (table)"}));

    // The table's "en" entry is listed, but "en" is index 0 and selecting the entry is English.
    EXPECT_EQ(manager.FindIndex("en"), 0);
    manager.SelectByIndex(4);
    EXPECT_EQ(manager.CurrentIndex(), 0);
    EXPECT_EQ(Translate("Off"), "Off");
}

TEST_F(LangManagerTest, RemovingAfterInitKeepsTheCurrentLanguage)
{
    KVStore::StoreString("lang_code", "de");
    LangManager manager(LanguageFile({kGerman, kFrench}));
    manager.Init();
    // Removing the active language after Init keeps it applied and translating, while CurrentIndex
    // then reads 0.
    manager.RemoveLanguage("de");
    EXPECT_EQ(manager.CurrentCode(), "de");
    EXPECT_EQ(Translate("Off"), "Aus");
    EXPECT_EQ(manager.CurrentIndex(), 0);
}
