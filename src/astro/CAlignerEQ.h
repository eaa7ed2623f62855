#pragma once

#include "CAligner.h"

// Pointing model of an equatorial mount: first axis the polar (hour-angle) axis, second the
// declination axis. A sky position can be reached on either side; (a + π, π − b) is the
// flipped form of (a, b), and second-axis angles above π/2 mean the flipped side.
class CAlignerEQ : public CAligner {
public:
    // sideMode belongs to the mount and is read at every use: 0 automatic, 1 never flipped,
    // 2 always flipped; any other value behaves as 0.
    CAlignerEQ(PITCH_LIMIT& limits, const int32_t* sideMode);

    // Chooses the side automatically.
    void SkyToMount(U_ASTRO_COORD& sky, U_ASTRO_COORD& out, bool applyTerms) override;
    // Uses the mount's side mode; near is ignored.
    void SkyToMountNear(U_ASTRO_COORD& sky, const U_ASTRO_COORD& near, U_ASTRO_COORD& out,
                        bool applyTerms) override;
    // The given side, first angle in (−3π/2, π/2]; near is ignored.
    void SkyToMountSide(U_ASTRO_COORD& sky, const U_ASTRO_COORD& near, const bool& side, U_ASTRO_COORD& out,
                        bool applyTerms) override;
    std::unique_ptr<bool> GetSide(U_ASTRO_COORD mount) override;
    // Second-axis angles below −π/2 are raised by 2π.
    double NormalizeAxisAngle(int32_t axis, double angle) override;
    int RateAlignment2(U_ASTRO_COORD c1, U_ASTRO_COORD c2, int n) override;
    int RateAlignment3(U_ASTRO_COORD c1, U_ASTRO_COORD c2, U_ASTRO_COORD c3) override;
    MountResult Align1(AlignPoint p) override;
    MountResult Align2(AlignPoint p1, AlignPoint p2) override;
    MountResult Align3(AlignPoint p1, AlignPoint p2, AlignPoint p3) override;
    void ResetDefaultModel() override;
    double GetModelError() override;
    int RatePoint(U_ASTRO_COORD sky) override;

    // 0 when a polar-axis error of the given size would move the point by less than 2' in
    // either coordinate (the point cannot reveal it), else 5.
    virtual int32_t CheckPoint(double hourAngle, double declination, double azimuthError, double altitudeError);

    // The conversion with an explicit side mode.
    void SkyToMountMode(U_ASTRO_COORD& sky, int32_t mode, U_ASTRO_COORD& out, bool applyTerms);

private:
    const int32_t* sideMode;
};
