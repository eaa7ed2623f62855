#pragma once

#include "SkyHelpers.h"

#include <cstdint>
#include <string>

// Texts of angles, clock times, coordinates, durations and tracking rates. Angles are in
// radians; times of day and durations are carried as angles of the hour scale (2π for 24
// hours). Fractions carry the program's decimal separator (foundation/TextFormat.h).

// ---- angle splitting ----

// Precision modes: which field is the last one kept and the step it is rounded to.
//   1 units, minutes, seconds to 0.1 s     2 units, minutes, whole seconds
//   3 units, minutes to 0.1 min            4 units, whole minutes
//   5 units to 0.1                         6 whole units
// Any other mode keeps no field.
using AngleFormatMode = int;

// The sexagesimal parts of an angle's magnitude. Only the last kept field is rounded
// (exact halves to even); a field that rounds to 60 carries into the one above, up to the
// units, which are never wrapped (360 degrees and 24 hours occur). Fields not kept are 0.
struct AngleSplit {
    int sign = 0;         // +1, -1 or 0, from the unrounded angle
    double units = 0;     // degrees or hours
    double minutes = 0;
    double seconds = 0;
};

// The parts as texts, each by its mode's number pattern; fields not kept are empty.
struct AngleParts {
    AngleParts() = default;
    AngleParts(int sign, std::string units, std::string minutes, std::string seconds)
        : sign(sign), units(std::move(units)), minutes(std::move(minutes)), seconds(std::move(seconds))
    {
    }

    int sign = 0;
    std::string units;
    std::string minutes;
    std::string seconds;
};

// degreeScale true: units of degrees; false: units of hours.
AngleSplit SplitAngle(double angle, bool degreeScale, AngleFormatMode mode);
AngleParts FormatAngleParts(double angle, bool degreeScale, AngleFormatMode mode);

// ---- angle and compass texts ----

// Wrapped into a full turn first, shown without a sign.
std::string FormatAngleDeg(double angle);          // 330°
std::string FormatAngleDegMin(double angle);       // 347°30′
std::string FormatAngleDegMinSec(double angle);    // 12°03′04″
std::string FormatHoursMinutes(double angle);      // 5h07.5m
std::string FormatHoursMinutesSeconds(double angle); // 5h07m30s

// Not wrapped; a leading "+", "-" or, for zero, a space.
std::string FormatSignedDeg(double angle);          // +45°
std::string FormatSignedDegMin(double angle);       // -12°30′
std::string FormatSignedDegMinTenths(double angle); // +45°15.5′
std::string FormatSignedDegMinSec(double angle);    // -45°15′30″

// The nearest of the eight compass points of a bearing from north through east, translated.
std::string FormatCompassPoint(double angle);

// ---- clock, coordinate, rate and duration texts ----

// A time of day in hours (any value, brought into the day) on a 12-hour clock, "hh:mm",
// followed by "AM" or "PM" unless noSuffix.
std::string FormatClockTime(bool noSuffix, double hours);

// An angle read on a 12-hour dial (one turn is 12 hours), without a suffix.
std::string FormatPolarClock(double angle);

// Degrees and minutes with the translated hemisphere letter; none for exactly 0.
std::string FormatLongitude(double angle); // positive West: "W", negative "E"
std::string FormatLatitude(double angle);  // positive North: "N", negative "S"

// "No Tracking", the kind's name, or "<multiplier>x <name>", translated.
std::string FormatTrackingRate(const TrackingRate& rate);

// An elapsed time of its magnitude: "1 hour 02 min 05.5 sec", or "1h 02m 05s" compact.
std::string FormatDuration(double seconds, bool compact);

// "Just now", "15 seconds ago", "2 minutes ago".
std::string FormatTimeAgo(int32_t seconds);

// Appends two lower-case hex digits per byte and returns the same text.
std::string& AppendHexLower(std::string& text, const uint8_t* data, int32_t count);

// A dotted IPv4 address of four decimal parts 0..255 (leading zeros allowed).
bool IsValidIPv4(const std::string& text);
