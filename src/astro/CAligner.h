#pragma once

#include "AstroCoord.h"
#include "VectorMath.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Result of mount-level operations; the same alias as the mount layer's.
using MountResult = int32_t;

// One reference point: a sky position (hour angle, declination) and the axis angles at which
// the mount actually saw it, all in radians.
struct AlignPoint {
    U_ASTRO_COORD sky;
    U_ASTRO_COORD mount;
};

// Altitude limits of a mount in radians; owned by the mount, read by its pointing model.
struct PITCH_LIMIT {
    double lower = 0.0;
    double upper = 1.3089969389957472; // 75 degrees
};

// The pointing model of a mount: a rotation between the sky's frame and the mount's frame,
// followed by three small axis terms (second-axis zero offset Z, collimation C,
// non-perpendicularity N). Until it is aligned it is the default model of its geometry for the
// observer site, rebuilt whenever the site changes.
//
// Conversions run on the mount's worker threads while the main thread may realign or reset
// the model, so every operation that touches the model's state holds the model's lock
// (recursive: the operations call one another through the concrete model).
class CAligner {
public:
    explicit CAligner(PITCH_LIMIT& limits);
    virtual ~CAligner();
    CAligner(const CAligner&) = delete;
    CAligner& operator=(const CAligner&) = delete;

    // Sky (hour angle, declination) to axis angles. sky's hour angle is normalised in place.
    virtual void SkyToMount(U_ASTRO_COORD& sky, U_ASTRO_COORD& out, bool applyTerms);
    // As SkyToMount, on the solution the concrete model picks near the given axis angles.
    virtual void SkyToMountNear(U_ASTRO_COORD& sky, const U_ASTRO_COORD& near, U_ASTRO_COORD& out,
                                bool applyTerms) = 0;
    // As SkyToMount, on the given side of the mount where the model has sides.
    virtual void SkyToMountSide(U_ASTRO_COORD& sky, const U_ASTRO_COORD& near, const bool& side,
                                U_ASTRO_COORD& out, bool applyTerms) = 0;
    // The side of the mount that axis angles are on.
    virtual std::unique_ptr<bool> GetSide(U_ASTRO_COORD mount) = 0;
    // Axis angles to sky. With terms, the corrected axis angles are written back into mount.
    virtual void MountToSky(U_ASTRO_COORD& mount, U_ASTRO_COORD& out, bool applyTerms);
    virtual double NormalizeAxisAngle(int32_t axis, double angle) = 0;
    // Back to the default model with the given terms, unaligned, without points. Returns 0.
    virtual int Reset(double zeroOffset, double collimation, double nonPerpendicularity);
    // Ratings 0 (unusable) .. 5 of a one-, two- or three-point set; the last point is the newest.
    virtual int RateAlignment1(U_ASTRO_COORD c1);
    virtual int RateAlignment2(U_ASTRO_COORD c1, U_ASTRO_COORD c2, int n);
    virtual int RateAlignment3(U_ASTRO_COORD c1, U_ASTRO_COORD c2, U_ASTRO_COORD c3);
    // Alignments: 0 on success, 200 when the points give no solution.
    virtual MountResult Align1(AlignPoint p);
    virtual MountResult Align2(AlignPoint p1, AlignPoint p2);
    virtual MountResult Align3(AlignPoint p1, AlignPoint p2, AlignPoint p3);
    // Writes the geometry's default rotation pair for the current site.
    virtual void ResetDefaultModel() = 0;
    virtual double GetModelError() = 0;
    // 5 when the sky position's altitude is within 15..85 degrees and the mount's limits, else 0.
    virtual int RatePoint(U_ASTRO_COORD sky);

    // Azimuth and altitude of axis angles, terms applied at every second angle.
    U_ASTRO_COORD MountToHorizontal(U_ASTRO_COORD mount);
    // Axis rates (rad/s) that follow a sky position whose hour angle grows at rate; no terms.
    U_ASTRO_COORD AxisRatesForSkyRate(U_ASTRO_COORD sky, double rate);
    // Adds a point to the last three, rates the set and aligns on it.
    MountResult AddReferencePoint(AlignPoint p);

    // The zero offset that matches the two points' axis separation to their sky separation:
    // 0 and result set, or 1 (no solution) with result untouched.
    int ZeroOffsetFromPair(const AlignPoint& p1, const AlignPoint& p2, double& result);
    // The collimation that does the same on the first axis: 0 and result, or 1.
    int CollimationFromPair(const AlignPoint& p1, const AlignPoint& p2, double& result);
    U_ASTRO_COORD RemoveZeroOffset(U_ASTRO_COORD c);
    U_ASTRO_COORD RemoveCollimation(U_ASTRO_COORD c);
    U_ASTRO_COORD RemoveNonPerpendicularity(U_ASTRO_COORD c);

    bool IsAligned() const;
    std::vector<AlignPoint> Points() const;
    double ZeroOffset() const;
    double Collimation() const;
    double NonPerpendicularity() const;

protected:
    // Rating of two reference points (5 best, 0 unusable) from how far apart the secants of
    // their second coordinates are; both models grade pairs alike.
    static int PairGrade(double secantSpread);

    std::unique_lock<std::recursive_mutex> LockModel() const { return std::unique_lock(mutex_); }
    // Installs a rotation and its inverse.
    void SetRotation(const Matrix33& skyToMountRotation, const Matrix33& mountToSkyRotation);
    const PITCH_LIMIT& Limits() const { return *limits; }

    Matrix33 skyToMount;
    Matrix33 mountToSky;
    double zeroOffset = 0.0;
    double collimation = 0.0;
    double nonPerpendicularity = 0.0;

private:
    // Both axis corrections applied to measured axis angles (no pole guard).
    AlignPoint CorrectedMount(AlignPoint p) const;
    // M1 := Mm · Ms⁻¹, M2 := Ms · Mm⁻¹; false when either is singular or not finite.
    bool SolveRotation(const Matrix33& mm, const Matrix33& ms);
    MountResult Align2Body(AlignPoint p1, AlignPoint p2);
    MountResult Align3Body(AlignPoint p1, AlignPoint p2, AlignPoint p3);

    bool aligned = false;
    std::vector<AlignPoint> points;
    PITCH_LIMIT* limits;
    int32_t siteListenerId = -1;
    mutable std::recursive_mutex mutex_;
};
