#pragma once

#include "foundation/ByteVector.h"

#include <atomic>

class CStreamComm_QevTCP;

// Diagnostics of alt-azimuth tracking: the tracking task hands over its loop settings at the
// start ("S" record, 21 bytes) and its figures at every step ("A" record, 105 bytes). Each
// record goes to the file "azt.out" in the current directory and to a TCP listener on the
// local host, port 11889, each only while its flag is on. Both flags are off unless a caller
// (a test, a debugging session) switches them on; failures are ignored.
extern std::atomic<bool> diagToFile;
extern std::atomic<bool> diagToStream;

inline constexpr uint16_t kDiagStreamPort = 11889;

// period in seconds, gains, and the correction limit as a fraction of the nominal rate.
void DiagTrackingStart(double period, double kp, double ki, double kd, double limit);
// Seconds since the anchor, then pairs (axis 0, axis 1) in radians, rad/s or rad·s.
void DiagTrackingStep(double elapsed, double desired0, double desired1, double pos0, double pos1,
                      double integral0, double integral1, double deriv0, double deriv1, double nominal0,
                      double nominal1, double correction0, double correction1);

// The records as they are sent: little-endian floats, angles in arcseconds.
ByteVector DiagStartRecord(double period, double kp, double ki, double kd, double limit);
ByteVector DiagStepRecord(double elapsed, const double figures[12]);

// Creates the file and stream sinks when they do not exist yet.
void DiagEnsureSinks();
// A TCP client stream to 127.0.0.1:11889, not connected.
CStreamComm_QevTCP* DiagOpenStream();
// Appends a record to "azt.out", opening (and replacing) the file at the first record.
void DiagWriteFile(const ByteVector& record);
