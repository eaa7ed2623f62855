/*
 * Implements a mount pointing model: a pair of rotation matrices between sky unit vectors and
 * mount unit vectors, plus three axis terms added to the measured axis angles. Align1, Align2 and
 * Align3 start from the geometry's default model, estimate the terms from one to three reference
 * points and solve the rotation from them; AddReferencePoint keeps the three newest points and
 * picks among them. All fits and conversions hold one recursive lock, so fits can call public
 * helpers that lock again. A site listener rebuilds the model while it is unaligned.
 */
#include "CAligner.h"

#include "AstroFrames.h"
#include "AstroTime.h"
#include "CLocation.h"
#include "foundation/TimeUtil.h"

#include <cmath>

namespace {

constexpr MountResult kAligned = 0;
constexpr MountResult kSingularAlignment = 200;

constexpr double kArcmin = 0.0002908882086657216;
constexpr double kPoleGuard = 6 * kArcmin;
constexpr double kMinRatedAltitude = 0.2617993877991494;  // 15 degrees
constexpr double kMaxRatedAltitude = 1.48352986419518;    // 85 degrees
constexpr double kFiveDegrees = 0.08726646259971647;
constexpr double kOneSeventyFiveDegrees = 3.0543261909900767;
constexpr int kMaxRounds = 100;

bool IsFinite(const Matrix33& m)
{
    for (const auto& row : m.m)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

// Unit normal of the plane of two unit vectors.
Vector3 UnitNormal(Vector3 u, Vector3 v)
{
    // Parallel or opposite vectors give zero length here and non-finite components.
    const Vector3 n = VecCross(u, v);
    const double len = VecLength(n);
    return {n.x / len, n.y / len, n.z / len};
}

Matrix33 Columns(Vector3 c0, Vector3 c1, Vector3 c2)
{
    Matrix33 m;
    MatSetColumn(m, 0, c0.x, c0.y, c0.z);
    MatSetColumn(m, 1, c1.x, c1.y, c1.z);
    MatSetColumn(m, 2, c2.x, c2.y, c2.z);
    return m;
}

double CosSeparation(U_ASTRO_COORD s1, U_ASTRO_COORD s2)
{
    return std::sin(s1.b) * std::sin(s2.b) + std::cos(s1.b) * std::cos(s2.b) * std::cos(s1.a - s2.a);
}

} // namespace

CAligner::CAligner(PITCH_LIMIT& limits_) : limits(&limits_)
{
    // A site change rebuilds only an unaligned model; an aligned one keeps its fitted rotation and
    // terms.
    siteListenerId = GetLocation()->AddListener([this](CLocation*) {
        auto lock = LockModel();
        if (!aligned)
            Reset(0, 0, 0);
    });
}

CAligner::~CAligner()
{
    // Removing the listener stops the captured this from being used after destruction.
    GetLocation()->RemoveListener(siteListenerId);
}

void CAligner::SkyToMount(U_ASTRO_COORD& sky, U_ASTRO_COORD& out, bool applyTerms)
{
    auto lock = LockModel();
    sky.a = NormalizeAngleSigned(sky.a);
    const U_ASTRO_COORD m = VectorToSpherical(MatVec(skyToMount, SphericalToVector(sky)));
    if (applyTerms)
        out = {m.a - (collimation / std::cos(m.b) + nonPerpendicularity * std::tan(m.b)), m.b - zeroOffset};
    else
        out = m;
}

void CAligner::MountToSky(U_ASTRO_COORD& mount, U_ASTRO_COORD& out, bool applyTerms)
{
    auto lock = LockModel();
    if (applyTerms) {
        mount.b = mount.b + zeroOffset;
        const double b = mount.b;
        const double nb = NormalizeAngleSigned(b);
        // Near the second axis's poles the first-axis terms blow up; leave them out there.
        if (std::fabs(nb - kPi / 2) > kPoleGuard && std::fabs(nb + kPi / 2) > kPoleGuard)
            mount.a = mount.a + collimation / std::cos(b) + nonPerpendicularity * std::tan(b);
    }
    out = VectorToSpherical(MatVec(mountToSky, SphericalToVector(mount)));
}

U_ASTRO_COORD CAligner::MountToHorizontal(U_ASTRO_COORD mount)
{
    auto lock = LockModel();
    const double b = mount.b + zeroOffset;
    // Unlike MountToSky, the terms are added at every second-axis angle, and mount is not
    // modified.
    const double a = mount.a + collimation / std::cos(b) + nonPerpendicularity * std::tan(b);
    const U_ASTRO_COORD sky = VectorToSpherical(MatVec(mountToSky, SphericalToVector({a, b})));
    return EquatorialToHorizontalHere(sky);
}

U_ASTRO_COORD CAligner::AxisRatesForSkyRate(U_ASTRO_COORD sky, double rate)
{
    auto lock = LockModel();
    const Vector3 m = MatVec(skyToMount, SphericalToVector(sky));
    const double bm = VectorToSpherical(m).b;
    // rate times the derivative of (cos b cos a, cos b sin a, sin b) with respect to a.
    const Vector3 v{rate * (-std::cos(sky.b) * std::sin(sky.a)), rate * (std::cos(sky.b) * std::cos(sky.a)), 0.0};
    const Vector3 dm = MatVec(skyToMount, v);
    const Vector3 e{0, 0, 1};
    // Unit direction perpendicular to m and toward the mount's z axis, along which the second-axis
    // angle grows.
    const Vector3 n = VecNormalize(VecSub(e, VecProjection(e, m)));
    // The component of the mount velocity along n gives the second-axis rate; its sign follows
    // pb.z.
    const Vector3 pb = VecProjection(dm, n);
    const Vector3 w = VecSub(dm, pb);
    const Vector3 mxy = VecSub(m, VecProjection(m, e));
    const Vector3 c = VecCross(mxy, w);
    // The remainder w moves the first axis: its angular rate is |w| / cos(bm), signed by which way
    // w turns about z.
    const double first = (c.z > 0 ? VecLength(w) : -VecLength(w)) / std::cos(bm);
    const double second = pb.z > 0 ? VecLength(pb) : -VecLength(pb);
    return {first, second};
}

int CAligner::Reset(double zeroOffset_, double collimation_, double nonPerpendicularity_)
{
    auto lock = LockModel();
    ResetDefaultModel();
    zeroOffset = zeroOffset_;
    collimation = collimation_;
    nonPerpendicularity = nonPerpendicularity_;
    aligned = false;
    points.clear();
    return 0;
}

int CAligner::RatePoint(U_ASTRO_COORD sky)
{
    const double h = AltitudeFromHADec(sky);
    const PITCH_LIMIT& lim = Limits();
    // The altitude must lie within both the fixed 15..85 degree band and the mount's pitch limits.
    if (h < kMinRatedAltitude || h < lim.lower || h > kMaxRatedAltitude || h > lim.upper)
        return 0;
    return 5;
}

int CAligner::RateAlignment1(U_ASTRO_COORD c1)
{
    return RatePoint(c1);
}

int CAligner::RateAlignment2(U_ASTRO_COORD, U_ASTRO_COORD c2, int)
{
    // Only the newest point is rated here; AddReferencePoint calls all three ratings, so together
    // they cover every point of the set.
    return RatePoint(c2);
}

int CAligner::RateAlignment3(U_ASTRO_COORD, U_ASTRO_COORD, U_ASTRO_COORD c3)
{
    return RatePoint(c3);
}

int CAligner::ZeroOffsetFromPair(const AlignPoint& p1, const AlignPoint& p2, double& result)
{
    auto lock = LockModel();
    const double b1 = zeroOffset + p1.mount.b;
    const double b2 = zeroOffset + p2.mount.b;
    const double a1 = p1.mount.a + collimation / std::cos(b1) + nonPerpendicularity * std::tan(b1);
    const double a2 = p2.mount.a + collimation / std::cos(b2) + nonPerpendicularity * std::tan(b2);
    // From 2·cos(sep) = (1 + cos dA)·cos(b1 − b2) + (cos dA − 1)·cos(b1 + b2). A common change of
    // zero offset leaves b1 − b2 fixed, so x is the cosine that the corrected b1 + b2 must have.
    const double k = 2 * CosSeparation(p1.sky, p2.sky);
    const double dA = a1 - a2;
    const double x = (k - (1 + std::cos(dA)) * std::cos(b1 - b2)) / (std::cos(dA) - 1);
    if (std::fabs(x) > 1)
        return 1;
    const double s = NormalizeAngleSigned(b1 + b2);
    const double q = std::acos(x);
    // Of ±acos(x), the root on the same side as the current sum is kept. Half the change of the
    // sum is the change of zero offset; for example, s = 0.4 and d = 0.5 give Z + 0.05.
    const double d = s < 0 ? -q : q;
    const double z = zeroOffset + (d - s) / 2;
    // Points that share a first-axis angle make the equation 0/0: no solution, not NaN.
    if (!std::isfinite(z))
        return 1;
    result = z;
    return 0;
}

int CAligner::CollimationFromPair(const AlignPoint& p1, const AlignPoint& p2, double& result)
{
    auto lock = LockModel();
    const double b1 = zeroOffset + p1.mount.b;
    const double b2 = zeroOffset + p2.mount.b;
    const double cosSep = CosSeparation(p1.sky, p2.sky);
    // y is the cosine that the corrected first-axis difference must have, from cos sep = sin b1
    // sin b2 + cos b1 cos b2 cos ΔA.
    const double y = (cosSep - std::sin(b1) * std::sin(b2)) / (std::cos(b1) * std::cos(b2));
    if (std::fabs(y) > 1)
        return 1;
    // Only non-perpendicularity is applied, because collimation is the unknown.
    const double u1 = p1.mount.a + nonPerpendicularity * std::tan(b1);
    const double u2 = p2.mount.a + nonPerpendicularity * std::tan(b2);
    const double dU = NormalizeAngleSigned(u1 - u2);
    const double q = std::acos(y);
    const double d = dU > 0 ? q : -q;
    // ΔA = dU + c·(sec b1 − sec b2), solved for c with the root that keeps the sign of dU.
    const double c = (d - dU) / (1 / std::cos(b1) - 1 / std::cos(b2));
    // Points that share a second-axis angle make the equation 0/0: no solution, not NaN.
    if (!std::isfinite(c))
        return 1;
    result = c;
    return 0;
}

U_ASTRO_COORD CAligner::RemoveZeroOffset(U_ASTRO_COORD c)
{
    auto lock = LockModel();
    return {c.a, c.b - zeroOffset};
}

U_ASTRO_COORD CAligner::RemoveCollimation(U_ASTRO_COORD c)
{
    auto lock = LockModel();
    // The secant is taken at c.b as passed, and there is no pole guard as in MountToSky.
    return {c.a - collimation / std::cos(c.b), c.b};
}

U_ASTRO_COORD CAligner::RemoveNonPerpendicularity(U_ASTRO_COORD c)
{
    auto lock = LockModel();
    return {c.a - nonPerpendicularity * std::tan(c.b), c.b};
}

AlignPoint CAligner::CorrectedMount(AlignPoint p) const
{
    // No lock of its own: it is called only from the Align bodies, which run under the model lock.
    p.mount.b = zeroOffset + p.mount.b;
    p.mount.a = p.mount.a + collimation / std::cos(p.mount.b) + nonPerpendicularity * std::tan(p.mount.b);
    return p;
}

void CAligner::SetRotation(const Matrix33& skyToMountRotation, const Matrix33& mountToSkyRotation)
{
    auto lock = LockModel();
    skyToMount = skyToMountRotation;
    mountToSky = mountToSkyRotation;
}

bool CAligner::SolveRotation(const Matrix33& mm, const Matrix33& ms)
{
    Matrix33 msInverse = ms;
    Matrix33 mmInverse = mm;
    // M1·ms = mm, so M1 carries sky vectors onto mount vectors and M2 carries them back; on any
    // failure the model is left unchanged.
    if (MatInvertInPlace(msInverse) != 0 || MatInvertInPlace(mmInverse) != 0)
        return false;
    Matrix33 m1 = mm;
    MatMulInPlace(m1, msInverse);
    Matrix33 m2 = ms;
    MatMulInPlace(m2, mmInverse);
    if (!IsFinite(m1) || !IsFinite(m2))
        return false;
    skyToMount = m1;
    mountToSky = m2;
    return true;
}

MountResult CAligner::Align1(AlignPoint p)
{
    auto lock = LockModel();
    ResetDefaultModel();
    AlignPoint copy = p;
    U_ASTRO_COORD q;
    // Axis angles that the default model predicts, without terms; copy.sky receives its normalised
    // hour angle.
    SkyToMount(copy.sky, q, false);
    // The whole second-axis mismatch becomes the zero offset, and the first-axis mismatch becomes
    // a turn of the rotation.
    zeroOffset = q.b - p.mount.b;
    const double dA = q.a - p.mount.a;
    // A turn about the mount's first axis by −dA.
    Matrix33 r = MatDiagonal(1);
    r(0, 0) = std::cos(dA);
    r(0, 1) = std::sin(dA);
    r(1, 0) = -std::sin(dA);
    r(1, 1) = std::cos(dA);
    MatMulInPlace(r, skyToMount);
    skyToMount = r;
    mountToSky = skyToMount;
    if (MatInvertInPlace(mountToSky) != 0 || !IsFinite(skyToMount) || !IsFinite(mountToSky))
        return kSingularAlignment;
    points = {copy};
    aligned = true;
    return kAligned;
}

MountResult CAligner::Align2(AlignPoint p1, AlignPoint p2)
{
    auto lock = LockModel();
    try {
        return Align2Body(p1, p2);
    } catch (...) {
        // An exception from the fit is reported and counts as no solution.
        ExceptionHook();
        return kSingularAlignment;
    }
}

MountResult CAligner::Align2Body(AlignPoint p1, AlignPoint p2)
{
    ResetDefaultModel();
    AlignPoint c1 = p1;
    AlignPoint c2 = p2;
    U_ASTRO_COORD q1, q2;
    SkyToMount(c1.sky, q1, false);
    SkyToMount(c2.sky, q2, false);
    // The starting estimate is the mean second-axis mismatch of the two points; ZeroOffsetFromPair
    // then refines it from their separation.
    zeroOffset = ((q1.b - p1.mount.b) + (q2.b - p2.mount.b)) / 2;
    double z = 0;
    if (ZeroOffsetFromPair(c1, c2, z) != 0)
        return kSingularAlignment;
    zeroOffset = z;
    c1 = CorrectedMount(c1);
    c2 = CorrectedMount(c2);

    const Vector3 u1 = SphericalToVector(c1.mount);
    const Vector3 u2 = SphericalToVector(c2.mount);
    const Vector3 s1 = SphericalToVector(c1.sky);
    const Vector3 s2 = SphericalToVector(c2.sky);
    // Each third column is the normal of its pair's plane, so two points whose vectors are neither
    // equal nor opposite give invertible 3×3 matrices.
    if (!SolveRotation(Columns(u1, u2, UnitNormal(u1, u2)), Columns(s1, s2, UnitNormal(s1, s2))))
        return kSingularAlignment;
    points = {c1, c2};
    aligned = true;
    return kAligned;
}

MountResult CAligner::Align3(AlignPoint p1, AlignPoint p2, AlignPoint p3)
{
    auto lock = LockModel();
    try {
        return Align3Body(p1, p2, p3);
    } catch (...) {
        ExceptionHook();
        return kSingularAlignment;
    }
}

MountResult CAligner::Align3Body(AlignPoint p1, AlignPoint p2, AlignPoint p3)
{
    ResetDefaultModel();
    AlignPoint c[3] = {p1, p2, p3};
    U_ASTRO_COORD q[3];
    for (int i = 0; i < 3; ++i)
        SkyToMount(c[i].sky, q[i], false);

    // Secant spreads of points 1 and 2 against point 3, using predicted second angles for the
    // first two and the measured one for the third.
    const double k1 = std::fabs(1 / std::cos(q[0].b) - 1 / std::cos(p3.mount.b));
    const double k2 = std::fabs(1 / std::cos(q[1].b) - 1 / std::cos(p3.mount.b));
    zeroOffset = ((q[0].b - p1.mount.b) + (q[1].b - p2.mount.b) + (q[2].b - p3.mount.b)) / 3;

    // The partner of point 3 for the collimation: a point well apart from it on the first axis.
    const double d13 = std::fabs(NormalizeAngleSigned(p1.mount.a - p3.mount.a));
    const double d23 = std::fabs(NormalizeAngleSigned(p2.mount.a - p3.mount.a));
    int partner;
    // First-axis separations near 0 or 180 degrees make y ≈ ±1, where acos is ill-conditioned, so
    // such a point is not paired with point 3.
    if (d13 < kFiveDegrees || d13 > kOneSeventyFiveDegrees)
        partner = 1;
    else if (d23 <= kFiveDegrees || d23 >= kOneSeventyFiveDegrees)
        partner = 0;
    else
        partner = k2 > k1 ? 1 : 0;

    bool settled = false;
    // Zero offset and collimation depend on each other. Each round refits one from the other's
    // latest value, until both move by less than one arcminute or 100 rounds pass.
    for (int round = 0; round < kMaxRounds && !settled; ++round) {
        double zn = 0;
        if (ZeroOffsetFromPair(c[0], c[1], zn) != 0)
            return kSingularAlignment;
        const double dZ = zeroOffset - zn;
        zeroOffset = zn;
        double cn = 0;
        if (CollimationFromPair(c[partner], c[2], cn) != 0)
            return kSingularAlignment;
        const double dC = collimation - cn;
        collimation = cn;
        settled = std::fabs(dZ) < kArcmin && std::fabs(dC) < kArcmin;
    }
    if (!settled)
        return kSingularAlignment;

    Vector3 u[3], s[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = CorrectedMount(c[i]);
        u[i] = SphericalToVector(c[i].mount);
        s[i] = SphericalToVector(c[i].sky);
    }
    if (!SolveRotation(Columns(u[0], u[1], u[2]), Columns(s[0], s[1], s[2])))
        return kSingularAlignment;
    points = {c[0], c[1], c[2]};
    aligned = true;
    return kAligned;
}

MountResult CAligner::AddReferencePoint(AlignPoint p)
{
    auto lock = LockModel();
    // The fit runs on a copy, so the stored points change only when an alignment succeeds.
    std::vector<AlignPoint> list = points;
    // Only the three newest points are kept; the oldest drops out when a fourth arrives.
    if (list.size() > 2)
        list.erase(list.begin());
    list.push_back(p);
    const int n = static_cast<int>(list.size());
    if (RateAlignment1(list[0].sky) == 0)
        return kSingularAlignment;
    if (n >= 2 && RateAlignment2(list[0].sky, list[1].sky, n) == 0)
        return kSingularAlignment;
    if (n == 3 && RateAlignment3(list[0].sky, list[1].sky, list[2].sky) == 0)
        return kSingularAlignment;
    switch (n) {
    case 1:
        return Align1(list[0]);
    case 2:
        return Align2(list[0], list[1]);
    default:
        return Align3(list[0], list[1], list[2]);
    }
}

bool CAligner::IsAligned() const
{
    auto lock = LockModel();
    return aligned;
}

std::vector<AlignPoint> CAligner::Points() const
{
    auto lock = LockModel();
    return points;
}

double CAligner::ZeroOffset() const
{
    auto lock = LockModel();
    return zeroOffset;
}

double CAligner::Collimation() const
{
    auto lock = LockModel();
    return collimation;
}

double CAligner::NonPerpendicularity() const
{
    auto lock = LockModel();
    return nonPerpendicularity;
}

int CAligner::PairGrade(double secantSpread)
{
    // For example, a spread of 0.25 grades 4, and 0.8 or more is unusable.
    if (secantSpread < 0.1)
        return 5;
    if (secantSpread < 0.3)
        return 4;
    if (secantSpread < 0.6)
        return 3;
    if (secantSpread < 0.8)
        return 2;
    return 0;
}
