/*
 * Runs framed requests as timed transactions over one owned byte stream and keeps per-link
 * statistics. Open swaps in a new stream under the transaction mutex, so it cannot replace the
 * stream while a transaction is running. Transact makes up to resends + 1 attempts, each through
 * the overridable hooks ReadyToSend, Send, ExpectsReply, ReadReply and EndOfAttempt. It then
 * records the elapsed time under a separate statistics mutex, so GetStatistics can read while a
 * transaction holds the other lock.
 */
#include "driver/CUART.h"

#include "foundation/TimeUtil.h"
#include "link/StreamFactory.h"

#include <algorithm>

namespace {

// Together these bound the wait for CTS to go low at about 40 x 10 ms, roughly 400 ms.
constexpr int kCtsPolls = 40;
constexpr int32_t kCtsPollMs = 10;

// Elapsed milliseconds as the difference of the low 32 bits of two clock readings.
int32_t ElapsedMs(int64_t t0, int64_t t1)
{
    // Unsigned subtraction survives a wrap of the low 32 bits: low bits 0xFFFFFFF0 then 0x10 give
    // 32 ms.
    return static_cast<int32_t>(static_cast<uint32_t>(t1) - static_cast<uint32_t>(t0));
}

}  // namespace

void CUART::Statistics::Record(int32_t elapsedMs, bool failed, int32_t finalIndex)
{
    // The count before this transaction weights the old mean in the running-mean update below.
    const double n = requests;
    requests += 1;
    if (!failed)
        succeeded += 1;
    if (finalIndex > 0) {
        resent += 1;
        if (!failed)
            resentSucceeded += 1;
    }
    lastMs = elapsedMs;
    lastResends = finalIndex;
    // Incremental mean without a stored sum: with n = 2, a mean of 10 and a new 40 ms, it gives 2
    // x 10 / 3 + 40 / 3 = 20.
    meanMs = (n * meanMs) / (n + 1) + elapsedMs / (n + 1);
    maxMs = std::max(maxMs, elapsedMs);
    if (!failed)
        maxSucceededMs = std::max(maxSucceededMs, elapsedMs);
    // A 120 ms transaction goes to bucket 2 with 50 ms steps; anything at or above 250 ms goes to
    // the last bucket.
    const int32_t bucket = std::clamp(elapsedMs / histogramStepMs, 0, kHistogramBuckets - 1);
    histogram[bucket] += 1;
}

CUART::~CUART()
{
    stream_.reset();
}

void CUART::Open(const StreamSettings& settings)
{
    const StreamSettings copy = settings;
    Open(CreateStream(copy));
}

void CUART::Open(std::unique_ptr<CStreamComm> stream)
{
    // The old stream is destroyed before the new one connects, so the two are never open side by
    // side.
    std::lock_guard<std::mutex> lock(transactionMutex_);
    stream_.reset();
    stream_ = std::move(stream);
    if (stream_)
        stream_->Connect();
    LineSetup();
}

bool CUART::Transact(const ByteVector& request, ByteVector& reply)
{
    std::lock_guard<std::mutex> lock(transactionMutex_);
    CStreamComm* stream = stream_.get();
    if (stream)
        stream->ResetForTransaction();
    LineSetup();
    const int64_t t0 = GetTickMs();

    bool failed = true;
    // Read once, so a change made by another thread mid-transaction does not alter this run.
    const int32_t attempts = resends.load();
    int32_t i = 0;
    if (attempts >= 0) {
        // On exit from the loop, i is the index of the last attempt tried, or attempts + 1 when
        // every attempt failed; Record counts either as resent when above 0.
        for (i = 0; i <= attempts; ++i) {
            if (!ReadyToSend())
                continue;
            if (stream) {
                stream->PurgeTx();
                // Later attempts keep the receive side, so a late reply still counts.
                if (i == 0)
                    stream->PurgeRx();
            }
            // A failed write leaves failed unchanged, which is true on the first attempt and after
            // any failed earlier one; a transport with no reply reports success once the write
            // succeeds.
            if (!Send(request))
                failed = ExpectsReply() ? ReadReply(reply) : false;
            EndOfAttempt();
            if (!failed)
                break;
        }
    }

    const int32_t elapsed = ElapsedMs(t0, GetTickMs());
    std::lock_guard<std::mutex> statsLock(statsMutex_);
    stats_.Record(elapsed, failed, i);
    return failed;
}

CUART::Statistics CUART::GetStatistics() const
{
    std::lock_guard<std::mutex> lock(statsMutex_);
    return stats_;
}

void CUART::ResetStatistics()
{
    std::lock_guard<std::mutex> lock(statsMutex_);
    stats_ = Statistics{};
}

bool CUART::TestRtsCtsLoop()
{
    CStreamComm* stream = stream_.get();
    if (!stream)
        return false;
    int polls = 0;
    // Waits for CTS to drop first, so a CTS that is already high is not mistaken for a loop-back
    // of RTS.
    while (stream->GetCTS()) {
        if (polls == kCtsPolls)
            return false;
        SleepMs(kCtsPollMs);
        ++polls;
    }
    // RTS is raised only for the moment CTS is sampled and is always lowered again before
    // returning.
    stream->SetRTS(true);
    const bool cts = stream->GetCTS();
    stream->SetRTS(false);
    return cts;
}

bool CUART::ReadyToSend()
{
    return true;
}

bool CUART::Send(const ByteVector& request)
{
    // With no stream the write counts as failed.
    if (!stream_)
        return true;
    uint32_t done = 0;
    return !stream_->Write(reinterpret_cast<const uint8_t*>(request.data()),
                           static_cast<uint32_t>(request.size()), &done);
}

bool CUART::ExpectsReply()
{
    return true;
}

void CUART::EndOfAttempt() {}
