/*
 * Chooses and applies the interface language. The table is loaded at construction; Init and
 * SelectByIndex turn a stored code, the system's code or a list index into a code. Apply installs
 * a translator from that language's map and tells pages and text-function combo binders to make
 * their texts again. Index 0 is the base English and also the fallback for every unknown code or
 * index.
 */
#include "LangManager.h"

#include "MessageBus.h"
#include "TStyleChangedMessage.h"

#include "foundation/FileUtil.h"
#include "foundation/KVStore.h"
#include "foundation/Translate.h"
#include "ui/Application.h"

#include <QLocale>

#include <filesystem>

namespace app {

namespace {

constexpr const char* kBaseCode = "en";
constexpr const char* kNativeNameText = "<language name - native>";
constexpr const char* kLangCodeKey = "lang_code";

LangManager::SystemLanguageSource& SystemLanguageSourceSlot()
{
    // Starts as the locale-based source; SetSystemLanguageSource replaces it for every manager,
    // being one static slot.
    static LangManager::SystemLanguageSource source = LangManager::DefaultSystemLanguageSource();
    return source;
}

std::string LanguageFileBesideProgram()
{
    return (std::filesystem::path(GetAppDir()) / "lang.lng").string();
}

} // namespace

LangManager::LangManager() : LangManager(LanguageFileBesideProgram()) {}

LangManager::LangManager(const std::string& languageFile)
{
    lang.LoadFromFile(languageFile);
}

void LangManager::RemoveLanguage(const std::string& code)
{
    lang.Remove(code);
}

void LangManager::Init()
{
    std::string code = KVStore::LoadString(kLangCodeKey, "");
    if (code.empty())
        code = SystemLanguage();
    // An unknown code falls back to index 0: e.g. a system language "de" with no "de" entry in the
    // table applies "en".
    Apply(CodeOf(FindIndex(code)));
}

void LangManager::SelectByIndex(int index)
{
    // Compared as unsigned, so -1 (no selection) is out of range as well.
    if (static_cast<unsigned>(index) > static_cast<unsigned>(Count()))
        index = 0;
    Apply(CodeOf(index));
    // Stores the code the table took as current, so a later Init finds the same index again.
    KVStore::StoreString(kLangCodeKey, lang.Current());
}

int LangManager::CurrentIndex() const
{
    return FindIndex(lang.Current());
}

std::string LangManager::CurrentCode() const
{
    return lang.Current();
}

void LangManager::FillLanguageNames(std::vector<std::string>& list) const
{
    list.clear();
    // Count() + 1 names: English first, then one per table language, in the indices SelectByIndex
    // takes.
    for (int i = 0; i <= Count(); ++i)
        list.push_back(DisplayName(i));
}

std::string LangManager::DisplayName(int index) const
{
    if (index <= 0 || index > Count())
        return "English";
    const LangEntry& entry = lang.Languages()[static_cast<size_t>(index - 1)];
    // The native name is the translation of a fixed placeholder base text; the first line with
    // that base wins.
    for (const auto& [base, translation] : entry.lines) {
        if (base == kNativeNameText)
            return translation.empty() ? entry.code : translation;
    }
    return entry.code;
}

int LangManager::FindIndex(const std::string& code) const
{
    for (int i = 0; i <= Count(); ++i) {
        if (CodeOf(i) == code)
            return i;
    }
    return 0;
}

std::string LangManager::SystemLanguage() const
{
    const SystemLanguageSource& source = SystemLanguageSourceSlot();
    return source ? source() : std::string();
}

void LangManager::SetSystemLanguageSource(SystemLanguageSource source)
{
    SystemLanguageSourceSlot() = std::move(source);
}

LangManager::SystemLanguageSource LangManager::DefaultSystemLanguageSource()
{
    return [] {
        const QLocale::Language language = QLocale::system().language();
        // The C locale and AnyLanguage give the base code.
        if (language == QLocale::AnyLanguage || language == QLocale::C)
            return std::string(kBaseCode);
        return QLocale::languageToCode(language).toStdString();
    };
}

std::string LangManager::CodeOf(int index) const
{
    if (index <= 0 || index > Count())
        return kBaseCode;
    return lang.Languages()[static_cast<size_t>(index - 1)].code;
}

void LangManager::Apply(const std::string& code)
{
    std::shared_ptr<const TranslationMap> translations = lang.SetCurrent(code);
    if (translations) {
        // The translator keeps the map alive through the shared pointer; a text with no entry
        // comes back unchanged.
        SetTranslator([translations](std::string_view text) {
            const auto it = translations->find(std::string(text));
            return it == translations->end() ? std::string(text) : it->second;
        });
    } else {
        // No map, for English or a code the table lacks, clears the translator.
        SetTranslator({});
    }
    // Every open page shows its texts again; texts made by code are made again on the message.
    ui::Application::LanguageChanged();
    MessageBus::Default().Send(TStyleChangedMessage{});
}

LangManager& GetLangManager()
{
    static LangManager* manager = new LangManager();
    return *manager;
}

} // namespace app
