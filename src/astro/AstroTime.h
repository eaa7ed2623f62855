#pragma once

#include <cstdint>

// Time base of the astronomy code.
//
// A point in time is a count of 100-ns ticks since 1970-01-01 00:00:00 UTC on the wall clock.
// Every reading of "now" in the astronomy code (sidereal time, the frame chain, precession,
// the polar clock, the sun) goes through GetSystemTicks, which asks the one installed ticks
// source. By default that source is the system's UTC clock; tests install a source of their
// own to fix or step "now" and put the previous one back afterwards.

constexpr int64_t kTicksPerSecond = 10000000;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// A source of "now" in ticks. It must be callable from any thread.
using SystemTicksSource = int64_t (*)();

// Installs the source that GetSystemTicks reads from now on (nullptr puts back the system
// clock) and returns the one it replaces. Safe to call while other threads read the clock.
SystemTicksSource SetSystemTicksSource(SystemTicksSource source);

// The current time in ticks, from the installed source.
int64_t GetSystemTicks();

// GetSystemTicks in whole seconds, truncated.
int64_t GetUnixSeconds();

// The Julian date of the present moment.
double JulianDateNow();

// Local sidereal time in [0, 2π) at the given ticks for a longitude in radians, positive West.
// The one implementation of the sidereal-time formula: everything that needs it calls this.
double LocalSiderealTimeAt(int64_t ticks, double longitudeWest);

// LocalSiderealTimeAt now, at the observer site's longitude.
double LocalSiderealTime();

// x brought into [0, 2π).
double NormalizeAngle(double x);

// x brought into [−π, π).
double NormalizeAngleSigned(double x);

// Hour angle in [−π, π) of a right ascension at the present moment (negative east of the meridian).
double HourAngleNow(double rightAscension);

// Right ascension in [0, 2π) of an hour angle at the present moment.
double RightAscensionNow(double hourAngle);
