/*
 * Tests the formatting of angles, clock times, coordinates, tracking rates, durations and hex
 * text, and the IPv4 check. SplitAngle rounds only the last field that a mode keeps and carries
 * upward. FormatAngleParts turns that split into zero-padded texts. The named formatters build on
 * those parts and differ in wrapping, sign marks and unit letters. The fixture fixes the global
 * decimal separator to "." and resets both the separator and the translator afterwards, because
 * several cases change them.
 */
#include "astro/AstroFormat.h"
#include "astro/AstroTime.h"
#include "astro/SkyHelpers.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Angles of the cases are written in degrees or hours, minutes and seconds.
double Deg(double d, double m = 0, double s = 0)
{
    // Uses the factor kPi / 180 per degree, so Deg(180) equals kPi and Deg(12.5) is 12.5 × kPi /
    // 180.
    return (d + m / 60 + s / 3600) * kPi / 180;
}

double Hrs(double h, double m = 0, double s = 0)
{
    // Twelve hours equal kPi, so Hrs(24) and Deg(360) are the same angle.
    return (h + m / 60 + s / 3600) * kPi / 12;
}

class AstroFormatTest : public ::testing::Test {
protected:
    // The expected texts use "."; the separator is global, so it is set before every test.
    void SetUp() override { SetDecimalSeparator("."); }
    void TearDown() override
    {
        // The separator and the translator are both global, so both are reset for the tests that
        // follow.
        SetDecimalSeparator("");
        SetTranslator(nullptr);
    }
};

// Modes 0 and 7 lie outside the range and give all zeros. Modes 1 and 2 keep seconds, mode 4 keeps
// minutes and mode 6 keeps only units. Example: Deg(10, 59, 59.7) in mode 2 rounds the seconds to
// 60, which carries into 11°00′00″. With 59.4 the seconds round down to 59.
TEST_F(AstroFormatTest, SplitRoundsOnlyTheLastFieldAndCarries)
{
    struct Case {
        double angle;
        bool degrees;
        int mode;
        int sign;
        double units, minutes, seconds;
    };
    // A sign of −1 remains even when every field rounds to 0, as with −Deg(0.0000001). Angles are
    // not wrapped: 720 stays 720.
    const Case cases[] = {
        {0, true, 1, 0, 0, 0, 0},
        {Deg(12.5), true, 2, 1, 12, 30, 0},
        {-Deg(12.5), true, 2, -1, 12, 30, 0},
        {-Deg(0.0000001), true, 1, -1, 0, 0, 0},
        {Deg(10, 59, 59.7), true, 2, 1, 11, 0, 0},   // carry through both fields
        {Deg(10, 59, 59.4), true, 2, 1, 10, 59, 59},
        {Deg(10, 59, 57), true, 4, 1, 11, 0, 0},
        {Deg(359, 59, 56.4), true, 4, 1, 360, 0, 0}, // no wrap at a full turn
        {Deg(359, 59, 56.4), true, 6, 1, 360, 0, 0},
        {Deg(720), true, 6, 1, 720, 0, 0},
        {kPi, false, 2, 1, 12, 0, 0},
        {Hrs(23, 59, 59.96), false, 1, 1, 24, 0, 0},
        {Deg(12.5), true, 0, 1, 0, 0, 0},
        {-Deg(12.5), true, 7, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const AngleSplit split = SplitAngle(c.angle, c.degrees, c.mode);
        EXPECT_EQ(split.sign, c.sign) << c.angle << " mode " << c.mode;
        EXPECT_DOUBLE_EQ(split.units, c.units) << c.angle << " mode " << c.mode;
        EXPECT_DOUBLE_EQ(split.minutes, c.minutes) << c.angle << " mode " << c.mode;
        EXPECT_DOUBLE_EQ(split.seconds, c.seconds) << c.angle << " mode " << c.mode;
    }
}

// Per mode: 1 gives seconds with one decimal, 2 whole seconds, 3 minutes with one decimal, 4 whole
// minutes, 5 units with one decimal and 6 whole units. Minutes and seconds are padded to two
// digits. Example: 10°20′59.94″ in mode 1 gives "59.9", while 10°20′59.96″ rounds to 60.0 and
// carries into "21" and "00.0".
TEST_F(AstroFormatTest, PartsTextsFollowTheModePatterns)
{
    struct Case {
        double angle;
        bool degrees;
        int mode;
        const char* units;
        const char* minutes;
        const char* seconds;
    };
    const Case cases[] = {
        {0, true, 1, "0", "00", "00.0"},
        {Deg(12.5), true, 2, "12", "30", "00"},
        {-Deg(0.0000001), true, 1, "0", "00", "00.0"},
        {Deg(10, 21) - Deg(0, 0, 0.04), true, 1, "10", "21", "00.0"},
        {Deg(10, 21) - Deg(0, 0, 0.06), true, 1, "10", "20", "59.9"},
        {Deg(10, 59, 57), true, 3, "10", "59.9", ""},
        {Deg(10, 59, 57), true, 4, "11", "00", ""},
        {Deg(359, 59, 56.4), true, 1, "359", "59", "56.4"},
        {Deg(359, 59, 56.4), true, 2, "359", "59", "56"},
        {Deg(359, 59, 56.4), true, 3, "359", "59.9", ""},
        {Deg(359, 59, 56.4), true, 4, "360", "00", ""},
        {Deg(359, 59, 56.4), true, 6, "360", "", ""},
        {Deg(12, 18), true, 5, "12.3", "", ""},
        {Deg(29, 57.6), true, 5, "30.0", "", ""},
        {Deg(29, 56.4), true, 5, "29.9", "", ""},
        {Hrs(5, 7, 30), false, 3, "5", "07.5", ""},
        {Hrs(5, 7, 30), false, 5, "5.1", "", ""},
        {Hrs(23, 59, 59.96), false, 1, "24", "00", "00.0"},
        {Deg(12.5), true, 0, "", "", ""},
        {Deg(12.5), true, 7, "", "", ""},
    };
    for (const Case& c : cases) {
        const AngleParts parts = FormatAngleParts(c.angle, c.degrees, c.mode);
        EXPECT_EQ(parts.units, c.units) << c.angle << " mode " << c.mode;
        EXPECT_EQ(parts.minutes, c.minutes) << c.angle << " mode " << c.mode;
        EXPECT_EQ(parts.seconds, c.seconds) << c.angle << " mode " << c.mode;
    }
    // The separator also reaches the parts: 7.5 minutes becomes "07,5".
    SetDecimalSeparator(",");
    EXPECT_EQ(FormatAngleParts(Hrs(5, 7, 30), false, 3).minutes, "07,5");
}

// Unsigned formatters wrap into one turn: −12.5° gives 347°30′ and 400° gives 40°00′. Rounding can
// still reach 360, as with 359°59′40″. Signed formatters put a space before zero, "+" before
// positives and "-" before negatives, even when the value rounds to zero, and they do not wrap
// 400°. Hours wrap the same way: −1h gives 23h and 25h gives 1h.
TEST_F(AstroFormatTest, AngleTexts)
{
    using Formatter = std::string (*)(double);
    struct Case {
        Formatter format;
        double angle;
        const char* text;
    };
    const Case cases[] = {
        {FormatAngleDegMin, 0, "0°00′"},
        {FormatAngleDegMin, Deg(12.5), "12°30′"},
        {FormatAngleDegMin, -Deg(12.5), "347°30′"},
        {FormatAngleDegMin, Deg(400), "40°00′"},
        {FormatAngleDegMin, Deg(359, 59, 20), "359°59′"},
        {FormatAngleDegMin, Deg(359, 59, 40), "360°00′"},
        {FormatSignedDegMin, 0, " 0°00′"},
        {FormatSignedDegMin, -Deg(12.5), "-12°30′"},
        {FormatSignedDegMin, -Deg(0.0000001), "-0°00′"},
        {FormatSignedDeg, -Deg(0.4), "-0°"},
        {FormatSignedDeg, -Deg(0.6), "-1°"},
        {FormatSignedDeg, 0, " 0°"},
        {FormatSignedDeg, Deg(45.3), "+45°"},
        {FormatSignedDegMinSec, 0, " 0°00′00″"},
        {FormatSignedDegMinSec, Deg(45, 15, 30), "+45°15′30″"},
        {FormatSignedDegMinSec, -Deg(45, 15, 30), "-45°15′30″"},
        {FormatSignedDegMinSec, Deg(400), "+400°00′00″"},
        {FormatSignedDegMinTenths, Deg(89, 59, 58), "+90°00.0′"},
        {FormatSignedDegMinTenths, Deg(45, 15, 30), "+45°15.5′"},
        {FormatAngleDeg, Deg(359, 36), "360°"},
        {FormatAngleDeg, Deg(359, 24), "359°"},
        {FormatAngleDeg, -Deg(30), "330°"},
        {FormatAngleDegMinSec, -Deg(30), "330°00′00″"},
        {FormatAngleDegMinSec, Deg(359, 59, 59.6), "360°00′00″"},
        {FormatAngleDegMinSec, Deg(12, 3, 4), "12°03′04″"},
        {FormatHoursMinutes, -Hrs(1), "23h00.0m"},
        {FormatHoursMinutes, Hrs(23, 59, 58), "24h00.0m"},
        {FormatHoursMinutes, Hrs(5, 7, 30), "5h07.5m"},
        {FormatHoursMinutesSeconds, Hrs(25), "1h00m00s"},
        {FormatHoursMinutesSeconds, Hrs(23, 59, 59.96), "24h00m00s"},
        {FormatHoursMinutesSeconds, Hrs(5, 7, 30), "5h07m30s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format(c.angle), c.text) << c.angle;
}

TEST_F(AstroFormatTest, TextsWithFractionsUseTheSeparator)
{
    // Each formatter with a fractional field must follow the separator. FormatLongitude has no
    // fraction, so its text is the same either way.
    for (const char* separator : {".", ","}) {
        SetDecimalSeparator(separator);
        const std::string s(separator);
        EXPECT_EQ(FormatHoursMinutes(Hrs(5, 7, 30)), "5h07" + s + "5m");
        EXPECT_EQ(FormatSignedDegMinTenths(-Deg(45, 15, 30)), "-45°15" + s + "5′");
        // 0.5 in the kPi unit is about 28.648°, which is 28°38.9′ and rounds to 28°39′. A negative
        // longitude is shown as east.
        EXPECT_EQ(FormatLongitude(-0.5), "28°39′E");
        EXPECT_EQ(FormatDuration(65, false), "1 min 05" + s + "0 sec");
        EXPECT_EQ(FormatDuration(3.2, false), "3" + s + "2 sec");
        EXPECT_EQ(FormatTrackingRate({0, 0.5}), "0" + s + "5x Sidereal");
    }
}

// Eight sectors of 45°, each centred on its point. 22.5° already counts as NE, 337.5° as N and
// 337.4° as NW. Angles wrap first: −30° counts as 330° and 400° as 40°.
TEST_F(AstroFormatTest, CompassPoints)
{
    const std::pair<double, const char*> cases[] = {
        {0, "N"},
        {Deg(22.5), "NE"},
        {Deg(45), "NE"},
        {Deg(90), "E"},
        {Deg(124), "SE"},
        {Deg(180), "S"},
        {Deg(225), "SW"},
        {Deg(270), "W"},
        {-Deg(30), "NW"},
        {Deg(360 - 22.5), "N"},
        {Deg(360 - 0.0000001), "N"},
        {Deg(360 - 22.6), "NW"},
        {Deg(400), "NE"},
    };
    for (const auto& [angle, text] : cases)
        EXPECT_EQ(FormatCompassPoint(angle), text) << angle;

    // The point's name goes through the translator.
    SetTranslator([](std::string_view text) { return text == "NE" ? std::string("NO") : std::string(text); });
    EXPECT_EQ(FormatCompassPoint(Deg(45)), "NO");
}

// A 12-hour clock rounded to the minute, with hours wrapped into a day. For example −1.5 gives
// 22.5, which is 10:30PM. Hour 0 reads 12 with a leading-zero format, and noSuffix drops AM/PM.
TEST_F(AstroFormatTest, ClockTimes)
{
    const struct {
        bool noSuffix;
        double hours;
        const char* text;
    } cases[] = {
        {false, 0.0, "12:00AM"},
        {false, 12.0, "12:00PM"},
        {false, 11.5, "11:30AM"},
        {false, 13.25, "01:15PM"},
        {false, -1.5, "10:30PM"},
        {false, 25.0, "01:00AM"},
        {true, 0.0, "12:00"},
        {false, 10 + 59.0 / 60 + 57.0 / 3600, "11:00AM"},
        {false, 11 + 59.0 / 60 + 57.0 / 3600, "12:00PM"},
        // Within half a minute of midnight the minutes round up to hour 24: still midnight.
        {false, 23 + 59.0 / 60 + 45.0 / 3600, "12:00AM"},
        {false, 24 - 1e-9, "12:00AM"},
        {false, 23 + 59.0 / 60 + 25.0 / 3600, "11:59PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatClockTime(c.noSuffix, c.hours), c.text) << c.hours;

    // One full turn is twelve hours on this dial: kPi gives 06:00, −kPi/2 gives 09:00, and just
    // under one or two turns rounds to 12:00.
    EXPECT_EQ(FormatPolarClock(0), "12:00");
    EXPECT_EQ(FormatPolarClock(kPi), "06:00");
    EXPECT_EQ(FormatPolarClock(-kPi / 2), "09:00");
    EXPECT_EQ(FormatPolarClock(kTwoPi - 1e-6), "12:00");
    EXPECT_EQ(FormatPolarClock(2 * kTwoPi - 1e-6), "12:00");
}

TEST_F(AstroFormatTest, LongitudeAndLatitude)
{
    // Zero takes no letter. Negative longitudes read E, positive W and negative latitudes S. −0.1
    // is about 5.730°, which is 5°43.8′ and rounds to 5°44′S. −1″ rounds to 0°00′ but keeps its S.
    EXPECT_EQ(FormatLongitude(0), "0°00′");
    EXPECT_EQ(FormatLongitude(-0.5), "28°39′E");
    EXPECT_EQ(FormatLongitude(kPi), "180°00′W");
    EXPECT_EQ(FormatLongitude(Deg(10, 59, 50)), "11°00′W");
    EXPECT_EQ(FormatLatitude(kPi / 2), "90°00′N");
    EXPECT_EQ(FormatLatitude(-0.1), "5°44′S");
    EXPECT_EQ(FormatLatitude(-Deg(0, 0, 1)), "0°00′S");

    // Only the hemisphere letter is translated.
    SetTranslator([](std::string_view text) { return text == "E" ? std::string("O") : std::string(text); });
    EXPECT_EQ(FormatLongitude(-0.5), "28°39′O");
}

// Per these cases, a factor of 0 means no tracking. Kind 0 is sidereal with an "Nx" factor, {2, 1}
// is Solar and {1, 1} is Lunar. An unknown kind, including −1, gives "<? rate>".
TEST_F(AstroFormatTest, TrackingRates)
{
    EXPECT_EQ(FormatTrackingRate({1, 0}), "No Tracking");
    EXPECT_EQ(FormatTrackingRate({2, 1}), "Solar");
    EXPECT_EQ(FormatTrackingRate({1, 1}), "Lunar");
    EXPECT_EQ(FormatTrackingRate({0, 0.5}), "0.5x Sidereal");
    EXPECT_EQ(FormatTrackingRate({0, 4}), "4x Sidereal");
    EXPECT_EQ(FormatTrackingRate({7, 2}), "2x <? rate>");
    EXPECT_EQ(FormatTrackingRate({-1, 2}), "2x <? rate>");

    // The translated format swaps its two arguments, so the translated rate name comes first.
    std::map<std::string, std::string, std::less<>> table = {{"Sidereal", "Siderisch"}, {"%0:sx %1:s", "%1:s %0:s-fach"}};
    const auto translator = [&table](std::string_view text) {
        auto found = table.find(text);
        return found == table.end() ? std::string(text) : found->second;
    };
    SetTranslator(translator);
    EXPECT_EQ(FormatTrackingRate({0, 2}), "Siderisch 2-fach");
    table["%0:sx %1:s"] = "%2:s x"; // a broken translation falls back to the base format
    EXPECT_EQ(FormatTrackingRate({0, 2}), "2x Siderisch");
}

TEST_F(AstroFormatTest, DurationsAndTimeAgo)
{
    // The sign is dropped. The long form keeps one decimal of seconds and pads minutes to two
    // digits. Rounding carries upward: 59.6 in compact form becomes 1m 00s, and 3599.96 becomes
    // exactly one hour.
    const struct {
        double seconds;
        bool compact;
        const char* text;
    } durations[] = {
        {0, false, "0.0 sec"},
        {0, true, "0s"},
        {65, false, "1 min 05.0 sec"},
        {-65, false, "1 min 05.0 sec"},
        {59.6, true, "1m 00s"},
        {3600 + 120 + 5.5, false, "1 hour 02 min 05.5 sec"},
        {7200 + 120 + 2, true, "2h 02m 02s"},
        {3.2, false, "3.2 sec"},
        {3599.96, false, "1 hour 00 min 00.0 sec"},
    };
    for (const auto& c : durations)
        EXPECT_EQ(FormatDuration(c.seconds, c.compact), c.text) << c.seconds;

    // Under 5 seconds, negatives included, gives "Just now". Below a minute the seconds round down
    // to a multiple of 5, so 17 gives 15. From 60 seconds on, whole minutes round down, so 119
    // gives 1. No hours are used, so 3600 gives 60 minutes.
    const std::pair<int32_t, const char*> ago[] = {
        {4, "Just now"},          {-30, "Just now"},     {5, "5 seconds ago"},
        {17, "15 seconds ago"},   {59, "55 seconds ago"}, {60, "1 minute ago"},
        {119, "1 minute ago"},    {120, "2 minutes ago"}, {3600, "60 minutes ago"},
    };
    for (const auto& [seconds, text] : ago)
        EXPECT_EQ(FormatTimeAgo(seconds), text) << seconds;
}

TEST_F(AstroFormatTest, HexDumpAndIPv4Check)
{
    std::string text = "x";
    const uint8_t bytes[] = {0x0A, 0xFF};
    // The function returns the same string it appended to. Each byte adds two lowercase hex
    // digits.
    EXPECT_EQ(&AppendHexLower(text, bytes, 2), &text);
    EXPECT_EQ(text, "x0aff");
    // A count of zero or less appends nothing.
    EXPECT_EQ(AppendHexLower(text, bytes, 0), "x0aff");
    EXPECT_EQ(AppendHexLower(text, bytes, -1), "x0aff");

    // Valid means four dot-separated decimal fields, each at most 255. Any number of leading zeros
    // is accepted. Signs, spaces, empty fields, a trailing dot and oversized numbers are rejected.
    for (const char* valid : {"0.0.0.0", "255.255.255.255", "192.168.4.1", "010.0.0.1", "0000000000001.2.3.4"})
        EXPECT_TRUE(IsValidIPv4(valid)) << valid;
    for (const char* invalid : {"256.0.0.1", "1.2.3", "1.2.3.4.", "1..3.4", " 1.2.3.4", "+1.2.3.4", "", "1.2.3.x",
                                "1.2.3.4 ", "99999999999999999999.1.1.1", ".1.2.3"})
        EXPECT_FALSE(IsValidIPv4(invalid)) << invalid;
}

} // namespace
