/*
 * Parses a language source into a LangEntry of (base text, translation) pairs, and merges several
 * entries into one table. ParseLangSource splits the text on '\n' and drops a trailing '\r'. It
 * skips blank and '#' lines and runs a LineParser over every other line. The parser keeps a cursor
 * and a "file:line" prefix, and throws LangSourceError with that prefix at the first fault, so no
 * partial entry is ever returned. ReadLangSource loads a whole file and names the language after
 * the file's stem. MakeLangTable collects the base texts of all languages in first-seen order.
 */
#include "LangSource.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

class LineParser {
public:
    // line_ is only a view, so the caller's text must outlive the parser; where_ starts every Fail
    // message.
    LineParser(std::string_view line, std::string where) : line_(line), where_(std::move(where)) {}

    void SkipSpaces()
    {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t'))
            ++pos_;
    }

    bool AtEnd() const { return pos_ >= line_.size(); }
    bool At(char c) const { return pos_ < line_.size() && line_[pos_] == c; }

    void Expect(char c)
    {
        // Leading spaces and tabs are skipped first, so both "a" = "b" and "a"="b" are accepted.
        SkipSpaces();
        if (pos_ >= line_.size() || line_[pos_] != c)
            Fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    // Leaves the cursor just past the closing quote; for example, the source "say \"hi\"" yields
    // the text say "hi".
    std::string Quoted()
    {
        Expect('"');
        std::string text;
        while (true) {
            if (pos_ >= line_.size())
                Fail("a text lacks its closing quote");
            const char c = line_[pos_++];
            if (c == '"')
                return text;
            if (c == '\\') {
                if (pos_ >= line_.size() || (line_[pos_] != '"' && line_[pos_] != '\\'))
                    Fail("unknown escape (only \\\" and \\\\ exist)");
                text += line_[pos_++];
            } else {
                text += c;
            }
        }
    }

    [[noreturn]] void Fail(const std::string& message) const { throw LangSourceError(where_ + ": " + message); }

private:
    std::string_view line_;
    std::string where_;
    size_t pos_ = 0;
};

} // namespace

app::LangEntry ParseLangSource(std::string_view text, const std::string& code, const std::string& fileName)
{
    app::LangEntry entry{code, {}};
    std::set<std::string> seen;
    int number = 0;
    size_t start = 0;
    // The <= lets the last line run even without a final '\n'; the text "a\n" yields the lines "a"
    // and "", and the empty line is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counting starts at 1 and includes skipped lines, so the numbers in messages match the
        // lines in an editor.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        LineParser parser(line, fileName + ":" + std::to_string(number));
        parser.SkipSpaces();
        if (parser.AtEnd() || parser.At('#'))
            continue;
        std::string base = parser.Quoted();
        parser.Expect('=');
        std::string translation = parser.Quoted();
        parser.SkipSpaces();
        if (!parser.AtEnd())
            parser.Fail("text after the translation");
        // This check runs after the whole line has parsed, so a syntax error on the same line is
        // reported first.
        if (base.find('=') != std::string::npos)
            parser.Fail("a base text holding \"=\" cannot be translated");
        if (!seen.insert(base).second)
            parser.Fail("\"" + base + "\" is given twice");
        entry.lines.emplace_back(std::move(base), std::move(translation));
    }
    return entry;
}

app::LangEntry ReadLangSource(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw LangSourceError(path + ": cannot be opened");
    // Binary mode keeps any '\r', which the parser then strips line by line.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseLangSource(text, std::filesystem::path(path).stem().string(), path);
}

app::LangTableData MakeLangTable(std::vector<app::LangEntry> languages)
{
    app::LangTableData data;
    std::set<std::string> seen;
    for (const app::LangEntry& entry : languages) {
        for (const auto& line : entry.lines) {
            // Only the first appearance of a base text across all languages adds it, so the
            // earlier languages set the order.
            if (seen.insert(line.first).second)
                data.baseTexts.push_back(line.first);
        }
    }
    data.languages = std::move(languages);
    return data;
}
