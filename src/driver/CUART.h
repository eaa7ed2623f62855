#pragma once

#include "foundation/ByteVector.h"
#include "foundation/Nullable.h"
#include "link/CStreamComm.h"
#include "link/StreamSettings.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

// Request/reply transport of every motor-controller driver object. It owns the byte stream to
// the tracker, runs each already framed request as one transaction of up to resends + 1 attempts
// under a single transaction mutex (shared by the main thread and the motion-task threads), and
// keeps the link statistics. The controller protocol supplies the reply reader and the line hooks.
class CUART {
public:
    static constexpr int kHistogramBuckets = 6;
    // Width of one histogram bucket in milliseconds.
    static constexpr int32_t histogramStepMs = 50;

    struct Statistics {
        int32_t requests = 0;         // transactions run
        int32_t succeeded = 0;        // transactions that ended with a good reply
        int32_t resent = 0;           // transactions whose final attempt index was above 0
        int32_t resentSucceeded = 0;  // the part of resent that ended with a good reply
        int32_t lastMs = 0;
        int32_t lastResends = 0;      // final attempt index of the most recent transaction
        double meanMs = 0.0;
        int32_t maxMs = 0;
        int32_t maxSucceededMs = 0;
        std::array<int32_t, kHistogramBuckets> histogram{};

        // Counts one transaction of elapsedMs whose last attempt had index finalIndex. A negative
        // elapsed time (the wall clock stepped back) lands in the first bucket.
        void Record(int32_t elapsedMs, bool failed, int32_t finalIndex);
    };

    CUART(const CUART&) = delete;
    CUART& operator=(const CUART&) = delete;
    virtual ~CUART();

    // Replaces the stream with a new one made by the stream factory from the settings, connects it
    // (a failure shows later as a disconnected stream) and prepares the line. A connection type the
    // factory does not make leaves the transport without a stream: every exchange then fails.
    void Open(const StreamSettings& settings);
    // As Open, over a stream made by the caller.
    void Open(std::unique_ptr<CStreamComm> stream);

    // Runs one transaction; true when it failed, false when reply holds a good reply.
    bool Transact(const ByteVector& request, ByteVector& reply);

    // A consistent copy of the link statistics.
    Statistics GetStatistics() const;
    // Sets every statistic to zero; the resend count is kept.
    void ResetStatistics();

    // Whether the line adapter loops RTS back to CTS.
    virtual bool TestRtsCtsLoop();

    // Firmware version per axis: (major << 16) | (minor << 8) | model.
    std::array<Nullable<int32_t>, 2> version;
    // Extra attempts after a failed first one; negative makes no attempt at all.
    std::atomic<int32_t> resends{0};
    // The adapter does not loop RTS to CTS; the connect sequence sets it from the loop test.
    bool noRtsCtsLoop = true;

protected:
    CUART() = default;

    // Prepares the line after the stream is opened and at the start of every transaction.
    virtual void LineSetup() = 0;
    // Asked before each attempt; false skips the attempt.
    virtual bool ReadyToSend();
    // Writes the request; true when the write failed.
    virtual bool Send(const ByteVector& request);
    virtual bool ExpectsReply();
    // Reads one reply; true on failure.
    virtual bool ReadReply(ByteVector& reply) = 0;
    // Called after each attempt that was not skipped.
    virtual void EndOfAttempt();

    // The open stream, or null when there is none.
    CStreamComm* Stream() const { return stream_.get(); }
    // Held for a whole transaction; the echo probe holds it too.
    std::mutex& TransactionMutex() { return transactionMutex_; }

private:
    std::unique_ptr<CStreamComm> stream_;
    std::mutex transactionMutex_;
    mutable std::mutex statsMutex_;  // lets the statistics page read while a transaction runs
    Statistics stats_;
};
