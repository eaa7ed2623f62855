/*
 * Builds the tracking diagnostic records and sends them to a file and a local TCP stream. Both
 * sinks are created on first use and kept for the life of the process. Every public call holds the
 * sinks' one mutex while touching them. Each flag is checked per record, so a sink can be switched
 * on or off between records.
 */
#include "TrackingDiag.h"

#include "link/CStreamComm_QevTCP.h"

#include <bit>
#include <fstream>
#include <memory>
#include <mutex>

// Atomic so that any thread can switch a sink on or off while tracking runs.
std::atomic<bool> diagToFile{false};
std::atomic<bool> diagToStream{false};

namespace {

constexpr double kPi = 3.141592653589793;
const char* const kDiagFileName = "azt.out";

// The sinks live until the process ends. One tracking task runs at a time per mount, but
// tests and several mounts may overlap, so the sinks are used under one lock.
struct DiagSinks {
    std::mutex mutex;
    std::unique_ptr<std::ofstream> file;
    std::unique_ptr<CStreamComm_QevTCP> stream;
};

DiagSinks& Sinks()
{
    // Allocated and never deleted, so the sinks still exist during static destruction. The local
    // static is initialised once, even when first calls race.
    static DiagSinks* sinks = new DiagSinks;
    return *sinks;
}

double Arcseconds(double radians)
{
    return radians / kPi * 180 * 60 * 60;
}

void EnsureSinksLocked(DiagSinks& s)
{
    // Only an unopened ofstream is made here; the file is opened at its first write.
    if (!s.file)
        s.file = std::make_unique<std::ofstream>();
    if (!s.stream)
        s.stream.reset(DiagOpenStream());
}

void WriteFileLocked(DiagSinks& s, const ByteVector& record)
{
    // A failed open leaves the file unopened, so the next record tries again. clear() drops the
    // fail bits that an earlier failure left.
    if (!s.file->is_open()) {
        s.file->clear();
        s.file->open(kDiagFileName, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!s.file->is_open())
            return;
    }
    s.file->write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    s.file->flush();
}

// Steps 4 and 5 of every record: the file, then the stream.
void SendLocked(DiagSinks& s, const ByteVector& record)
{
    EnsureSinksLocked(s);
    if (diagToFile)
        WriteFileLocked(s, record);
    if (diagToStream) {
        if (s.stream->IsDisconnected())
            s.stream->Connect();
        uint32_t done = 0;
        s.stream->Write(reinterpret_cast<const uint8_t*>(record.data()), static_cast<uint32_t>(record.size()), &done);
    }
}

} // namespace

ByteVector DiagStartRecord(double period, double kp, double ki, double kd, double limit)
{
    // 'S' followed by five values narrowed to float, each 4 bytes little-endian: 1 + 5 × 4 = 21
    // bytes.
    ByteVector record{'S'};
    for (double v : {period, kp, ki, kd, limit})
        AppendBytes(record, Bytes4LE(std::bit_cast<uint32_t>(static_cast<float>(v))));
    return record;
}

ByteVector DiagStepRecord(double elapsed, const double figures[12])
{
    // 'A' and the elapsed seconds as an 8-byte double, then every figure converted to arcseconds,
    // rates and integrals included. For example, pi/180 becomes 3600. The record is 1 + 13 × 8 =
    // 105 bytes.
    ByteVector record{'A'};
    AppendBytes(record, Bytes8LE(std::bit_cast<uint64_t>(elapsed)));
    for (int i = 0; i < 12; ++i)
        AppendBytes(record, Bytes8LE(std::bit_cast<uint64_t>(Arcseconds(figures[i]))));
    return record;
}

void DiagEnsureSinks()
{
    DiagSinks& s = Sinks();
    std::lock_guard lock(s.mutex);
    EnsureSinksLocked(s);
}

CStreamComm_QevTCP* DiagOpenStream()
{
    StreamSettings settings;
    settings.commType = kCommTcp;
    settings.ip = "127.0.0.1";
    settings.port = kDiagStreamPort;
    return new CStreamComm_QevTCP(settings);
}

void DiagWriteFile(const ByteVector& record)
{
    DiagSinks& s = Sinks();
    std::lock_guard lock(s.mutex);
    EnsureSinksLocked(s);
    WriteFileLocked(s, record);
}

void DiagTrackingStart(double period, double kp, double ki, double kd, double limit)
{
    DiagSinks& s = Sinks();
    std::lock_guard lock(s.mutex);
    EnsureSinksLocked(s);
    // Every start record begins a fresh connection.
    if (diagToStream) {
        s.stream->Disconnect();
        s.stream->Connect();
    }
    SendLocked(s, DiagStartRecord(period, kp, ki, kd, limit));
}

void DiagTrackingStep(double elapsed, double desired0, double desired1, double pos0, double pos1,
                      double integral0, double integral1, double deriv0, double deriv1, double nominal0,
                      double nominal1, double correction0, double correction1)
{
    const double figures[12] = {desired0, desired1, pos0,     pos1,     integral0,   integral1,
                                deriv0,   deriv1,   nominal0, nominal1, correction0, correction1};
    const ByteVector record = DiagStepRecord(elapsed, figures);
    DiagSinks& s = Sinks();
    std::lock_guard lock(s.mutex);
    SendLocked(s, record);
}
