/*
 * Tests the pointing models CAlignerAz and CAlignerEQ. It covers their default rotation built from
 * the site, the sky-to-mount mapping and its inverse with zero-offset, collimation and
 * non-perpendicularity terms, side choice and azimuth unwrapping, axis rates, reaction to site
 * changes, one-, two- and three-point alignments, and the ratings that grade candidate points and
 * point sets. Sky positions are hour angle and declination in radians. KnownModel is given a
 * chosen rotation and terms and produces mount angles through PointOf; a fresh model aligned on
 * those points must reproduce them. Fixture supplies the pitch limits and the side-mode value the
 * models read.
 */
#include "AstroTestSupport.h"
#include "astro/AstroFrames.h"
#include "astro/CAlignerAz.h"
#include "astro/CAlignerEQ.h"
#include "astro/SkyHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kArcmin = kDeg / 60;

// A model with a chosen rotation and terms, to generate the mount angles of a known mount.
template <typename Model>
class KnownModel : public Model {
public:
    using Model::Model;
    // Sets the rotation with its inverse and the two terms directly. The ASSERT fails the test if
    // m1 cannot be inverted.
    void Set(const Matrix33& m1, double z, double c)
    {
        Matrix33 m2 = m1;
        ASSERT_EQ(MatInvertInPlace(m2), 0);
        this->SetRotation(m1, m2);
        this->zeroOffset = z;
        this->collimation = c;
    }
    // Exposes the current sky-to-mount matrix, so a test can tilt the default rotation instead of
    // replacing it.
    const Matrix33& Rotation() const { return this->skyToMount; }
};

Matrix33 SmallTilt(double aboutX, double aboutY, double aboutZ)
{
    // Rotation by angle about axis i: the identity with its 2×2 block on the other two axes, j =
    // i+1 and k = i+2 mod 3. For example, axis 0 rotates the y–z plane.
    auto axis = [](int i, double angle) {
        Matrix33 r = MatDiagonal(1);
        const int j = (i + 1) % 3, k = (i + 2) % 3;
        r(j, j) = std::cos(angle);
        r(j, k) = -std::sin(angle);
        r(k, j) = std::sin(angle);
        r(k, k) = std::cos(angle);
        return r;
    };
    // The three rotations are combined with MatMulInPlace in the order x, y, z.
    Matrix33 m = axis(0, aboutX);
    MatMulInPlace(m, axis(1, aboutY));
    MatMulInPlace(m, axis(2, aboutZ));
    return m;
}

AlignPoint PointOf(CAligner& truth, U_ASTRO_COORD sky)
{
    AlignPoint p{sky, {}};
    // SkyToMount normalises the hour angle in its argument, so a copy is passed to keep p.sky as
    // given.
    U_ASTRO_COORD s = sky;
    truth.SkyToMount(s, p.mount, true);
    return p;
}

void ExpectSameMount(CAligner& model, CAligner& truth, U_ASTRO_COORD sky, double tol)
{
    // Each model gets its own copy for the same reason. Mount angles are compared modulo 2π.
    U_ASTRO_COORD s1 = sky, s2 = sky, m1, m2;
    model.SkyToMount(s1, m1, true);
    truth.SkyToMount(s2, m2, true);
    EXPECT_NEAR(NormalizeAngleSigned(m1.a - m2.a), 0.0, tol) << sky.a << " " << sky.b;
    EXPECT_NEAR(NormalizeAngleSigned(m1.b - m2.b), 0.0, tol) << sky.a << " " << sky.b;
}

struct Fixture : ::testing::Test {
    // PointRatings changes lower and upper after the models are built, and their ratings follow
    // those changes.
    PITCH_LIMIT limits;
    // CAlignerEQ is given this address and follows later changes to the value, as
    // SideChoiceAndNormalisation shows.
    int32_t sideMode = 0;
};

} // namespace

using AlignerAz = Fixture;
using AlignerEQ = Fixture;
using Aligner = Fixture;

TEST_F(AlignerAz, DefaultModelIsTheHorizontalFrame)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerAz model(limits);
    U_ASTRO_COORD sky{0, 0}, m;
    model.SkyToMount(sky, m, true);
    // Hour angle 0 on the equator at latitude 45° is due south, at azimuth ±π, with altitude 45°.
    EXPECT_NEAR(std::fabs(m.a), kPi, 1e-15);
    EXPECT_NEAR(m.b, 45 * kDeg, 1e-15);
    // With the last argument false, the default model must equal EquatorialToHorizontalHere at the
    // site latitude.
    for (double ha = -3; ha < 3.1; ha += 0.7) {
        for (double dec = -1.2; dec < 1.3; dec += 0.4) {
            U_ASTRO_COORD s{ha, dec};
            model.SkyToMount(s, m, false);
            const U_ASTRO_COORD hor = EquatorialToHorizontalHere({ha, dec});
            EXPECT_NEAR(NormalizeAngleSigned(m.a - hor.a), 0.0, 1e-12);
            EXPECT_NEAR(m.b, hor.b, 1e-12);
        }
    }
    // The model error equals the 45° site latitude.
    EXPECT_NEAR(model.GetModelError(), 45 * kDeg, 1e-12);
    // The azimuthal model reports side false.
    EXPECT_FALSE(*model.GetSide(m));
    // The azimuthal model leaves a negative second-axis angle as it is.
    EXPECT_EQ(model.NormalizeAxisAngle(1, -100 * kDeg), -100 * kDeg);
}

TEST_F(AlignerAz, ModelErrorOfTheDefaultModelIsTheLatitude)
{
    for (double lat : {30.0, -20.0, 0.0, 70.0}) {
        SiteScope site(0.0, lat * kDeg);
        CAlignerAz model(limits);
        EXPECT_NEAR(model.GetModelError(), std::fabs(lat) * kDeg, 1e-12) << lat;
    }
}

TEST_F(AlignerAz, NearUnwrapsTheAzimuth)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerAz model(limits);
    // The sky position of azimuth −3.0, altitude 0.5 at this site.
    const U_ASTRO_COORD target = HorizontalToEquatorialHere({-3.0, 0.5});
    U_ASTRO_COORD sky = target, out;
    // Near 3.0 the azimuth comes back as 2π − 3.0 ≈ 3.283, the turn closest to the hint, and the
    // altitude is unchanged.
    model.SkyToMountNear(sky, {3.0, 0.2}, out, true);
    EXPECT_NEAR(out.a, kTwoPi - 3.0, 1e-12);
    EXPECT_NEAR(out.b, 0.5, 1e-12);
    sky = target;
    // Near −3.1 the plain −3.0 is already the closest.
    model.SkyToMountNear(sky, {-3.1, 0.2}, out, true);
    EXPECT_NEAR(out.a, -3.0, 1e-12);
    // The unwrapped angle is kept within one turn either way of zero.
    const U_ASTRO_COORD westish = HorizontalToEquatorialHere({3.0, 0.5});
    sky = westish;
    model.SkyToMountSide(sky, {-3.0, 0.2}, true, out, true);
    // SkyToMountSide with a hint of −3.0 unwraps azimuth 3.0 to 3.0 − 2π ≈ −3.283.
    EXPECT_NEAR(out.a, 3.0 - kTwoPi, 1e-12);
    sky = westish;
    // From 8.0 the closest turn would be 3.0 + 2π ≈ 9.283, which lies more than one turn from
    // zero, so 3.0 is returned.
    model.SkyToMountNear(sky, {8.0, 0.2}, out, true);
    EXPECT_NEAR(out.a, 3.0, 1e-12);
}

TEST_F(AlignerEQ, SideChoiceAndNormalisation)
{
    SiteScope site(0.0, 40 * kDeg);
    CAlignerEQ model(limits, &sideMode);
    U_ASTRO_COORD sky{15 * kDeg, 30 * kDeg}, m;
    // At latitude 40° a positive hour angle puts the mount on the flipped side. The first axis is
    // 15° − 180° = −165° and the second axis 180° − 30° = 150°.
    model.SkyToMount(sky, m, false);
    EXPECT_NEAR(m.a, -165 * kDeg, 1e-12);
    EXPECT_NEAR(m.b, 150 * kDeg, 1e-12);
    // A negative hour angle stays unflipped, and the mount angles equal the hour angle and
    // declination.
    sky = {-15 * kDeg, 30 * kDeg};
    model.SkyToMount(sky, m, false);
    EXPECT_NEAR(m.a, -15 * kDeg, 1e-12);
    EXPECT_NEAR(m.b, 30 * kDeg, 1e-12);
    // The hour angle is normalised in the caller's argument.
    sky = {kTwoPi - 15 * kDeg, 30 * kDeg};
    // 2π − 15° is rewritten to −15° in sky itself.
    model.SkyToMount(sky, m, false);
    EXPECT_NEAR(sky.a, -15 * kDeg, 1e-12);

    for (bool side : {true, false}) {
        sky = {50 * kDeg, 20 * kDeg};
        // With each side forced, GetSide reports it back, the first axis stays in (−3π/2, π/2],
        // and MountToSky recovers the sky position.
        model.SkyToMountSide(sky, {}, side, m, true);
        EXPECT_EQ(*model.GetSide(m), side);
        EXPECT_GT(m.a, -3 * kPi / 2);
        EXPECT_LE(m.a, kPi / 2);
        U_ASTRO_COORD back;
        model.MountToSky(m, back, true);
        EXPECT_NEAR(back.a, 50 * kDeg, 1e-12);
        EXPECT_NEAR(back.b, 20 * kDeg, 1e-12);
    }

    // Near follows the mount's side mode, read at every use.
    for (int32_t mode : {0, 1, 2, 7}) {
        // Only mode 1 keeps this position west of the meridian unflipped; 0, 2 and 7 flip it. The
        // value is changed after construction, so each call follows the current value.
        sideMode = mode;
        sky = {15 * kDeg, 30 * kDeg};
        model.SkyToMountNear(sky, {}, m, false);
        EXPECT_EQ(m.b > kPi / 2, mode != 1) << mode;
    }
    // The equatorial model turns a second-axis angle of −100° into 260°, and leaves −80° and
    // first-axis angles as they are.
    EXPECT_NEAR(model.NormalizeAxisAngle(1, -100 * kDeg), 260 * kDeg, 1e-12);
    EXPECT_EQ(model.NormalizeAxisAngle(0, -100 * kDeg), -100 * kDeg);
    EXPECT_EQ(model.NormalizeAxisAngle(1, -80 * kDeg), -80 * kDeg);
}

TEST_F(AlignerEQ, SouthernDefaultModel)
{
    SiteScope site(0.0, -35 * kDeg);
    CAlignerEQ model(limits, &sideMode);
    // Hour angle below 0 flips in the south; 0 exactly never flips.
    U_ASTRO_COORD sky{-15 * kDeg, -30 * kDeg}, m;
    // At latitude −35° the flip is mirrored: hour angle −15° flips, with the second axis above
    // π/2.
    model.SkyToMount(sky, m, false);
    EXPECT_GT(m.b, kPi / 2);
    // Hour angle 0 stays unflipped, and the second axis is 30°, the magnitude of the declination.
    sky = {0, -30 * kDeg};
    model.SkyToMount(sky, m, false);
    EXPECT_LT(m.b, kPi / 2);
    EXPECT_NEAR(m.b, 30 * kDeg, 1e-12);
}

// A perfect default model reports no error in either hemisphere.
TEST_F(AlignerEQ, ModelErrorOfThePerfectModelIsZero)
{
    for (double lat : {40 * kDeg, -35 * kDeg}) {
        SiteScope site(0.0, lat);
        CAlignerEQ model(limits, &sideMode);
        // The default equatorial model reports zero error at both latitudes.
        EXPECT_NEAR(model.GetModelError(), 0.0, 1e-12) << lat;
        // Setting only the first term, the zero offset, makes the model error equal to it.
        model.Reset(0.01, 0, 0);
        EXPECT_NEAR(model.GetModelError(), 0.01, 1e-12) << lat;
    }
}

// Sky to mount and back, with terms, for both models, both hemispheres and both sides.
TEST_F(Aligner, RoundTripsWithTerms)
{
    for (double lat : {50 * kDeg, -30 * kDeg}) {
        SiteScope site(0.0, lat);
        CAlignerAz az(limits);
        // Reset's three terms are the zero offset, collimation and non-perpendicularity, as
        // MountToSkyLeavesFirstAxisTermsOutNearThePoles shows term by term.
        az.Reset(0.004, -0.003, 0.002);
        CAlignerEQ eq(limits, &sideMode);
        eq.Reset(-0.002, 0.003, 0.001);
        // Hour angles from −3 to 3 and declinations from −1.4 to 1.4 rad; the inverse must recover
        // both to 1e-11.
        for (double ha = -3.0; ha < 3.1; ha += 0.5) {
            for (double dec = -1.4; dec < 1.45; dec += 0.35) {
                for (CAligner* model : {static_cast<CAligner*>(&az), static_cast<CAligner*>(&eq)}) {
                    U_ASTRO_COORD sky{ha, dec}, m, back;
                    model->SkyToMount(sky, m, true);
                    model->MountToSky(m, back, true);
                    EXPECT_NEAR(NormalizeAngleSigned(back.a - ha), 0.0, 1e-11) << lat << " " << ha << " " << dec;
                    EXPECT_NEAR(back.b, dec, 1e-11);
                }
                // The equatorial model is also checked with each side forced.
                for (bool side : {false, true}) {
                    U_ASTRO_COORD sky{ha, dec}, m, back;
                    eq.SkyToMountSide(sky, {}, side, m, true);
                    eq.MountToSky(m, back, true);
                    EXPECT_NEAR(NormalizeAngleSigned(back.a - ha), 0.0, 1e-11) << side << " " << ha << " " << dec;
                    EXPECT_NEAR(back.b, dec, 1e-11);
                }
            }
        }
    }
}

TEST_F(Aligner, MountToSkyLeavesFirstAxisTermsOutNearThePoles)
{
    SiteScope site(0.0, 50 * kDeg);
    CAlignerEQ model(limits, &sideMode);
    // Zero offset 0.001, collimation 0.002, non-perpendicularity 0.003.
    model.Reset(0.001, 0.002, 0.003);
    struct Case {
        double b;
        bool termsOnFirstAxis;
    };
    // Second-axis values are chosen so that, after the 0.001 zero offset is added, they sit 5' or
    // 7' from the poles at π/2, −π/2 and 3π/2. At 5' the first-axis terms are left out and at 7'
    // they are applied, so the cut-off lies between the two.
    const Case cases[] = {{kPi / 2 - 0.001 - 5 * kArcmin, false},
                          {kPi / 2 - 0.001 - 7 * kArcmin, true},
                          {-kPi / 2 - 0.001 + 5 * kArcmin, false},
                          {3 * kPi / 2 - 0.001 - 5 * kArcmin, false},
                          {0.3, true}};
    for (const Case& c : cases) {
        U_ASTRO_COORD mount{0.5, c.b}, out;
        model.MountToSky(mount, out, true);
        // MountToSky writes the corrected angles back into its mount argument, and the second axis
        // gains exactly the zero offset.
        EXPECT_EQ(mount.b, c.b + 0.001);
        // The applied terms are collimation 0.002 / cos b plus non-perpendicularity 0.003 · tan b,
        // with b the corrected second axis. For b = 0.301 they add about 0.00209 + 0.00093.
        const double expectedA = c.termsOnFirstAxis ? 0.5 + 0.002 / std::cos(mount.b) + 0.003 * std::tan(mount.b) : 0.5;
        EXPECT_EQ(mount.a, expectedA) << c.b;
    }
    const U_ASTRO_COORD c{0.5, 0.3};
    // Each Remove method undoes one term on its own: the zero offset is subtracted from the second
    // axis, and the other two terms from the first axis at the given second-axis angle.
    EXPECT_EQ(model.RemoveZeroOffset(c).b, 0.3 - 0.001);
    EXPECT_EQ(model.RemoveCollimation(c).a, 0.5 - 0.002 / std::cos(0.3));
    EXPECT_EQ(model.RemoveNonPerpendicularity(c).a, 0.5 - 0.003 * std::tan(0.3));
    // Away from the poles the horizontal position matches the sky position's.
    for (double b = -1.2; b < 1.3; b += 0.3) {
        U_ASTRO_COORD mount{0.7, b}, sky;
        // MountToHorizontal must agree with converting the MountToSky result into the horizontal
        // frame.
        const U_ASTRO_COORD hor = model.MountToHorizontal(mount);
        model.MountToSky(mount, sky, true);
        const U_ASTRO_COORD expected = EquatorialToHorizontalHere(sky);
        EXPECT_NEAR(hor.a, expected.a, 1e-12);
        EXPECT_NEAR(hor.b, expected.b, 1e-12);
    }
}

TEST_F(Aligner, AxisRatesFollowTheSky)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerEQ eq(limits, &sideMode);
    // The equatorial model turns only its first axis, at the sidereal rate, wherever the target
    // is.
    const U_ASTRO_COORD eqRates = eq.AxisRatesForSkyRate({-0.4, 0.6}, kSiderealRate);
    EXPECT_NEAR(eqRates.a, kSiderealRate, 1e-18);
    EXPECT_NEAR(eqRates.b, 0.0, 1e-18);

    CAlignerAz az(limits);
    const double dt = 1.0;
    for (U_ASTRO_COORD sky : {U_ASTRO_COORD{-0.8, 0.3}, U_ASTRO_COORD{0.5, -0.2}, U_ASTRO_COORD{2.0, 1.0}}) {
        const U_ASTRO_COORD rates = az.AxisRatesForSkyRate(sky, kSiderealRate);
        // A central difference over hour angles one sidereal-rate second on either side; the
        // analytic rates must agree with it to 1e-12.
        U_ASTRO_COORD s0{sky.a - kSiderealRate * dt, sky.b}, s1{sky.a + kSiderealRate * dt, sky.b}, m0, m1;
        az.SkyToMount(s0, m0, false);
        az.SkyToMount(s1, m1, false);
        EXPECT_NEAR(rates.a, NormalizeAngleSigned(m1.a - m0.a) / (2 * dt), 1e-12) << sky.a;
        EXPECT_NEAR(rates.b, (m1.b - m0.b) / (2 * dt), 1e-12) << sky.a;
    }
}

TEST_F(Aligner, SiteChangeResetsOnlyAnUnalignedModel)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerAz model(limits);
    // The altitude of the equator on the meridian: 90° minus the latitude the model was built or
    // last reset with.
    auto altitudeOfEquator = [&] {
        U_ASTRO_COORD sky{0, 0}, m;
        model.SkyToMount(sky, m, false);
        return m.b;
    };
    // Changing the latitude alone leaves the model unchanged, so 45° is still used.
    GetLocation()->latitude = 30 * kDeg;
    EXPECT_NEAR(altitudeOfEquator(), 45 * kDeg, 1e-12);
    // After the change notification an unaligned model uses the new latitude: 90° − 30° = 60°.
    GetLocation()->NotifyChanged(nullptr);
    EXPECT_NEAR(altitudeOfEquator(), 60 * kDeg, 1e-12);

    // Align1 with one point returns 0 and marks the model aligned.
    ASSERT_EQ(model.Align1({{0.3, 0.4}, {2.0, 0.9}}), 0);
    EXPECT_TRUE(model.IsAligned());
    const double aligned = altitudeOfEquator();
    GetLocation()->latitude = 10 * kDeg;
    GetLocation()->NotifyChanged(nullptr);
    // An aligned model is unaffected by the site change; the result is compared exactly.
    EXPECT_EQ(altitudeOfEquator(), aligned);

    // Reset clears the alignment and its points and takes the current latitude: 10° gives 80°.
    // Notifications then apply again, so 20° gives 70°.
    model.Reset(0, 0, 0);
    EXPECT_FALSE(model.IsAligned());
    EXPECT_TRUE(model.Points().empty());
    EXPECT_NEAR(altitudeOfEquator(), 80 * kDeg, 1e-12);
    GetLocation()->latitude = 20 * kDeg;
    GetLocation()->NotifyChanged(nullptr);
    EXPECT_NEAR(altitudeOfEquator(), 70 * kDeg, 1e-12);
}

TEST_F(Aligner, DestroyedModelLeavesTheSite)
{
    SiteScope site(0.0, 45 * kDeg);
    {
        // Both models are destroyed before NotifyChanged. The test has no expectations; it only
        // requires that the notification completes.
        CAlignerEQ eq(limits, &sideMode);
        CAlignerAz az(limits);
    }
    GetLocation()->NotifyChanged(nullptr);
}

TEST_F(Aligner, OnePointAlignmentHitsItsPoint)
{
    for (double lat : {45 * kDeg, -30 * kDeg}) {
        SiteScope site(0.0, lat);
        CAlignerAz az(limits);
        CAlignerEQ eq(limits, &sideMode);
        for (CAligner* model : {static_cast<CAligner*>(&az), static_cast<CAligner*>(&eq)}) {
            // The hour angle is given with an extra 2π; the stored point must hold it normalised
            // to −0.6.
            const AlignPoint p{{-0.6 + kTwoPi, 0.5}, {1.1, 0.45}};
            ASSERT_EQ(model->Align1(p), 0);
            U_ASTRO_COORD sky = p.sky, m;
            // After one-point alignment the point's own sky position maps onto its recorded mount
            // angles.
            model->SkyToMount(sky, m, true);
            EXPECT_NEAR(NormalizeAngleSigned(m.a - p.mount.a), 0.0, 1e-12);
            EXPECT_NEAR(NormalizeAngleSigned(m.b - p.mount.b), 0.0, 1e-12);
            ASSERT_EQ(model->Points().size(), 1u);
            EXPECT_NEAR(model->Points()[0].sky.a, -0.6, 1e-12);
        }
    }
}

// Points generated by a mount with known rotation and terms give those terms back.
TEST_F(Aligner, AlignmentsRecoverAKnownMount)
{
    SiteScope site(0.0, 48 * kDeg);
    const double z = 0.01, c = 0.006;
    {
        KnownModel<CAlignerEQ> truth(limits, &sideMode);
        // A known equatorial mount: a small tilt, zero offset 0.01 and no collimation.
        truth.Set(SmallTilt(0.02, -0.015, 0.3), z, 0);
        CAlignerEQ model(limits, &sideMode);
        // Two points recover the zero offset to 1e-9, and the model then matches the truth at two
        // further positions.
        ASSERT_EQ(model.Align2(PointOf(truth, {-0.5, 0.2}), PointOf(truth, {-2.0, 0.9})), 0);
        EXPECT_NEAR(model.ZeroOffset(), z, 1e-9);
        EXPECT_EQ(model.Points().size(), 2u);
        for (U_ASTRO_COORD sky : {U_ASTRO_COORD{-1.0, 0.5}, U_ASTRO_COORD{-2.5, -0.3}})
            ExpectSameMount(model, truth, sky, 1e-9);
    }
    {
        KnownModel<CAlignerEQ> truth(limits, &sideMode);
        // With collimation 0.006 added, three points are used. Zero offset and collimation come
        // back within 2e-4, and the mapping within 1e-3.
        truth.Set(SmallTilt(0.02, -0.015, 0.3), z, c);
        CAlignerEQ model(limits, &sideMode);
        ASSERT_EQ(model.Align3(PointOf(truth, {-0.5, 0.2}), PointOf(truth, {-1.9, 1.0}), PointOf(truth, {1.2, 0.4})), 0);
        EXPECT_NEAR(model.ZeroOffset(), z, 2e-4);
        EXPECT_NEAR(model.Collimation(), c, 2e-4);
        EXPECT_EQ(model.Points().size(), 3u);
        for (U_ASTRO_COORD sky : {U_ASTRO_COORD{-1.0, 0.5}, U_ASTRO_COORD{1.5, 0.1}})
            ExpectSameMount(model, truth, sky, 1e-3);
    }
    {
        KnownModel<CAlignerAz> truth(limits);
        // The azimuthal truth keeps its site-derived default rotation, tilted further by this
        // small rotation.
        Matrix33 m1 = SmallTilt(0.01, 0.02, -0.4);
        MatMulInPlace(m1, truth.Rotation());
        truth.Set(m1, z, c);
        CAlignerAz model(limits);
        ASSERT_EQ(model.Align3(PointOf(truth, {-0.9, 0.3}), PointOf(truth, {0.2, 1.2}), PointOf(truth, {1.3, 0.1})), 0);
        EXPECT_NEAR(model.ZeroOffset(), z, 2e-4);
        EXPECT_NEAR(model.Collimation(), c, 2e-4);
        for (U_ASTRO_COORD sky : {U_ASTRO_COORD{-0.4, 0.6}, U_ASTRO_COORD{0.9, 0.2}})
            ExpectSameMount(model, truth, sky, 1e-3);
    }
}

// Coincident or axis-sharing points have no pair solution: never NaN, never a false success.
TEST_F(Aligner, SingularPointsGiveTheSingularResult)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerEQ model(limits, &sideMode);
    const AlignPoint same{{0, 0}, {0, 0}};
    double result = 1234;
    // Identical points give return value 1 from both pair solvers, and result keeps its earlier
    // value 1234.
    EXPECT_EQ(model.ZeroOffsetFromPair(same, same, result), 1);
    EXPECT_EQ(model.CollimationFromPair(same, same, result), 1);
    EXPECT_EQ(result, 1234);

    // A first alignment, so the failures below can be shown to leave the earlier state in place.
    ASSERT_EQ(model.Align1({{-0.3, 0.5}, {-0.3, 0.5}}), 0);
    const auto before = model.Points();
    // Singular two- and three-point alignments return 200.
    EXPECT_EQ(model.Align2(same, same), 200);
    EXPECT_EQ(model.Align3(same, same, same), 200);
    // Same first-axis angle, separations that agree: the zero-offset equation is 0/0.
    EXPECT_EQ(model.Align2({{-0.3, 0.2}, {-0.3, 0.2}}, {{-0.3, 0.7}, {-0.3, 0.7}}), 200);
    // After the 0/0 case the terms are still finite, the model is still aligned, and the point
    // list is still the one from Align1.
    EXPECT_TRUE(std::isfinite(model.ZeroOffset()));
    EXPECT_TRUE(std::isfinite(model.Collimation()));
    EXPECT_TRUE(model.IsAligned());
    ASSERT_EQ(model.Points().size(), before.size());
    EXPECT_EQ(model.Points()[0].sky.a, before[0].sky.a);

    CAlignerAz az(limits);
    // A fresh azimuthal model stays unaligned after a failed Align2.
    EXPECT_EQ(az.Align2(same, same), 200);
    EXPECT_FALSE(az.IsAligned());
}

TEST_F(Aligner, PointRatings)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerEQ eq(limits, &sideMode);
    CAlignerAz az(limits);
    // On the meridian at hour angle 0 the altitude is 90° − |45° − dec|.
    auto meridian = [](double altitudeDeg) { return U_ASTRO_COORD{0, (altitudeDeg - 45) * kDeg}; };
    struct Case {
        double altitudeDeg, lowerDeg, upperDeg;
        int base;
    };
    // Each case holds the altitude, the lower and upper limits in degrees, and the expected
    // rating. Points between 15° and 85° and inside the limits rate 5, all others 0; e.g. 20°
    // fails the 30° lower limit and 50° fails the 45° upper limit.
    const Case cases[] = {{14.99, 0, 90, 0}, {15.01, 0, 90, 5}, {84.99, 0, 90, 5}, {85.01, 0, 90, 0},
                          {20, 30, 90, 0},   {40, 30, 90, 5},   {50, 0, 45, 0},    {74.9, 0, 75, 5}};
    for (const Case& c : cases) {
        limits.lower = c.lowerDeg * kDeg;
        limits.upper = c.upperDeg * kDeg;
        const U_ASTRO_COORD sky = meridian(c.altitudeDeg);
        // CAligner::RatePoint calls the base rating directly, bypassing the equatorial override
        // checked at the end.
        EXPECT_EQ(eq.CAligner::RatePoint(sky), c.base) << c.altitudeDeg;
        EXPECT_EQ(eq.RateAlignment1(sky), c.base) << c.altitudeDeg;
        // The azimuthal model rates every case above 60° altitude 0.
        EXPECT_EQ(az.RatePoint(sky), c.altitudeDeg < 60 ? c.base : 0) << c.altitudeDeg;
    }
    limits = PITCH_LIMIT{0.0, 90 * kDeg};
    // The equatorial model wants |dec| < 75°: altitude 40° below the pole (dec 85°) is refused.
    EXPECT_EQ(eq.RatePoint({kPi, 85 * kDeg}), 0);
    // Declination 30° at hour angle −0.5 lies within the equatorial model's range and rates 5.
    EXPECT_EQ(eq.RatePoint({-0.5, 30 * kDeg}), 5);
}

TEST_F(AlignerEQ, SetRatings)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerEQ model(limits, &sideMode);
    // The fixed second point: 60° east of the meridian at declination 30°.
    const U_ASTRO_COORD east{-60 * kDeg, 30 * kDeg};
    EXPECT_EQ(model.RateAlignment2({10 * kDeg, 30 * kDeg}, {-10 * kDeg, 30 * kDeg}, 2), 0); // opposite sides
    // −10° and −60° are 50° apart in hour angle and rate 5; −40°, in the next check, is only 20°
    // from −60°.
    EXPECT_EQ(model.RateAlignment2({-10 * kDeg, 30 * kDeg}, east, 2), 5);
    EXPECT_EQ(model.RateAlignment2({-10 * kDeg, -25 * kDeg}, east, 2), 0); // declinations cancel
    EXPECT_EQ(model.RateAlignment2({-40 * kDeg, 30 * kDeg}, east, 2), 0);  // too close in hour angle
    // With three points the secant spread grades: sec 30° − sec 0° = 0.1547 gives 4.
    EXPECT_EQ(model.RateAlignment2({-10 * kDeg, 0.2}, east, 3), 4);

    // Points 1 and 3, at +30° and +20°, are both west of the meridian.
    EXPECT_EQ(model.RateAlignment3({30 * kDeg, 30 * kDeg}, east, {20 * kDeg, 30 * kDeg}), 0); // same side
    // Third point flipped: |sec(150°) − sec(30°)| = 2.309 against point 2, grade 3.
    EXPECT_EQ(model.RateAlignment3({-60 * kDeg, 30 * kDeg}, {-60 * kDeg, 30 * kDeg}, {60 * kDeg, 30 * kDeg}), 3);
}

TEST_F(AlignerAz, SetRatings)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerAz model(limits);
    // Builds sky positions at this site from azimuth and altitude in degrees.
    auto sky = [](double azDeg, double altDeg) { return HorizontalToEquatorialHere({azDeg * kDeg, altDeg * kDeg}); };
    EXPECT_EQ(model.RateAlignment2(sky(100, 30), sky(120, 30), 2), 0); // azimuths too close
    // Azimuths 100° and 170° are 70° apart and rate 5, where 20° apart rates 0.
    EXPECT_EQ(model.RateAlignment2(sky(100, 30), sky(170, 30), 2), 5);
    // sec 45° − sec 20° = 0.3500: grade 3.
    EXPECT_EQ(model.RateAlignment2(sky(100, 20), sky(170, 45), 3), 3);
    EXPECT_EQ(model.RateAlignment2(sky(100, 20), sky(170, 70), 3), 0); // above 60°

    // kA from points 3 and 2, kB from 1 and 3; the left-out point must be over 30° from point 3.
    EXPECT_EQ(model.RateAlignment3(sky(0, 55), sky(90, 20), sky(200, 50)), 3);
    // The left-out point at azimuth 195° is only 5° from point 3 at 200°, so the set rates 0. At
    // 90° it is 110° away and the set rates 3.
    EXPECT_EQ(model.RateAlignment3(sky(0, 55), sky(195, 45), sky(200, 50)), 0);
}

TEST_F(AlignerEQ, CheckPointSensitivity)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerEQ model(limits, &sideMode);
    // The result is 5 or 0 for a point and two offsets: 10' in the fourth argument rates 0 at
    // (π/2, 0) but 5 at (0, 0.3).
    EXPECT_EQ(model.CheckPoint(0.5, 0.3, 3 * kArcmin, 3 * kArcmin), 5);
    EXPECT_EQ(model.CheckPoint(kPi / 2, 0, 0, 10 * kArcmin), 0);
    EXPECT_EQ(model.CheckPoint(0, 0.3, 0, 10 * kArcmin), 5);
    // An azimuth error moves a point low in the east by more than 2'.
    EXPECT_EQ(model.CheckPoint(-kPi / 2, 0.1, 10 * kArcmin, 0), 5);
}

TEST_F(Aligner, AddReferencePointRatesBeforeAligning)
{
    SiteScope site(0.0, 45 * kDeg);
    CAlignerEQ model(limits, &sideMode);
    // A refused point returns 200 and is not added. Declination −1.2 rad never rises above the
    // horizon at latitude 45°.
    EXPECT_EQ(model.AddReferencePoint({{-0.5, -1.2}, {-0.5, -1.2}}), 200); // below the horizon
    EXPECT_FALSE(model.IsAligned());
    // An accepted point returns 0 and is stored.
    EXPECT_EQ(model.AddReferencePoint({{-0.5, 0.5}, {-0.49, 0.51}}), 0);
    EXPECT_EQ(model.Points().size(), 1u);
    // Hour angle −0.6 is only 0.1 rad from the stored −0.5.
    EXPECT_EQ(model.AddReferencePoint({{-0.6, 0.55}, {-0.6, 0.56}}), 200); // too close in hour angle
    EXPECT_EQ(model.Points().size(), 1u);
}
