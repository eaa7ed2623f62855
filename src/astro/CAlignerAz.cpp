/*
 * Adapts the shared aligner to an alt-azimuth mount. Alignment points are wrapped to signed angles
 * before the base fit runs. The default rotation is built from the site latitude, and point, pair
 * and triple ratings are judged from horizontal positions. SkyToMountNear keeps the azimuth on the
 * turn closest to a reference position, and the side-related overrides reduce to a single side.
 * Every rating is 0 for unusable geometry and otherwise never exceeds the RatePoint grade of its
 * newest point.
 */
#include "CAlignerAz.h"

#include "AstroFrames.h"
#include "AstroTime.h"
#include "CLocation.h"
#include "SkyHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kMaxRatedAltitude = 1.0471975511965976; // 60 degrees

// Wraps all four angles, mount as well as sky, to their signed form before the base fit sees them.
AlignPoint NormalizedPoint(AlignPoint p)
{
    return {{NormalizeAngleSigned(p.sky.a), NormalizeAngleSigned(p.sky.b)},
            {NormalizeAngleSigned(p.mount.a), NormalizeAngleSigned(p.mount.b)}};
}

// Grades the larger secant spread of a triple, with bigger spreads grading higher; 1 is never
// returned, so a spread of 0.5 grades 3 and 0.15 grades 0.
int TripleGrade(double v)
{
    if (v > 0.8452)
        return 5;
    if (v > 0.6793)
        return 4;
    if (v > 0.3789)
        return 3;
    if (v > 0.1855)
        return 2;
    return 0;
}

// |sec alt1 − sec alt2| when the azimuths lie 20..160 degrees apart, else 0.
double SecantSpread(U_ASTRO_COORD h1, U_ASTRO_COORD h2)
{
    const double dAz = std::fabs(NormalizeAngleSigned(h1.a - h2.a));
    if (dAz < 0.3490658503988659 || dAz > 2.792526803190927)
        return 0;
    // Secant grows quickly with altitude: altitudes 0 and 60 degrees give secants 1 and 2, a
    // spread of 1.
    return std::fabs(1 / std::cos(h1.b) - 1 / std::cos(h2.b));
}

} // namespace

CAlignerAz::CAlignerAz(PITCH_LIMIT& limits) : CAligner(limits)
{
    // The call is made in this constructor's body, so any virtual it reaches already resolves to
    // the overrides here.
    Reset(0, 0, 0);
}

void CAlignerAz::SkyToMountNear(U_ASTRO_COORD& sky, const U_ASTRO_COORD& near, U_ASTRO_COORD& out, bool applyTerms)
{
    U_ASTRO_COORD m;
    SkyToMount(sky, m, applyTerms);
    // Keeps the result within half a turn of near.a: near 350°, model 5° gives a signed step of
    // 15°, so d is 365°, which the check below brings back to 5°; near −350° instead gives −355°,
    // which is kept.
    double d = near.a + NormalizeAngleSigned(m.a - near.a);
    if (d > kTwoPi)
        d -= kTwoPi;
    else if (d < -kTwoPi)
        d += kTwoPi;
    out = {d, m.b};
}

void CAlignerAz::SkyToMountSide(U_ASTRO_COORD& sky, const U_ASTRO_COORD& near, const bool&, U_ASTRO_COORD& out,
                                bool applyTerms)
{
    SkyToMountNear(sky, near, out, applyTerms);
}

std::unique_ptr<bool> CAlignerAz::GetSide(U_ASTRO_COORD)
{
    return std::make_unique<bool>(false);
}

double CAlignerAz::NormalizeAxisAngle(int32_t, double angle)
{
    return angle;
}

int CAlignerAz::RatePoint(U_ASTRO_COORD sky)
{
    // The result is only 0 or 5; any base grade below 5 drops to 0, as does an altitude of 60
    // degrees or more.
    if (CAligner::RatePoint(sky) == 5 && AltitudeFromHADec(sky) < kMaxRatedAltitude)
        return 5;
    return 0;
}

int CAlignerAz::RateAlignment2(U_ASTRO_COORD c1, U_ASTRO_COORD c2, int n)
{
    const int r = RatePoint(c2);
    if (r == 0)
        return 0;
    const U_ASTRO_COORD h1 = EquatorialToHorizontalHere(c1);
    const U_ASTRO_COORD h2 = EquatorialToHorizontalHere(c2);
    // Pairs closer than 45 degrees in azimuth are rejected before any grading.
    if (std::fabs(NormalizeAngleSigned(h1.a - h2.a)) < 45 * kDeg)
        return 0;
    if (n != 3)
        return r;
    // With n equal to 3 the pair is graded by its altitude-secant spread, capped by the new
    // point's grade.
    return std::min(PairGrade(std::fabs(1 / std::cos(h1.b) - 1 / std::cos(h2.b))), r);
}

int CAlignerAz::RateAlignment3(U_ASTRO_COORD c1, U_ASTRO_COORD c2, U_ASTRO_COORD c3)
{
    const int r = RatePoint(c3);
    if (r == 0)
        return 0;
    const U_ASTRO_COORD h1 = EquatorialToHorizontalHere(c1);
    const U_ASTRO_COORD h2 = EquatorialToHorizontalHere(c2);
    const U_ASTRO_COORD h3 = EquatorialToHorizontalHere(c3);
    const double kA = SecantSpread(h3, h2);
    const double kB = SecantSpread(h1, h3);
    // leftOut is the earlier point that is not in the larger spread; it must lie farther than a
    // fixed angle from c3, and the negated form also rejects a NaN distance.
    const U_ASTRO_COORD leftOut = kB >= kA ? c2 : c1;
    if (!(AngularDistance(leftOut, c3) > 0.5235987755982988))
        return 0;
    return std::min(TripleGrade(std::max(kA, kB)), r);
}

MountResult CAlignerAz::Align1(AlignPoint p)
{
    // Align1 to Align3 only wrap the points, then leave the fit to the base class.
    return CAligner::Align1(NormalizedPoint(p));
}

MountResult CAlignerAz::Align2(AlignPoint p1, AlignPoint p2)
{
    return CAligner::Align2(NormalizedPoint(p1), NormalizedPoint(p2));
}

MountResult CAlignerAz::Align3(AlignPoint p1, AlignPoint p2, AlignPoint p3)
{
    return CAligner::Align3(NormalizedPoint(p1), NormalizedPoint(p2), NormalizedPoint(p3));
}

void CAlignerAz::ResetDefaultModel()
{
    const double phi = GetLocation()->latitude;
    Matrix33 m1;
    m1(0, 0) = -std::sin(phi);
    m1(0, 2) = std::cos(phi);
    m1(1, 1) = -1;
    m1(2, 0) = std::cos(phi);
    m1(2, 2) = std::sin(phi);
    Matrix33 m2 = m1;
    MatInvertInPlace(m2);
    // m1 is symmetric and its own inverse, so m2 matches m1 up to rounding; m1 carries the vector
    // (0, 0, 1) to (cos φ, 0, sin φ), the angles (0, φ).
    SetRotation(m1, m2);
}

double CAlignerAz::GetModelError()
{
    auto lock = LockModel();
    U_ASTRO_COORD pole{0, 0};
    U_ASTRO_COORD m;
    SkyToMount(pole, m, true);
    const double b = zeroOffset + m.b;
    const double x = std::sin(b) + std::cos(b) * std::cos(kPi / 2) * std::cos(-m.a);
    // Values of x outside [−1, 1] return 0 rather than reaching acos.
    if (std::fabs(x) > 1)
        return 0;
    return std::acos(x);
}
