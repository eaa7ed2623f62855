/*
 * Turns radian angles into sexagesimal texts in two steps. SplitAngle takes the magnitude in
 * degrees or hours, cuts it into whole units, minutes and seconds, rounds the last field the
 * precision mode keeps and carries sixties upward. FormatAngleSplit then prints each kept field
 * with that mode's pattern from modePatterns. FormatAngleText joins the fields with the marks of
 * an AngleTextStyle and adds the sign for unwrapped styles, while the clock, duration and
 * geographic texts reuse the same split; the hex and IPv4 helpers stand apart.
 */
#include "AstroFormat.h"

#include "AstroTime.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// Number patterns of the three fields per precision mode; empty for a field not kept.
struct ModePatterns {
    const char* units;
    const char* minutes;
    const char* seconds;
};

// Indexed by the mode itself; entry 0 is never read, because IsKnownMode rejects mode 0.
constexpr std::array<ModePatterns, 7> modePatterns = {{
    {"", "", ""},          // no mode 0
    {"0", "00", "00.0"},   // 1
    {"0", "00", "00"},     // 2
    {"0", "00.0", ""},     // 3
    {"0", "00", ""},       // 4
    {"0.0", "", ""},       // 5
    {"0", "", ""},         // 6
}};

bool IsKnownMode(AngleFormatMode mode)
{
    return mode >= 1 && mode <= 6;
}

// Nearest integer, exact halves to the even one.
double RoundHalfEven(double x)
{
    // std::nearbyint follows the floating-point rounding direction, which by default is to nearest
    // with ties to even.
    return std::nearbyint(x);
}

AngleParts FormatAngleSplit(const AngleSplit& split, AngleFormatMode mode)
{
    if (!IsKnownMode(mode))
        return AngleParts(split.sign, "", "", "");
    const ModePatterns& p = modePatterns[mode];
    const auto field = [](const char* pattern, double value) {
        return *pattern == '\0' ? std::string() : FormatFloat(pattern, value);
    };
    return AngleParts(split.sign, field(p.units, split.units), field(p.minutes, split.minutes),
                      field(p.seconds, split.seconds));
}

// Layout of one angle text.
struct AngleTextStyle {
    bool wraps;
    bool degreeScale;
    AngleFormatMode mode;
    const char* unitMark;
    const char* minuteMark;
    const char* secondMark;
};

constexpr const char* degreeSign = "\u00B0";
constexpr const char* prime = "\u2032";
constexpr const char* doublePrime = "\u2033";

// Fields: wrap into a full turn, degree scale, precision mode, then the marks after units, minutes
// and seconds; degMinStyle, for example, keeps whole minutes (mode 4).
constexpr AngleTextStyle degStyle{true, true, 6, degreeSign, "", ""};
constexpr AngleTextStyle degMinStyle{true, true, 4, degreeSign, prime, ""};
constexpr AngleTextStyle degMinSecStyle{true, true, 2, degreeSign, prime, doublePrime};
constexpr AngleTextStyle signedDegStyle{false, true, 6, degreeSign, "", ""};
constexpr AngleTextStyle signedDegMinStyle{false, true, 4, degreeSign, prime, ""};
constexpr AngleTextStyle signedDegMinTenthsStyle{false, true, 3, degreeSign, prime, ""};
constexpr AngleTextStyle signedDegMinSecStyle{false, true, 2, degreeSign, prime, doublePrime};
constexpr AngleTextStyle hoursMinutesStyle{true, false, 3, "h", "m", ""};
constexpr AngleTextStyle hoursMinutesSecondsStyle{true, false, 2, "h", "m", "s"};

const char* SignMark(int sign)
{
    // Zero gets a space, so a text without a sign keeps the width of a signed one.
    return sign > 0 ? "+" : sign < 0 ? "-" : " ";
}

// Units, minutes and seconds, each followed by its mark where the mode keeps it.
std::string JoinParts(const AngleParts& parts, const char* unitMark, const char* minuteMark,
                      const char* secondMark)
{
    std::string text = parts.units + unitMark;
    if (!parts.minutes.empty())
        text += parts.minutes + minuteMark;
    if (!parts.seconds.empty())
        text += parts.seconds + secondMark;
    return text;
}

std::string FormatAngleText(double angle, const AngleTextStyle& style)
{
    // A wrapped angle keeps its sign in parts but prints none.
    const double a = style.wraps ? NormalizeAngle(angle) : angle;
    const AngleParts parts = FormatAngleParts(a, style.degreeScale, style.mode);
    const std::string text = JoinParts(parts, style.unitMark, style.minuteMark, style.secondMark);
    return style.wraps ? text : SignMark(parts.sign) + text;
}

// Degrees and whole minutes followed by the hemisphere letter of the sign.
std::string FormatGeographic(double angle, const char* positiveLetter, const char* negativeLetter)
{
    // Mode 4 on the degree scale; an angle of exactly 0 has sign 0 and gets no letter.
    const AngleParts parts = FormatAngleParts(angle, true, 4);
    std::string text = JoinParts(parts, degreeSign, prime, "");
    if (parts.sign > 0)
        text += Translate(positiveLetter);
    else if (parts.sign < 0)
        text += Translate(negativeLetter);
    return text;
}

} // namespace

AngleSplit SplitAngle(double angle, bool degreeScale, AngleFormatMode mode)
{
    AngleSplit split;
    // Taken before rounding: -0.0001 rad in mode 6 rounds to 0 units but keeps sign -1, so a
    // signed text reads -0°.
    split.sign = angle > 0 ? 1 : angle < 0 ? -1 : 0;
    const double k = degreeScale ? 180.0 : 12.0;
    // Example: π/2 gives 90 on the degree scale and 6 on the hour scale; the fields are built from
    // the magnitude, so they are never negative.
    const double u = std::fabs(angle) * k / kPi;
    const double whole = std::trunc(u);
    const double m = (u - whole) * 60;
    const double wholeMinutes = std::trunc(m);
    const double s = (m - wholeMinutes) * 60;

    switch (mode) {
    case 1:
        split.seconds = 0.1 * RoundHalfEven(s / 0.1);
        split.minutes = wholeMinutes;
        split.units = whole;
        break;
    case 2:
        split.seconds = RoundHalfEven(s);
        split.minutes = wholeMinutes;
        split.units = whole;
        break;
    case 3:
        split.minutes = 0.1 * RoundHalfEven(m / 0.1);
        split.units = whole;
        break;
    case 4:
        // Example: 12.9999° in mode 4 gives m 59.994, which rounds to 60 and carries below into 13
        // units and 0 minutes.
        split.minutes = RoundHalfEven(m);
        split.units = whole;
        break;
    case 5:
        split.units = 0.1 * RoundHalfEven(u / 0.1);
        break;
    case 6:
        split.units = RoundHalfEven(u);
        break;
    default:
        return split;
    }

    // The tolerance catches a carry built from tenths, such as 0.1 × 600, that need not be exactly
    // 60. Seconds carry first, so the minute check sees the added minute: 59 min 59.96 s in mode 1
    // becomes the next whole unit.
    if (std::fabs(split.seconds - 60) <= 0.001) {
        split.minutes += 1;
        split.seconds = 0;
    }
    if (std::fabs(split.minutes - 60) <= 0.001) {
        split.units += 1;
        split.minutes = 0;
    }
    return split;
}

AngleParts FormatAngleParts(double angle, bool degreeScale, AngleFormatMode mode)
{
    return FormatAngleSplit(SplitAngle(angle, degreeScale, mode), mode);
}

std::string FormatAngleDeg(double angle) { return FormatAngleText(angle, degStyle); }
std::string FormatAngleDegMin(double angle) { return FormatAngleText(angle, degMinStyle); }
std::string FormatAngleDegMinSec(double angle) { return FormatAngleText(angle, degMinSecStyle); }
std::string FormatSignedDeg(double angle) { return FormatAngleText(angle, signedDegStyle); }
std::string FormatSignedDegMin(double angle) { return FormatAngleText(angle, signedDegMinStyle); }
std::string FormatSignedDegMinTenths(double angle) { return FormatAngleText(angle, signedDegMinTenthsStyle); }
std::string FormatSignedDegMinSec(double angle) { return FormatAngleText(angle, signedDegMinSecStyle); }
std::string FormatHoursMinutes(double angle) { return FormatAngleText(angle, hoursMinutesStyle); }
std::string FormatHoursMinutesSeconds(double angle) { return FormatAngleText(angle, hoursMinutesSecondsStyle); }

std::string FormatCompassPoint(double angle)
{
    static constexpr std::array<const char*, 8> points = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const double a = NormalizeAngle(angle);
    // Each point covers 45° centred on its bearing: 100° gives q 2.72, sector 2, E; 350° gives q
    // 8.28, sector 8, which is turned into N below.
    const double q = (a + kPi / 8) / (kPi / 4);
    // Sector 8 is north again; a bearing that is not a number also reads as north.
    int i = std::isfinite(q) ? static_cast<int>(std::floor(q)) : 0;
    if (i < 0 || i >= 8)
        i = 0;
    return Translate(points[i]);
}

std::string FormatClockTime(bool noSuffix, double hours)
{
    const double angle = NormalizeAngle(hours * 0.2617993877991494);
    // Mode 4 on the hour scale keeps whole hours and minutes rounded to the minute, so 23:59:40
    // gives 24 units and 00 minutes.
    const AngleSplit split = SplitAngle(angle, false, 4);
    const AngleParts parts = FormatAngleSplit(split, 4);
    // A time within half a minute of midnight rounds up to hour 24: that is midnight again.
    const double hour = std::fmod(split.units, 24.0);
    // Hour 0 reads 12 AM, 12 reads 12 PM and 13 reads 1 PM.
    double h12 = hour >= 12 ? hour - 12 : hour;
    if (h12 == 0)
        h12 = 12;
    std::string text = FormatFloat("00:", h12) + parts.minutes;
    if (!noSuffix)
        text += hour >= 12 ? "PM" : "AM";
    return text;
}

std::string FormatPolarClock(double angle)
{
    return FormatClockTime(true, angle * 1.909859317102744);
}

std::string FormatLongitude(double angle)
{
    return FormatGeographic(angle, "W", "E");
}

std::string FormatLatitude(double angle)
{
    return FormatGeographic(angle, "N", "S");
}

std::string FormatTrackingRate(const TrackingRate& rate)
{
    if (rate.multiplier == 0)
        return Translate("No Tracking");
    static constexpr std::array<const char*, 3> names = {"Sidereal", "Lunar", "Solar"};
    // A kind outside 0..2 is named by a placeholder; a multiplier of 1 shows the name alone.
    const bool known = rate.kind >= 0 && rate.kind < static_cast<int32_t>(names.size());
    const std::string name = Translate(known ? names[rate.kind] : "<? rate>");
    if (rate.multiplier == 1)
        return name;
    return FormatTranslated("%0:sx %1:s", {FloatToStr(rate.multiplier), name});
}

std::string FormatDuration(double seconds, bool compact)
{
    const AngleFormatMode mode = compact ? 2 : 1;
    // Only the magnitude is used: 3725.5 s is 1.0349 h, which mode 1 splits into 1 hour, 2 minutes
    // and 5.5 seconds.
    const AngleSplit split = SplitAngle(seconds / 3600 * kPi / 12, false, mode);
    const AngleParts parts = FormatAngleSplit(split, mode);
    const char* hourUnit = compact ? "h" : " hour";
    const char* minuteUnit = compact ? "m" : " min";
    const char* secondUnit = compact ? "s" : " sec";
    // Leading zero fields are dropped: 125 s shows minutes and seconds only, and under a minute
    // the seconds are printed straight from the split.
    if (split.units != 0)
        return Format("%s%s %s%s %s%s",
                      {parts.units, hourUnit, parts.minutes, minuteUnit, parts.seconds, secondUnit});
    if (split.minutes != 0)
        return Format("%d%s %s%s", {static_cast<int>(split.minutes), minuteUnit, parts.seconds, secondUnit});
    return Format(compact ? "%.0f%s" : "%.1f%s", {split.seconds, secondUnit});
}

std::string FormatTimeAgo(int32_t seconds)
{
    // Negative counts read Just now. Seconds round down to a step of 5, so 17 gives 15; 60..119
    // reads 1 minute, and 150 reads 2 minutes.
    if (seconds <= 4)
        return "Just now";
    if (seconds < 60)
        return Format("%d seconds ago", {seconds / 5 * 5});
    return Format("%d %s ago", {seconds / 60, seconds < 120 ? "minute" : "minutes"});
}

std::string& AppendHexLower(std::string& text, const uint8_t* data, int32_t count)
{
    static constexpr char digits[] = "0123456789abcdef";
    for (int32_t i = 0; i < count; ++i) {
        // High nibble first: the byte 0x3F appends 3f.
        text += digits[data[i] >> 4];
        text += digits[data[i] & 0x0F];
    }
    return text;
}

bool IsValidIPv4(const std::string& text)
{
    // Dots split the text and empty pieces are kept, so 1..2.3 yields an empty part and 1.2.3.4.
    // yields five parts; both fail.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 4)
        return false;
    for (const std::string& part : parts) {
        if (part.empty())
            return false;
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
            // Checked after each digit, so the value never grows past 255 before failing: 256
            // fails on its last digit, while 0001 passes as 1.
            if (value > 255)
                return false;
        }
    }
    return true;
}
