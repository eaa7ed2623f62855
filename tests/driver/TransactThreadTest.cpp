#include "driver/CMC_Quor.h"

#include "DriverFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

constexpr int kPerThread = 150;

// A stream that notes any transaction that another thread's calls fall into: every call after
// ResetForTransaction must come from the thread that started the transaction.
class GuardStream : public CStreamComm {
public:
    GuardStream() : CStreamComm(StreamSettings{}) {}

    bool Connect() override { return true; }
    void Disconnect() override {}
    bool IsDisconnected() override { return false; }

    void ResetForTransaction() override
    {
        Enter();
        owner_ = std::this_thread::get_id();
        Leave();
    }

    bool Write(const uint8_t* buffer, uint32_t count, uint32_t* done) override
    {
        Enter();
        Check();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Echo the request's axis digit back so a reply can be matched to its request.
            pending_ = std::string("=0") + static_cast<char>(buffer[2]) + "\r";
        }
        // Let another thread try to get in while this transaction waits for its reply.
        std::this_thread::yield();
        if (done)
            *done = count;
        Leave();
        return true;
    }

    bool Read(uint8_t* buffer, uint32_t count, uint32_t* done) override
    {
        Enter();
        Check();
        uint32_t n = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (count > 0 && !pending_.empty()) {
                buffer[0] = static_cast<uint8_t>(pending_.front());
                pending_.erase(0, 1);
                n = 1;
            }
        }
        if (done)
            *done = n;
        Leave();
        return n > 0;
    }

    void PurgeRx() override
    {
        Enter();
        Check();
        Leave();
    }

    int Violations() const { return violations_.load(); }

private:
    void Enter()
    {
        if (depth_.fetch_add(1) != 0)
            ++violations_;
    }
    void Leave() { depth_.fetch_sub(1); }
    void Check()
    {
        if (owner_.load() != std::this_thread::get_id())
            ++violations_;
    }

    std::atomic<int> depth_{0};
    std::atomic<int> violations_{0};
    std::atomic<std::thread::id> owner_{};
    std::mutex mutex_;
    std::string pending_;
};

TEST(TransactThreads, TransactionsNeverInterleave)
{
    CMC_Quor quor;
    auto guard = std::make_unique<GuardStream>();
    GuardStream& stream = *guard;
    quor.Open(std::move(guard));

    std::atomic<int> mismatches{0};
    auto worker = [&](int32_t axis) {
        const char digit = axis == 0 ? '1' : '2';
        for (int i = 0; i < kPerThread; ++i) {
            ByteVector reply;
            const MountResult r = quor.SendCommand(MotorCommand(axis, 'j'), &reply);
            if (r != kMrOk || reply.size() != 4 || reply[2] != digit)
                ++mismatches;
        }
    };
    std::thread a(worker, 0);
    std::thread b(worker, 1);
    a.join();
    b.join();

    EXPECT_EQ(stream.Violations(), 0);
    EXPECT_EQ(mismatches.load(), 0);
    const CUART::Statistics s = quor.GetStatistics();
    EXPECT_EQ(s.requests, 2 * kPerThread);
    EXPECT_EQ(s.succeeded, 2 * kPerThread);
}

TEST(TransactThreads, TwoThreadsThroughTheFakeTracker)
{
    FakeLink link({}, FakeLink::Extra::None, test_times::kLostReplyTimeoutMs);
    auto quor = link.Connect<CMC_Quor>(2);
    ASSERT_TRUE(quor);
    // The first position read loses two replies and succeeds on its third attempt.
    link.Tracker().AddFault(fake::Fault::Drop("j1", 2));

    std::atomic<int> failures{0};
    std::thread reader([&] {
        for (int i = 0; i < kPerThread; ++i) {
            if (quor->ReadPosition(0) != kMrOk)
                ++failures;
        }
    });
    std::thread poller([&] {
        for (int i = 0; i < kPerThread; ++i) {
            if (quor->ReadStatus(0) != kMrOk)
                ++failures;
        }
    });
    // Statistics are read while the transactions run, as the statistics page does.
    for (int i = 0; i < 20; ++i)
        EXPECT_LE(quor->GetStatistics().requests, 2 * kPerThread);
    reader.join();
    poller.join();

    EXPECT_EQ(failures.load(), 0);
    const CUART::Statistics s = quor->GetStatistics();
    EXPECT_EQ(s.requests, 2 * kPerThread + 12);  // the connect's exchanges count too
    EXPECT_EQ(s.resent, 1);
    EXPECT_EQ(s.resentSucceeded, 1);
    EXPECT_GE(s.maxSucceededMs, 2 * test_times::kLostReplyTimeoutMs);
}

}  // namespace
