/*
 * Checks the text formatting helpers: FormatFloat fills a digit pattern with rounding and copies
 * other characters as they are, FloatToStr prints the shortest general form, and Format applies
 * indexed, width and precision specifiers. All fractions use the separator set by
 * SetDecimalSeparator. A malformed format makes TryFormat return nothing and Format return the
 * format text, and FormatTranslated falls back to the base format.
 */
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

// Fixes the separator for one test and restores the regional one afterwards.
class TextFormatTest : public ::testing::Test {
protected:
    // Pinning "." keeps the expected strings independent of the machine's region; TearDown's empty
    // string restores the regional separator.
    void SetUp() override { SetDecimalSeparator("."); }
    void TearDown() override
    {
        SetDecimalSeparator("");
        SetTranslator(nullptr);
    }
};

TEST_F(TextFormatTest, PatternsPadRoundAndKeepLiterals)
{
    struct Case {
        const char* pattern;
        double value;
        const char* text;
    };
    // Halves round up (2.5 gives 3, 0.125 to two places gives 0.13), integer digits grow past the
    // pattern (123 with "00"), -0.4 gives "0" with no sign, and characters after the digits are
    // copied, even a second dot.
    const Case cases[] = {
        {"0", 0.0, "0"},       {"0", 360.0, "360"},     {"0", 2.5, "3"},        {"0", 0.49999, "0"},
        {"00", 7.0, "07"},     {"00", 59.0, "59"},      {"00", 123.0, "123"},   {"0.0", 12.3, "12.3"},
        {"0.0", 30.0, "30.0"}, {"00.0", 7.5, "07.5"},   {"00.0", 59.9, "59.9"}, {"00.0", 0.1 * 599, "59.9"},
        {"00:", 7.0, "07:"},   {"00:", 12.0, "12:"},    {"0.00V", 12.346, "12.35V"}, {"0.00", 0.125, "0.13"},
        {"0.0", 9.96, "10.0"}, {"0", -5.0, "-5"},       {"0", -0.4, "0"},       {"x0", 1.0, "x1"},
        {"", 5.0, ""},         {"abc", 5.0, "abc"},     {"0 V.", 5.0, "5 V."},   {"0.0.", 5.0, "5.0."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value), c.text) << c.pattern << " " << c.value;
}

TEST_F(TextFormatTest, FractionsUseTheConfiguredSeparator)
{
    SetDecimalSeparator(",");
    EXPECT_EQ(DecimalSeparator(), ",");
    EXPECT_EQ(FormatFloat("00.0", 7.5), "07,5");
    EXPECT_EQ(FormatFloat("00", 7.0), "07");
    EXPECT_EQ(FloatToStr(0.5), "0,5");
    EXPECT_EQ(Format("%.1f", {3.25}), "3,3");
    SetDecimalSeparator("\xD9\xAB"); // Arabic decimal separator, two bytes in UTF-8
    EXPECT_EQ(FormatFloat("0.0", 1.5), "1\xD9\xAB" "5");
}

TEST_F(TextFormatTest, FloatToStrIsShortestGeneralFormWithFifteenDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Fifteen significant digits hide binary error (0.1 + 0.2 prints 0.3); exponent form starts at
    // sixteen integer digits or below 0.0001.
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {2.0, "2"},
        {0.5, "0.5"},
        {-1.25, "-1.25"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1.5E-7"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {std::nan(""), "NAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.text) << c.value;
}

TEST_F(TextFormatTest, FormatAppliesIndexesWidthsAndPrecisions)
{
    // An index like %1: picks an argument directly, and a later plain %s continues after it, so
    // "%1:s %s %0:s" gives "b c a".
    EXPECT_EQ(Format("%0:sx %1:s", {"4", "Sidereal"}), "4x Sidereal");
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    EXPECT_EQ(Format("%1:s %s %0:s", {"a", "b", "c"}), "b c a");
    EXPECT_EQ(Format("%s%s %s%s %s%s", {"1", " hour", "02", " min", "05.5", " sec"}), "1 hour 02 min 05.5 sec");
    EXPECT_EQ(Format("%d%s", {5, "m"}), "5m");
    EXPECT_EQ(Format("%d seconds ago", {-15}), "-15 seconds ago");
    EXPECT_EQ(Format("%.0f%s", {59.5, "s"}), "60s");
    EXPECT_EQ(Format("%.1f%s", {3.2, " sec"}), "3.2 sec");
    EXPECT_EQ(Format("%f", {1.0}), "1.00");
    EXPECT_EQ(Format("[%5d|%-5d|%.3d]", {42, 42, 7}), "[   42|42   |007]");
    // Widths and precisions count characters, not bytes: the leading two-byte sequence counts as
    // one, so %.2s keeps it plus one letter.
    EXPECT_EQ(Format("[%4s|%-4s|%.2s]", {"ab", "ab", "\xC2\xB0" "abc"}), "[  ab|ab  |\xC2\xB0" "a]");
    EXPECT_EQ(Format("100%% %S", {"sure"}), "100% sure");
}

TEST_F(TextFormatTest, MalformedFormatsFallBackInsteadOfFailing)
{
    const char* malformed[] = {
        "%",          // cut off
        "%2:s",       // index beyond the arguments
        "%s %s %s",   // one argument too few
        "%d",         // a text where an integer is asked
        "%1:f",       // an integer where a float is asked
        "%q",         // unknown type
        "%*d",        // width from an argument is not offered
        "%99999s",    // absurd width
        "%.99999f",   // absurd precision
    };
    for (const char* format : malformed) {
        const FormatArg args[] = {FormatArg("x"), FormatArg(1)};
        EXPECT_FALSE(TryFormat(format, args).has_value()) << format;
        // Both arguments stay the same each time, so only the format decides the failure; "%d",
        // for example, fails because argument 0 is text.
        EXPECT_EQ(Format(format, {"x", 1}), format);
    }
}

TEST_F(TextFormatTest, TranslatedFormatFallsBackToTheBaseFormat)
{
    std::map<std::string, std::string, std::less<>> table = {
        {"%0:sx %1:s", "%1:s x%0:s"},
        {"%d seconds ago", "vor %s Sekunden"}, // a broken translation
    };
    SetTranslator([&table](std::string_view text) {
        auto found = table.find(text);
        return found == table.end() ? std::string(text) : found->second;
    });
    EXPECT_EQ(Translate("%0:sx %1:s"), "%1:s x%0:s");
    EXPECT_EQ(Translate("untranslated"), "untranslated");
    EXPECT_EQ(FormatTranslated("%0:sx %1:s", {"2", "Solar"}), "Solar x2");
    // The translation asks for %s where an integer is passed, so it fails and the base format is
    // used; with too few arguments even the base fails and the format text comes back unchanged.
    EXPECT_EQ(FormatTranslated("%d seconds ago", {15}), "15 seconds ago");
    EXPECT_EQ(FormatTranslated("%d of %d", {1}), "%d of %d");

    SetTranslator(nullptr);
    EXPECT_EQ(Translate("%0:sx %1:s"), "%0:sx %1:s");
}

} // namespace
