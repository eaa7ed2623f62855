#pragma once

#include "CAligner.h"

// Pointing model of an alt-azimuth mount: first axis azimuth from North through East, second
// axis altitude. Its default model is the horizontal rotation at the site's latitude.
class CAlignerAz : public CAligner {
public:
    explicit CAlignerAz(PITCH_LIMIT& limits);

    // Unwraps the azimuth to the turn nearest near.a.
    void SkyToMountNear(U_ASTRO_COORD& sky, const U_ASTRO_COORD& near, U_ASTRO_COORD& out,
                        bool applyTerms) override;
    // One side only: as SkyToMountNear, side ignored.
    void SkyToMountSide(U_ASTRO_COORD& sky, const U_ASTRO_COORD& near, const bool& side, U_ASTRO_COORD& out,
                        bool applyTerms) override;
    // Always false: the model has a single side.
    std::unique_ptr<bool> GetSide(U_ASTRO_COORD mount) override;
    double NormalizeAxisAngle(int32_t axis, double angle) override;
    int RateAlignment2(U_ASTRO_COORD c1, U_ASTRO_COORD c2, int n) override;
    int RateAlignment3(U_ASTRO_COORD c1, U_ASTRO_COORD c2, U_ASTRO_COORD c3) override;
    MountResult Align1(AlignPoint p) override;
    MountResult Align2(AlignPoint p1, AlignPoint p2) override;
    MountResult Align3(AlignPoint p1, AlignPoint p2, AlignPoint p3) override;
    void ResetDefaultModel() override;
    double GetModelError() override;
    int RatePoint(U_ASTRO_COORD sky) override;
};
