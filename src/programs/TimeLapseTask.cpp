/*
 * Turns the values on a time-lapse page into the record the tracker runs, checks it, and turns a
 * record back into the values the page shows. BuildTimeLapseTask serves Regular- and
 * Long-Exposure: it derives the angle and rate per frame, then checks the exposure margin, the
 * turning speed and the tracker's units in that order, so only the first fault found is reported.
 * The Astro functions build a record whose period comes from CycleTime for the exposure and rate.
 * ShowTimeLapseTask and ShowAstroTimeLapseTask work back from a record's count, period and rate.
 */
#include "programs/TimeLapseTask.h"

#include "driver/CMC_Quor.h"
#include "engine/QuorManager.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kSecondsPerHour = 3600.0f;
constexpr double kRegularExposure = 0.5; // s
constexpr double kMinMargin = 0.5;       // s between an exposure's end and the next frame
constexpr double kMinSwings = 2.0;

enum class UnitsFault { None, Rate, Other };

UnitsFault FindUnitsFault(const TaskParams& record, const FitsTracker& fits)
{
    // An empty check means no tracker is connected; the record then counts as fitting.
    if (!fits || fits(record))
        return UnitsFault::None;
    // A standing axis needs no timer period: when the record fits without its rate, the
    // rate is what the tracker cannot hold.
    TaskParams standing = record;
    standing.rate = 0.0;
    return fits(standing) ? UnitsFault::Rate : UnitsFault::Other;
}

std::string UnitsFaultText(UnitsFault fault)
{
    switch (fault) {
    case UnitsFault::Rate:
        return Translate("Speed too slow for the tracker");
    case UnitsFault::Other:
        return Translate("Values too large for the tracker");
    case UnitsFault::None:
        break;
    }
    return {};
}

int32_t CountFrom(bool limited, double pictures)
{
    // A count that is not limited is stored as 0, and the picture count is cut to a whole number.
    return limited ? static_cast<int32_t>(pictures) : 0;
}

} // namespace

TimeLapseTask BuildTimeLapseTask(const TimeLapseInputs& in, const FitsTracker& fits)
{
    TimeLapseTask out;
    TaskParams& r = out.record;
    const double speed = in.speedDph;
    r.wifiOffOnStart = in.wifiOffOnStart;
    r.mode = in.regular ? kShootingRegularTimeLapse : kShootingLongTimeLapse;
    r.clockwise = in.clockwise;
    r.period = in.interval;
    r.basePeriod = in.interval;
    r.count = CountFrom(in.countLimited, in.pictures);
    // The speed is in degrees per hour, so the angle per frame is the interval times speed/3600;
    // for example 10 s at 360 deg/h gives 1 degree.
    r.cycleAngle = in.interval * (speed / kSecondsPerHour);
    r.exposure = in.regular ? kRegularExposure : in.exposure;
    r.rate = speed / kSecondsPerHour;
    // Swinging is on only when ticked and there are at least two swings; otherwise the range is
    // stored as 0.
    r.swing = in.swingTicked && in.swings >= kMinSwings;
    r.swingRange = r.swing ? in.swingRange : 0.0; // no dithering

    std::string error;
    bool speedMark = false;
    const double margin = r.period - r.exposure;
    // The frame period must exceed the exposure by half a second; for example a Regular frame
    // period of 0.8 s leaves 0.3 s and is refused, while 1.0 s leaves exactly 0.5 s and passes.
    if (margin < kMinMargin) {
        error = FormatTranslated("Frame period must be at least %s seconds longer than exposure",
                                 {FloatToStr(kMinMargin)});
    } else if (!in.regular) {
        // The turn for each frame must fit into the margin: with a 10 s period, a 5 s exposure and
        // 360 deg/h, 1 degree in 5 s is 0.2 deg/s, compared with the tracker's maximum rate
        // converted from radians to degrees. Regular-Exposure skips this check.
        const double rateLimit = CMC_Quor::MaxTrackingRate() / kPi * 180.0;
        if (r.cycleAngle / margin > rateLimit) {
            error = Translate("Speed too fast for frame period and exposure");
            speedMark = true;
        }
    }
    // The tracker's units are checked only when the timing checks passed, and then speedMark comes
    // from that check alone.
    if (error.empty()) {
        const UnitsFault fault = FindUnitsFault(r, fits);
        error = UnitsFaultText(fault);
        speedMark = fault == UnitsFault::Rate;
    }

    // An undetermined record shows no error, and is never run.
    out.error = in.determined ? error : std::string();
    // The refusal is what blocks a run: the error when there is one, else the undetermined notice
    // when the ticked values do not determine the record.
    out.refusal = error.empty() && !in.determined ? Translate("Not enough values fixed to determine the program") : error;
    out.exposureMark = in.determined && margin < kMinMargin;
    out.speedMark = in.determined && speedMark;
    return out;
}

TimeLapseShown ShowTimeLapseTask(const TaskParams& record, int fps)
{
    const int32_t n = record.count;
    // N photos are N−1 turns apart; for example 101 photos at 0.5 degrees give 50 degrees, and a
    // 20 degree swing range shows 2 swings (2.5 cut down).
    const double totalAngle = (n - 1.0) * record.cycleAngle;
    TimeLapseShown shown;
    if (record.swing != 0 && record.swingRange != 0.0) {
        shown.swingRange = record.swingRange;
        shown.swings = std::trunc(totalAngle / record.swingRange);
    } else {
        shown.swingRange = totalAngle;
        shown.swings = 1.0;
    }
    // Integer division gives whole seconds: 300 photos at 30 fps show 10 s, and so do 301.
    shown.videoTime = fps > 0 ? n / fps : 0;
    shown.exposure = record.exposure;
    // For example 720 photos every 10 s show 2 hours.
    shown.shootTimeHr = record.period * n / kSecondsPerHour;
    shown.pictures = n;
    shown.interval = record.period;
    shown.speedDph = kSecondsPerHour * record.rate;
    shown.clockwise = record.clockwise != 0;
    return shown;
}

TaskParams BuildAstroTimeLapseTask(const AstroTimeLapseInputs& in)
{
    // The input rate is taken as radians and stored in degrees; CycleTime gets it converted back
    // to radians.
    const double rateDeg = in.rate / kPi * 180.0;
    TaskParams r;
    r.wifiOffOnStart = in.wifiOffOnStart;
    r.mode = kShootingAstroTimeLapse;
    r.clockwise = in.clockwise;
    r.rate = rateDeg;
    r.exposure = in.exposure;
    r.period = CycleTime(in.exposure, rateDeg / 180.0 * kPi);
    r.basePeriod = r.period;
    r.count = CountFrom(in.countLimited, in.pictures);
    r.cycleAngle = rateDeg * r.period;
    return r; // no swing, no dithering
}

AstroTimeLapseShown ShowAstroTimeLapseTask(const TaskParams& record, int fps)
{
    AstroTimeLapseShown shown;
    shown.videoTime = fps > 0 ? record.count / fps : 0;
    shown.exposure = record.exposure;
    shown.shootTimeHr = record.period * record.count / kSecondsPerHour;
    shown.pictures = record.count;
    return shown;
}

std::string DeviceUnitsError(const TaskParams& record, const FitsTracker& fits)
{
    return UnitsFaultText(FindUnitsFault(record, fits));
}
