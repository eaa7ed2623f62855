#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace app {

// One language of the table: its code and its translation lines, each pairing a base-language
// text (English) with its translation, in file order.
struct LangEntry {
    std::string code;
    std::vector<std::pair<std::string, std::string>> lines;
};

// The contents of the language file "lang.lng": the base-language texts and the languages.
struct LangTableData {
    std::vector<std::string> baseTexts;
    std::vector<LangEntry> languages;
};

// The stream form of the language file. Every text is a 32-bit little-endian count of UTF-16
// units followed by the units (little-endian): first the base texts as one text of lines,
// then a 32-bit language count, then per language its code and its lines "base=translation"
// as one text. Lines end with CR LF. A base text therefore holds neither a line break nor
// (in a translation line) an "=": WriteLangStream refuses such texts with Exception.
std::string WriteLangStream(const LangTableData& data);

// Reads the stream form as a whole or not at all: a length or count past the end of the
// data, an odd number of bytes, a negative or impossible count, an unpaired surrogate or
// bytes left over give nothing, with the reason in error. Nothing is allocated before the
// data is known to hold it.
std::optional<LangTableData> ReadLangStream(std::string_view bytes, std::string& error);

// The translations of one language, by base text; the first line of a base text wins and an
// empty translation counts as none.
using TranslationMap = std::unordered_map<std::string, std::string>;

// The language table: the languages read from the language file and the current language.
// "en" (the base) is current until another code is applied.
class LangTable {
public:
    // Loads the table from the file: a missing file leaves it empty without a word; a file
    // that cannot be read or is malformed leaves it empty and is logged.
    void LoadFromFile(const std::string& path);

    const std::vector<LangEntry>& Languages() const { return data_.languages; }
    // Removes the first language whose code equals code exactly; nothing when there is none.
    void Remove(std::string_view code);

    const std::string& Current() const { return current_; }
    // Makes code current: "en" drops the active translations, a code of the table makes its
    // translations active. Returns the active translations (null for the base language).
    std::shared_ptr<const TranslationMap> SetCurrent(const std::string& code);

private:
    LangTableData data_;
    std::string current_ = "en";
};

// The translations of an entry as a lookup map.
TranslationMap MakeTranslationMap(const LangEntry& entry);

} // namespace app
