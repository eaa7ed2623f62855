/*
 * Tests the language stream format and LangTable. As built by the helpers here, a stream is a
 * base-text block, an int32 language count, and then for each language a code block and a lines
 * block. Every block is a little-endian int32 count of UTF-16LE code units followed by those
 * units, and lines are "key=value" ending in CRLF. ReadLangStream returns nothing and fills the
 * error for any malformed stream, while WriteLangStream throws for texts the format cannot hold.
 * LangTable loads a file into its languages and tracks a current code, "en" until set.
 */
#include "app/LangTable.h"

#include "foundation/Exception.h"
#include "foundation/TestTempDir.h"

#include <gtest/gtest.h>

#include <cstdint>

using app::LangEntry;
using app::LangTable;
using app::LangTableData;
using app::ReadLangStream;
using app::WriteLangStream;

namespace {

LangTableData SampleTable()
{
    LangTableData data;
    data.baseTexts = {"Off", "Run a new %s?", "<language name - native>"};
    data.languages = {
        {"de", {{"<language name - native>", "Deutsch"}, {"Off", "Aus"}, {"Run a new %s?", "Neues Programm „%s“ starten?"}}},
        {"ja", {{"<language name - native>", "日本語"}, {"Off", "オフ"}}},
        {"xx", {}},
    };
    return data;
}

// Writes the four bytes of the value low byte first; for example, 1 gives 01 00 00 00 and -1 gives
// FF FF FF FF.
std::string Int32(int32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
    return out;
}

// Each UTF-16 code unit is written low byte first.
std::string Units(std::u16string_view text)
{
    std::string out;
    for (const char16_t u : text) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

// The prefix counts code units, not bytes: u"de" gives a length of 2 followed by four bytes.
std::string Text(std::u16string_view text)
{
    return Int32(static_cast<int32_t>(text.size())) + Units(text);
}

} // namespace

TEST(LangStream, RoundTripKeepsTextsOrderAndNonAscii)
{
    const LangTableData data = SampleTable();
    const std::string bytes = WriteLangStream(data);
    std::string error;
    const auto read = ReadLangStream(bytes, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->baseTexts, data.baseTexts);
    ASSERT_EQ(read->languages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read->languages[i].code, data.languages[i].code);
        EXPECT_EQ(read->languages[i].lines, data.languages[i].lines);
    }
}

TEST(LangStream, LayoutIsLengthPrefixedUtf16WithCrLfLines)
{
    LangTableData data;
    data.baseTexts = {"Off"};
    data.languages = {{"de", {{"Off", "Aus"}}}};
    // Every line ends in CRLF, the last one included, as "Off\r\n" and "Off=Aus\r\n" show.
    const std::string expected = Text(u"Off\r\n") + Int32(1) + Text(u"de") + Text(u"Off=Aus\r\n");
    EXPECT_EQ(WriteLangStream(data), expected);
}

TEST(LangStream, ReaderTakesAnyLineEndAndSplitsAtTheFirstEquals)
{
    // "a=b=c" splits at its first '=', a line without '=' gets an empty value, and "x=" does too.
    // Either \n or \r ends a line, and an empty base block gives no base texts.
    const std::string bytes = Text(u"") + Int32(1) + Text(u"de") + Text(u"a=b=c\nno equals\rx=");
    std::string error;
    const auto read = ReadLangStream(bytes, error);
    ASSERT_TRUE(read) << error;
    using Lines = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(read->languages[0].lines, (Lines{{"a", "b=c"}, {"no equals", ""}, {"x", ""}}));
    EXPECT_TRUE(read->baseTexts.empty());
}

TEST(LangStream, BrokenStreamsAreRefusedWhole)
{
    const std::string good = WriteLangStream(SampleTable());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases cover lengths and counts that are negative, huge or past the end, a trailing odd
    // byte, bytes left after the last language, and lone surrogates.
    const Case cases[] = {
        {"empty", ""},
        {"length cut off", std::string("\x03\x00", 2)},
        {"base length past the end", Int32(100) + Units(u"ab")},
        {"negative base length", Int32(-1) + Int32(0)},
        {"huge base length", Int32(0x7FFFFFFF) + Int32(0)},
        {"odd byte count", good + std::string(1, '\0')},
        {"count cut off", Text(u"a") + std::string("\x01\x00", 2)},
        {"negative count", Text(u"a") + Int32(-5)},
        {"absurd count", Text(u"a") + Int32(0x40000000)},
        {"count beyond the languages present", Text(u"a") + Int32(2) + Text(u"de") + Text(u"")},
        {"code length past the end", Text(u"") + Int32(1) + Int32(50) + Units(u"de")},
        {"lines length past the end", Text(u"") + Int32(1) + Text(u"de") + Int32(9) + Units(u"a=b")},
        {"truncated", good.substr(0, good.size() - 2)},
        {"bytes after the last language", good + Int32(0)},
        {"unpaired high surrogate", Text(u"") + Int32(1) + Text(u"de") + Text(u"a=\xD800")},
        {"unpaired low surrogate", Text(u"\xDC00") + Int32(0)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ReadLangStream(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(LangStream, WriterRefusesTextsTheFormCannotCarry)
{
    LangTableData lineBreak;
    lineBreak.baseTexts = {"two\nlines"};
    // A line break in any text, or an '=' in a key, would change how the reader splits lines, so
    // the writer throws instead.
    EXPECT_THROW(WriteLangStream(lineBreak), Exception);

    LangTableData equals;
    equals.languages = {{"de", {{"a=b", "c"}}}};
    EXPECT_THROW(WriteLangStream(equals), Exception);

    LangTableData breakInTranslation;
    breakInTranslation.languages = {{"de", {{"a", "c\r\nd"}}}};
    EXPECT_THROW(WriteLangStream(breakInTranslation), Exception);
}

TEST(LangTableFile, MissingOrBrokenFileLeavesAnEmptyTable)
{
    TestTempDir dir;
    LangTable table;
    table.LoadFromFile(dir.File("lang.lng"));
    EXPECT_TRUE(table.Languages().empty());

    WriteFileBytes(dir.File("good.lng"), WriteLangStream(SampleTable()));
    table.LoadFromFile(dir.File("good.lng"));
    EXPECT_EQ(table.Languages().size(), 3u);

    const std::string good = WriteLangStream(SampleTable());
    // Half of a good file is refused whole, and the table ends up empty instead of keeping the
    // three languages loaded before.
    WriteFileBytes(dir.File("cut.lng"), good.substr(0, good.size() / 2));
    table.LoadFromFile(dir.File("cut.lng"));
    EXPECT_TRUE(table.Languages().empty());
}

TEST(LangTableFile, CurrentCodeSelectsTheTranslations)
{
    TestTempDir dir;
    WriteFileBytes(dir.File("lang.lng"), WriteLangStream(SampleTable()));
    LangTable table;
    table.LoadFromFile(dir.File("lang.lng"));
    EXPECT_EQ(table.Current(), "en");

    const auto de = table.SetCurrent("de");
    ASSERT_TRUE(de);
    EXPECT_EQ(de->at("Off"), "Aus");
    EXPECT_EQ(table.Current(), "de");
    // SetCurrent("en") returns no translations, yet it still makes "en" current.
    EXPECT_FALSE(table.SetCurrent("en"));
    EXPECT_EQ(table.Current(), "en");

    // A second Remove of the same code changes nothing, and "xx" moves up to index 1.
    table.Remove("ja");
    table.Remove("ja");
    ASSERT_EQ(table.Languages().size(), 2u);
    EXPECT_EQ(table.Languages()[1].code, "xx");
}
