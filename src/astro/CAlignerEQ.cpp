/*
 * Adapts the shared aligner to an equatorial mount, where every sky position can be reached on one
 * of two sides. All conversions pass through SkyToMountMode: the base rotation without terms, then
 * a side choice, then the flip, then the collimation, non-perpendicularity and zero-offset terms
 * in mount angles. sideMode points at a setting owned elsewhere and is read on every
 * SkyToMountNear call, so it must stay valid for the aligner's lifetime. Ratings use hour angle
 * and declination directly, and CheckPoint judges whether a polar-axis error of a given size would
 * show at a point.
 */
#include "CAlignerEQ.h"

#include "AstroFrames.h"
#include "AstroTime.h"
#include "CLocation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kMaxRatedDeclination = 1.3089969389957472; // 75 degrees
constexpr double kTwoArcmin = 0.0005817764173314432;
constexpr double kFourArcmin = 0.0011635528346628863;

// Only the sky pair is wrapped; the mount angles go to the fit as given.
AlignPoint SkyNormalized(AlignPoint p)
{
    p.sky = {NormalizeAngleSigned(p.sky.a), NormalizeAngleSigned(p.sky.b)};
    return p;
}

// Unlike the alt-azimuth grading, grade 1 is possible here; a spread of 3 grades 3 and 0.7 grades
// 1.
int TripleGrade(double v)
{
    if (v > 5.5)
        return 5;
    if (v > 3.5)
        return 4;
    if (v > 2.0)
        return 3;
    if (v > 1.0)
        return 2;
    if (v > 0.5)
        return 1;
    return 0;
}

// The flipped third point against another: |sec(π − d3) − sec d| when their hour angles,
// the third's turned half a turn, lie 20..160 degrees apart; else 0.
double FlippedSpread(U_ASTRO_COORD c3, U_ASTRO_COORD c)
{
    const double dH = std::fabs(NormalizeAngleSigned(c3.a + kPi - c.a));
    if (dH < 0.3490658503988659 || dH > 2.792526803190927)
        return 0;
    // Because cos(π − x) = −cos x, this is |sec d3 + sec d| for declinations inside ±π/2: d3 = 0
    // and d = 60° give |−1 − 2| = 3.
    return std::fabs(1 / std::cos(kPi - c3.b) - 1 / std::cos(c.b));
}

} // namespace

CAlignerEQ::CAlignerEQ(PITCH_LIMIT& limits, const int32_t* sideMode_) : CAligner(limits), sideMode(sideMode_)
{
    Reset(0, 0, 0);
}

void CAlignerEQ::SkyToMountMode(U_ASTRO_COORD& sky, int32_t mode, U_ASTRO_COORD& out, bool applyTerms)
{
    auto lock = LockModel();
    U_ASTRO_COORD m;
    // The qualified base call is needed: this class's SkyToMount calls back into this method and
    // would recurse. Terms are skipped here so they are applied after the flip.
    CAligner::SkyToMount(sky, m, false);
    double a = m.a;
    double b = m.b;
    bool flip;
    // Automatic mode flips for positive hour angles in the north and negative ones in the south;
    // an hour angle of exactly 0 is never flipped.
    if (mode == 2)
        flip = true;
    else if (mode == 1)
        flip = false;
    else if (GetLocation()->latitude >= 0)
        flip = sky.a > 0;
    else
        flip = sky.a < 0;
    if (flip) {
        // Example: a = 1, b = 0.5 becomes a ≈ 1 − π ≈ −2.14, b ≈ 2.64, a second angle above π/2
        // that GetSide reports as flipped.
        a = NormalizeAngleSigned(a + kPi);
        b = NormalizeAngleSigned(kPi - b);
    }
    if (applyTerms) {
        // The collimation term grows as 1/cos b toward the pole and uses the already flipped b.
        a = a - collimation / std::cos(b);
        a = a - nonPerpendicularity * std::tan(b);
        b = b - zeroOffset;
        a = NormalizeAngleSigned(a);
        b = NormalizeAngleSigned(b);
    }
    // Raises second angles below −π/2 by a turn, matching NormalizeAxisAngle: b = −2 becomes about
    // 4.28.
    if (b < -kPi / 2)
        b += kTwoPi;
    out = {a, b};
}

void CAlignerEQ::SkyToMount(U_ASTRO_COORD& sky, U_ASTRO_COORD& out, bool applyTerms)
{
    SkyToMountMode(sky, 0, out, applyTerms);
}

void CAlignerEQ::SkyToMountNear(U_ASTRO_COORD& sky, const U_ASTRO_COORD&, U_ASTRO_COORD& out, bool applyTerms)
{
    // The side mode is dereferenced on each call, so a change to the mount's setting takes effect
    // on the next conversion.
    SkyToMountMode(sky, *sideMode, out, applyTerms);
}

void CAlignerEQ::SkyToMountSide(U_ASTRO_COORD& sky, const U_ASTRO_COORD&, const bool& side, U_ASTRO_COORD& out,
                                bool applyTerms)
{
    SkyToMountMode(sky, side ? 2 : 1, out, applyTerms);
    // Example: a first angle of 2 is moved to 2 − 2π ≈ −4.28.
    out.a = NormalizeAngle(out.a);
    if (out.a > kPi / 2)
        out.a -= kTwoPi;
}

std::unique_ptr<bool> CAlignerEQ::GetSide(U_ASTRO_COORD mount)
{
    // A second angle of exactly π/2 counts as not flipped.
    return std::make_unique<bool>(mount.b > kPi / 2);
}

double CAlignerEQ::NormalizeAxisAngle(int32_t axis, double angle)
{
    // Axis 1 is the second (declination) axis; the first axis passes through unchanged.
    if (axis == 1 && angle < -kPi / 2)
        return angle + kTwoPi;
    return angle;
}

int CAlignerEQ::RatePoint(U_ASTRO_COORD sky)
{
    if (CAligner::RatePoint(sky) == 5 && std::fabs(sky.b) < kMaxRatedDeclination)
        return 5;
    return 0;
}

int CAlignerEQ::RateAlignment2(U_ASTRO_COORD c1, U_ASTRO_COORD c2, int n)
{
    const int r = RatePoint(c2);
    if (r == 0)
        return 0;
    // The pair must share a hour-angle sign, so both points lie on the same side of the meridian.
    if ((c1.a >= 0) != (c2.a >= 0))
        return 0;
    // Rejects declinations that nearly cancel: +5° with 0° sums to 5°, under the 10° limit.
    if (std::fabs(NormalizeAngleSigned(c1.b + c2.b)) < 10 * kDeg)
        return 0;
    if (std::fabs(NormalizeAngleSigned(c1.a - c2.a)) < 45 * kDeg)
        return 0;
    if (n != 3)
        return r;
    return std::min(PairGrade(std::fabs(1 / std::cos(c1.b) - 1 / std::cos(c2.b))), r);
}

int CAlignerEQ::RateAlignment3(U_ASTRO_COORD c1, U_ASTRO_COORD c2, U_ASTRO_COORD c3)
{
    const int r = RatePoint(c3);
    if (r == 0)
        return 0;
    // The third point must lie on the opposite hour-angle side from the first; its spread is then
    // taken against both earlier points and the larger one graded.
    if ((c1.a >= 0) == (c3.a >= 0))
        return 0;
    const double v = std::max(FlippedSpread(c3, c2), FlippedSpread(c3, c1));
    return std::min(TripleGrade(v), r);
}

MountResult CAlignerEQ::Align1(AlignPoint p)
{
    return CAligner::Align1(SkyNormalized(p));
}

MountResult CAlignerEQ::Align2(AlignPoint p1, AlignPoint p2)
{
    return CAligner::Align2(SkyNormalized(p1), SkyNormalized(p2));
}

MountResult CAlignerEQ::Align3(AlignPoint p1, AlignPoint p2, AlignPoint p3)
{
    return CAligner::Align3(SkyNormalized(p1), SkyNormalized(p2), SkyNormalized(p3));
}

void CAlignerEQ::ResetDefaultModel()
{
    // Identity in the north; in the south, negating y and z turns the vector (0, 0, −1) into (0,
    // 0, 1), so the south pole also ends at +π/2.
    Matrix33 m1 = MatDiagonal(1);
    if (GetLocation()->latitude < 0) {
        m1(1, 1) = -1;
        m1(2, 2) = -1;
    }
    Matrix33 m2 = m1;
    MatInvertInPlace(m2);
    SetRotation(m1, m2);
}

double CAlignerEQ::GetModelError()
{
    const bool northern = GetLocation()->latitude >= 0;
    U_ASTRO_COORD pole = northern ? U_ASTRO_COORD{-45 * kDeg, kPi / 2} : U_ASTRO_COORD{45 * kDeg, -kPi / 2};
    U_ASTRO_COORD m;
    SkyToMount(pole, m, true);
    // The default model of either hemisphere puts that hemisphere's pole on the polar axis,
    // at a second angle of +π/2; the error is the model's distance from there.
    return std::fabs(m.b - kPi / 2);
}

int32_t CAlignerEQ::CheckPoint(double hourAngle, double declination, double azimuthError, double altitudeError)
{
    // The altitude-error test runs only for errors of 4' or more; a smaller error skips it. The
    // sign follows the hemisphere.
    if (altitudeError >= kFourArcmin) {
        const double e = GetLocation()->latitude < 0 ? -altitudeError : altitudeError;
        const double dDec = e * std::cos(hourAngle);
        // The hour-angle shift is scaled by cos δ below to turn it into arc on the sky: a 10'
        // error at an hour angle of 90° and declination 0 moves neither coordinate, so the point
        // returns 0.
        const double dH = std::tan(declination) * e * std::sin(hourAngle);
        if (std::fabs(dDec) < kTwoArcmin && std::fabs(dH) * std::cos(declination) < kTwoArcmin)
            return 0;
    }
    if (azimuthError >= kFourArcmin) {
        // The azimuth error is applied by moving the point in azimuth at fixed altitude and
        // converting back, then comparing with the unmoved coordinates.
        const U_ASTRO_COORD hor = EquatorialToHorizontalHere({hourAngle, declination});
        const U_ASTRO_COORD moved = HorizontalToEquatorialHere({hor.a + azimuthError, hor.b});
        if (std::fabs(moved.b - declination) < kTwoArcmin
            && std::fabs(moved.a - hourAngle) * std::cos(declination) < kTwoArcmin)
            return 0;
    }
    return 5;
}
