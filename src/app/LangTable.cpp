/*
 * Reads and writes the binary language stream and holds the loaded table. The stream is a base
 * text whose lines are the texts to translate, a 32-bit language count, then per language a code
 * text and a text of "base=translation" lines. Every integer is 32-bit little-endian and every
 * text is a unit count followed by little-endian UTF-16 units. Writing converts UTF-8 to UTF-16
 * and ends lines with CR LF; reading checks each length against the bytes left before using it
 * and, on any mismatch, returns no data with an error text. LangTable loads a file through
 * ReadLangStream and makes per-language translation maps.
 */
#include "LangTable.h"

#include "foundation/DLog.h"
#include "foundation/Exception.h"
#include "foundation/RtlUtil.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace app {

namespace {

constexpr std::string_view kLineBreak = "\r\n";

// ---- writing ----

void PutInt32(std::string& out, uint32_t value)
{
    // Least significant byte first: e.g. 260 gives the bytes 4, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, std::string_view text)
{
    const std::u16string units = Utf8ToUtf16(text);
    // The count is in UTF-16 units, not bytes: "Hi" writes 2, 0, 0, 0 and then 'H', 0, 'i', 0.
    PutInt32(out, static_cast<uint32_t>(units.size()));
    for (const char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
}

void RequireOneLine(std::string_view text)
{
    // A break inside a text would split it into two lines when read back.
    if (text.find_first_of("\r\n") != std::string_view::npos)
        throw Exception("A language text holds a line break: \"" + std::string(text) + "\"");
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        RequireOneLine(line);
        text += line;
        // Every line, the last included, ends with CR LF; SplitLines drops the final break, so
        // reading gives the same lines back.
        text += kLineBreak;
    }
    return text;
}

// ---- reading ----

// A cursor over the stream that refuses to step past its end.
class StreamReader {
public:
    explicit StreamReader(std::string_view bytes) : bytes_(bytes) {}

    size_t Remaining() const { return bytes_.size() - pos_; }

    bool Int32(int32_t& value)
    {
        if (Remaining() < 4)
            return false;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        // The bytes are put together unsigned and then reinterpreted, so 0xFFFFFFFF reads as -1,
        // which Text and the language count refuse.
        value = static_cast<int32_t>(v);
        return true;
    }

    // A text of count UTF-16 units; refused when the count is negative, when the data does not
    // hold that many units, or when a surrogate is unpaired.
    bool Text(std::string& text, std::string& error)
    {
        int32_t count = 0;
        if (!Int32(count)) {
            error = "a text length is cut off";
            return false;
        }
        // Checks that the units fit before any is read or reserved; e.g. 6 bytes left allow at
        // most 3 units.
        if (count < 0 || static_cast<size_t>(count) > Remaining() / 2) {
            error = "a text length runs past the end of the data";
            return false;
        }
        std::u16string units;
        units.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            const auto lo = static_cast<unsigned char>(bytes_[pos_]);
            const auto hi = static_cast<unsigned char>(bytes_[pos_ + 1]);
            units.push_back(static_cast<char16_t>(lo | (hi << 8)));
            pos_ += 2;
        }
        if (!WellFormed(units)) {
            error = "a text holds an unpaired surrogate";
            return false;
        }
        text = Utf16ToUtf8(units);
        return true;
    }

private:
    static bool WellFormed(const std::u16string& units)
    {
        for (size_t i = 0; i < units.size(); ++i) {
            const char16_t u = units[i];
            // A high surrogate must be followed at once by a low one, and the pair is stepped
            // over; a low surrogate on its own is refused.
            if (u >= 0xD800 && u <= 0xDBFF) {
                if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                    return false;
                ++i;
            } else if (u >= 0xDC00 && u <= 0xDFFF) {
                return false;
            }
        }
        return true;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
};

// Lines end with CR LF, LF or CR; a break at the end starts no further line.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // CR LF counts as one break; CR CR or LF CR count as two, giving an empty line between.
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

// Smallest stream of one language: two empty texts.
constexpr size_t kSmallestLanguage = 8;

} // namespace

std::string WriteLangStream(const LangTableData& data)
{
    std::string out;
    PutText(out, JoinLines(data.baseTexts));
    PutInt32(out, static_cast<uint32_t>(data.languages.size()));
    for (const LangEntry& entry : data.languages) {
        RequireOneLine(entry.code);
        PutText(out, entry.code);
        std::vector<std::string> lines;
        lines.reserve(entry.lines.size());
        for (const auto& [base, translation] : entry.lines) {
            // Reading splits at the first '=', so a base holding one would not come back as
            // written; a translation may hold '='.
            if (base.find('=') != std::string::npos)
                throw Exception("A base text to translate holds \"=\": \"" + base + "\"");
            lines.push_back(base + "=" + translation);
        }
        PutText(out, JoinLines(lines));
    }
    return out;
}

std::optional<LangTableData> ReadLangStream(std::string_view bytes, std::string& error)
{
    // Every part of the stream is a whole number of 16-bit units.
    if (bytes.size() % 2 != 0) {
        error = "the data has an odd number of bytes";
        return std::nullopt;
    }
    StreamReader reader(bytes);
    LangTableData data;
    std::string text;
    if (!reader.Text(text, error))
        return std::nullopt;
    data.baseTexts = SplitLines(text);

    int32_t count = 0;
    if (!reader.Int32(count)) {
        error = "the language count is cut off";
        return std::nullopt;
    }
    // Each language takes at least 8 bytes, so a count above Remaining / 8 cannot be met; e.g. 20
    // bytes left allow at most 2 languages.
    if (count < 0 || static_cast<size_t>(count) > reader.Remaining() / kSmallestLanguage) {
        error = "the language count does not fit the data";
        return std::nullopt;
    }
    data.languages.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        LangEntry entry;
        if (!reader.Text(entry.code, error) || !reader.Text(text, error))
            return std::nullopt;
        for (std::string& line : SplitLines(text)) {
            const size_t eq = line.find('=');
            // A line without '=' keeps its base with an empty translation; "a=b=c" gives base "a"
            // and translation "b=c".
            if (eq == std::string::npos)
                entry.lines.emplace_back(std::move(line), std::string());
            else
                entry.lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
        data.languages.push_back(std::move(entry));
    }
    // Trailing bytes refuse the whole stream, not only the excess.
    if (reader.Remaining() != 0) {
        error = "bytes follow the last language";
        return std::nullopt;
    }
    return data;
}

TranslationMap MakeTranslationMap(const LangEntry& entry)
{
    TranslationMap map;
    for (const auto& [base, translation] : entry.lines) {
        // Empty translations are left out, so the translator returns those texts unchanged; of
        // duplicate bases, emplace keeps the first.
        if (!translation.empty())
            map.emplace(base, translation);
    }
    return map;
}

void LangTable::LoadFromFile(const std::string& path)
{
    // Reset first: a missing, unreadable or refused file leaves an empty table, in which only
    // English remains.
    data_ = {};
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        DLog::Instance().Warning("Language file \"" + path + "\" cannot be read; the program speaks English");
        return;
    }
    std::string error;
    if (auto read = ReadLangStream(bytes, error))
        data_ = std::move(*read);
    else
        DLog::Instance().Warning("Language file \"" + path + "\" is refused (" + error + "); the program speaks English");
}

void LangTable::Remove(std::string_view code)
{
    for (auto it = data_.languages.begin(); it != data_.languages.end(); ++it) {
        if (it->code == code) {
            data_.languages.erase(it);
            return;
        }
    }
}

std::shared_ptr<const TranslationMap> LangTable::SetCurrent(const std::string& code)
{
    // current_ is set even for a code the table lacks; the null result then means no translation.
    current_ = code;
    // The base code has no map; its texts stay as written.
    if (code == "en")
        return nullptr;
    for (const LangEntry& entry : data_.languages) {
        if (entry.code == code)
            return std::make_shared<const TranslationMap>(MakeTranslationMap(entry));
    }
    return nullptr;
}

} // namespace app
