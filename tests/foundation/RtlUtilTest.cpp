/*
 * Checks text conversion: ToStdString and ToStdWString cut at the first NUL, lenient decoding
 * turns bad bytes into U+FFFD, DecodeUtf8 fails on any invalid sequence and leaves its output
 * alone, and DeviceTextToUtf8 keeps valid UTF-8 but otherwise maps each byte to one character.
 */
#include "foundation/RtlUtil.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(RtlUtil, ConversionsStopAtTheFirstNul)
{
    EXPECT_EQ(ToStdString("COM3\0tail"s), "COM3");
    EXPECT_EQ(ToStdString(""), "");
    EXPECT_EQ(ToStdWString("Gr\xC3\xBC\xC3\x9F" "e\0x"s), u"Grüße");
    EXPECT_EQ(ToStdWString("\xF0\x9F\x94\xAD"), u"\U0001F52D");
    EXPECT_EQ(ToStdWString("a\xFF" "b"), u"a\uFFFDb");
}

TEST(RtlUtil, StrictDecodingRejectsWhatIsNotUtf8)
{
    const char* bad[] = {"\xFF", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "a\x80"};
    for (const char* b : bad) {
        std::u16string out = u"keep";
        EXPECT_FALSE(DecodeUtf8(b, out)) << b;
        // Out must still read "keep" after a failure, so callers can rely on DecodeUtf8 writing
        // only on success.
        EXPECT_EQ(out, u"keep");
    }
    std::u16string out;
    EXPECT_TRUE(DecodeUtf8("\xE2\x82\xAC\xF0\x9F\x94\xAD", out));
    EXPECT_EQ(out, u"€\U0001F52D");
    EXPECT_EQ(Utf16ToUtf8(out), "\xE2\x82\xAC\xF0\x9F\x94\xAD");
    // An unpaired surrogate such as 0xD800 comes out as the UTF-8 replacement character rather
    // than failing.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(RtlUtil, DeviceTextIsUtf8WhenItCanBeAndSingleBytesOtherwise)
{
    const struct {
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"Quor-12", "Quor-12"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                  // UTF-8 stays as it is
        {"st\xE4rs-above", "st\xC3\xA4rs-above"},        // a single-byte code page's a-umlaut
        {"Caf\xC3\xA9 \xE9", "Caf\xC3\x83\xC2\xA9 \xC3\xA9"}, // not UTF-8 as a whole: every byte alone
        {"\x80\xFF", "\xC2\x80\xC3\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceTextToUtf8(c.bytes), c.shown) << c.bytes;
}
