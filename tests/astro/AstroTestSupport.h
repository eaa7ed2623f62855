/*
 * Test helpers that pin global state. FixedClock installs its own tick source for the astronomy
 * code, and SiteScope overwrites the shared observer site; each puts the previous state back in
 * its destructor, so tests can stack them as nested scopes. kTicks2000 is the epoch tick count and
 * kDeg the radians per degree used across the tests.
 */
#pragma once

#include "astro/AstroTime.h"
#include "astro/CLocation.h"

#include <atomic>
#include <cstdint>

// Fixes "now" for the astronomy code while in scope.
class FixedClock {
public:
    // SetSystemTicksSource returns the source it replaces, which is kept for the destructor.
    explicit FixedClock(int64_t ticks) : previous_(SetSystemTicksSource(&Read)) { now_ = ticks; }
    ~FixedClock() { SetSystemTicksSource(previous_); }
    // Copies are deleted so the previous source is put back only once.
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void Set(int64_t ticks) { now_ = ticks; }

private:
    // Read is static so its address can be installed as the source. It reads now_, so one value is
    // shared by every FixedClock.
    static int64_t Read() { return now_.load(); }
    static inline std::atomic<int64_t> now_{0};
    SystemTicksSource previous_;
};

// Sets the observer site while in scope and puts the previous values back afterwards.
class SiteScope {
public:
    // The tests pass latitude and longitude in radians. Only these four site fields are saved and
    // restored.
    SiteScope(double longitudeWest, double latitude, double altitude = 0.0, double temperature = 10.0)
    {
        CLocation* site = GetLocation();
        saved_[0] = site->longitude;
        saved_[1] = site->latitude;
        saved_[2] = site->altitude;
        saved_[3] = site->temperature;
        site->longitude = longitudeWest;
        site->latitude = latitude;
        site->altitude = altitude;
        site->temperature = temperature;
    }
    ~SiteScope()
    {
        CLocation* site = GetLocation();
        site->longitude = saved_[0];
        site->latitude = saved_[1];
        site->altitude = saved_[2];
        site->temperature = saved_[3];
    }
    SiteScope(const SiteScope&) = delete;
    SiteScope& operator=(const SiteScope&) = delete;

private:
    double saved_[4];
};

constexpr int64_t kTicks2000 = 9466848000000000; // 2000-01-01 00:00:00 UTC
constexpr double kDeg = kPi / 180;
