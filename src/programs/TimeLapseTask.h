#pragma once

// The task records of the time-lapse pages, free of widgets: what the Regular- and
// Long-Exposure page and the Astro Time-lapse page turn their controls into, the checks a
// record must pass before it is sent, and the way back from a running program's record to
// the values the controls show.

#include "driver/TaskParams.h"

#include <functional>
#include <string>

// Whether the connected tracker can hold every value of a record in its device fields; empty
// before a connection, when the tracker's units are not known (the record is then built
// and checked again once connected).
using FitsTracker = std::function<bool(const TaskParams&)>;

// What the Regular- or Long-Exposure page's controls hold once its rows are solved.
struct TimeLapseInputs {
    bool regular = true;      // Regular-Exposure (fixed 0.5 s exposure), else Long-Exposure
    bool determined = false;  // the solver knows the cycle, its angle and the speed
    bool wifiOffOnStart = false;
    bool clockwise = true;
    double interval = 0.0;    // frame period, s
    bool countLimited = false; // the photos row is ticked or derived
    double pictures = 0.0;
    double exposure = 0.0;    // s, Long-Exposure only
    double speedDph = 0.0;    // degrees per hour
    bool swingTicked = false; // the swing range row is ticked
    double swings = 0.0;
    double swingRange = 0.0;  // degrees
};

// A built Regular- or Long-Exposure record and what the page shows about it.
struct TimeLapseTask {
    TaskParams record;
    std::string error;         // translated text for the error bar; "" when none is shown
    std::string refusal;       // translated reason a run is refused; "" when it may run
    bool exposureMark = false; // the frame period leaves too little time after the exposure
    bool speedMark = false;    // the speed is what the tracker cannot do
};

// The record and its checks.
TimeLapseTask BuildTimeLapseTask(const TimeLapseInputs& in, const FitsTracker& fits);

// What the Regular- or Long-Exposure page shows of a running program's record, at the
// page's frame rate (fps).
struct TimeLapseShown {
    double exposure = 0.0; // s, for the Long-Exposure page
    double shootTimeHr = 0.0;
    double videoTime = 0.0; // s
    double pictures = 0.0;
    double interval = 0.0;  // s
    double swingRange = 0.0;
    double swings = 0.0;
    double speedDph = 0.0;
    bool clockwise = false;
};
TimeLapseShown ShowTimeLapseTask(const TaskParams& record, int fps);

// What the Astro Time-lapse page's controls hold once its rows are solved.
struct AstroTimeLapseInputs {
    bool wifiOffOnStart = false;
    bool clockwise = true; // the site is in the northern hemisphere
    double rate = 0.0;     // the chosen tracking rate, rad/s
    double exposure = 0.0; // s
    bool countLimited = false; // the photos row is ticked or derived
    double pictures = 0.0;
};
TaskParams BuildAstroTimeLapseTask(const AstroTimeLapseInputs& in);

// What the Astro Time-lapse page shows of a running program's record, at the page's frame
// rate (fps); the tracking rate is looked up by the page.
struct AstroTimeLapseShown {
    double exposure = 0.0;
    double shootTimeHr = 0.0;
    double videoTime = 0.0;
    double pictures = 0.0;
};
AstroTimeLapseShown ShowAstroTimeLapseTask(const TaskParams& record, int fps);

// The translated reason the tracker cannot hold the record's values, "" when it can (or
// when fits is empty).
std::string DeviceUnitsError(const TaskParams& record, const FitsTracker& fits);
