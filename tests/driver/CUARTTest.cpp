/*
 * Tests CUART's request and reply loop through TestUart, a subclass over a ScriptedStream that
 * records writes, purges, resets and control-line changes. The subclass counts line setups and
 * finished attempts, can refuse to send, and lets a test act between attempts. The tests cover how
 * many attempts resends allows, what each attempt purges, late replies, skipped and failed sends,
 * a missing stream, and how each transaction is recorded in the statistics, including their reset,
 * plus the RTS/CTS loop check.
 */
#include "driver/CUART.h"
#include "driver/CalverinReply.h"

#include "ScriptedStream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A transport with the controller family's reply reader and counted hooks.
class TestUart : public CUART {
public:
    // Keeps a reference before Open takes ownership. The reference stays valid while the uart
    // holds the stream.
    ScriptedStream& Attach()
    {
        auto stream = std::make_unique<ScriptedStream>();
        ScriptedStream& ref = *stream;
        Open(std::move(stream));
        return ref;
    }

    int lineSetups = 0;
    int endsOfAttempt = 0;
    // When false, attempts are skipped without writing.
    bool ready = true;
    // Runs after the count, letting a test queue input between attempts.
    std::function<void()> onEndOfAttempt;

protected:
    void LineSetup() override { ++lineSetups; }
    bool ReadyToSend() override { return ready; }
    bool ReadReply(ByteVector& reply) override { return ReadCalverinReply(Stream(), reply); }
    void EndOfAttempt() override
    {
        ++endsOfAttempt;
        if (onEndOfAttempt)
            onEndOfAttempt();
    }
};

const ByteVector kRequest{':', 'e', '1', '\r'};

std::string Text(const ByteVector& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Answers only the n-th write (1-based) with the reply.
ScriptedStream::Responder AnswerWrite(int n, std::string reply)
{
    // The counter is shared, so copies of the responder still count writes together. Every write
    // but the n-th gets an empty reply.
    auto count = std::make_shared<int>(0);
    return [count, n, reply](const std::string&) { return ++*count == n ? reply : std::string(); };
}

TEST(CUART, FirstAttemptSucceeds)
{
    TestUart uart;
    ScriptedStream& stream = uart.Attach();
    uart.resends = 2;
    stream.responder = [](const std::string&) { return std::string("=010A82\r"); };
    ByteVector reply;
    // Transact returns false on success and true on failure.
    EXPECT_FALSE(uart.Transact(kRequest, reply));
    EXPECT_EQ(Text(reply), "=010A82\r");
    EXPECT_EQ(stream.writes.size(), 1u);
    EXPECT_EQ(stream.writes[0], ":e1\r");

    const CUART::Statistics s = uart.GetStatistics();
    EXPECT_EQ(s.requests, 1);
    EXPECT_EQ(s.succeeded, 1);
    EXPECT_EQ(s.resent, 0);
    EXPECT_EQ(s.lastResends, 0);
}

TEST(CUART, AttemptsAreBoundedByResends)
{
    // resends 0 allows one attempt and 2 allows three. No responder is set, so every attempt times
    // out.
    for (int32_t resends : {0, 2}) {
        TestUart uart;
        ScriptedStream& stream = uart.Attach();
        uart.resends = resends;
        ByteVector reply;
        EXPECT_TRUE(uart.Transact(kRequest, reply));
        EXPECT_EQ(stream.writes.size(), static_cast<size_t>(resends + 1));
        EXPECT_EQ(uart.endsOfAttempt, resends + 1);

        const CUART::Statistics s = uart.GetStatistics();
        EXPECT_EQ(s.requests, 1);
        EXPECT_EQ(s.succeeded, 0);
        EXPECT_EQ(s.resent, 1);  // a failure ends past the last attempt
        EXPECT_EQ(s.resentSucceeded, 0);
        // lastResends counts every attempt made, resends + 1.
        EXPECT_EQ(s.lastResends, resends + 1);
        EXPECT_EQ(s.maxSucceededMs, 0);
    }
}

TEST(CUART, ResendSucceedsAndPurgesInputOnlyOnce)
{
    TestUart uart;
    ScriptedStream& stream = uart.Attach();
    uart.resends = 2;
    stream.responder = AnswerWrite(3, "=01\r");
    ByteVector reply;
    EXPECT_FALSE(uart.Transact(kRequest, reply));
    EXPECT_EQ(stream.writes.size(), 3u);
    // The input is reset and purged once per transaction, while output is purged before each of
    // the three writes.
    EXPECT_EQ(stream.Count("reset"), 1);
    EXPECT_EQ(stream.Count("purgeTx"), 3);
    EXPECT_EQ(stream.Count("purgeRx"), 1);
    EXPECT_EQ(uart.lineSetups, 2);  // at open and at the start of the transaction

    const CUART::Statistics s = uart.GetStatistics();
    EXPECT_EQ(s.succeeded, 1);
    EXPECT_EQ(s.resent, 1);
    EXPECT_EQ(s.resentSucceeded, 1);
    EXPECT_EQ(s.lastResends, 2);
}

TEST(CUART, LateReplyServesALaterAttempt)
{
    TestUart uart;
    ScriptedStream& stream = uart.Attach();
    uart.resends = 1;
    // The first attempt times out; its reply arrives just after, before the resend.
    uart.onEndOfAttempt = [&stream, n = 0]() mutable {
        if (++n == 1)
            stream.Queue("=late\r");
    };
    ByteVector reply;
    EXPECT_FALSE(uart.Transact(kRequest, reply));
    EXPECT_EQ(Text(reply), "=late\r");
    EXPECT_EQ(stream.writes.size(), 2u);
    EXPECT_EQ(uart.GetStatistics().resentSucceeded, 1);
}

TEST(CUART, NegativeResendsMakeNoAttempt)
{
    TestUart uart;
    ScriptedStream& stream = uart.Attach();
    // A negative count makes no attempt, yet the request is still counted and recorded in exactly
    // one histogram bucket.
    uart.resends = -1;
    ByteVector reply;
    EXPECT_TRUE(uart.Transact(kRequest, reply));
    EXPECT_TRUE(stream.writes.empty());
    const CUART::Statistics s = uart.GetStatistics();
    EXPECT_EQ(s.requests, 1);
    EXPECT_EQ(s.resent, 0);
    EXPECT_EQ(s.histogram[0] + s.histogram[1] + s.histogram[2] + s.histogram[3] + s.histogram[4] +
                  s.histogram[5],
              1);
}

TEST(CUART, SkippedAttemptsSendNothing)
{
    TestUart uart;
    ScriptedStream& stream = uart.Attach();
    uart.resends = 2;
    // Not ready: no write, no end-of-attempt call and no output purge. The transaction still fails
    // and is counted as resent.
    uart.ready = false;
    stream.responder = [](const std::string&) { return std::string("=\r"); };
    ByteVector reply;
    EXPECT_TRUE(uart.Transact(kRequest, reply));
    EXPECT_TRUE(stream.writes.empty());
    EXPECT_EQ(uart.endsOfAttempt, 0);
    EXPECT_EQ(stream.Count("purgeTx"), 0);
    EXPECT_EQ(uart.GetStatistics().resent, 1);
}

TEST(CUART, FailedWriteFailsTheAttempt)
{
    TestUart uart;
    ScriptedStream& stream = uart.Attach();
    stream.failWrites = true;
    stream.Queue("=\r");  // waiting input must not count as the reply of an unsent request
    ByteVector reply;
    EXPECT_TRUE(uart.Transact(kRequest, reply));
    EXPECT_EQ(uart.endsOfAttempt, 1);
}

TEST(CUART, WithoutAStreamEveryExchangeFails)
{
    TestUart uart;
    StreamSettings settings;
    // Opening with a type the factory cannot build leaves the uart without a stream.
    settings.commType = 7;  // the factory makes no stream for it
    uart.Open(settings);
    uart.resends = 2;
    ByteVector reply;
    EXPECT_TRUE(uart.Transact(kRequest, reply));
    EXPECT_FALSE(uart.TestRtsCtsLoop());
    EXPECT_EQ(uart.GetStatistics().requests, 1);
}

TEST(CUART, ResetStatisticsKeepsResends)
{
    TestUart uart;
    ScriptedStream& stream = uart.Attach();
    uart.resends = 2;
    stream.responder = [](const std::string&) { return std::string("=\r"); };
    ByteVector reply;
    uart.Transact(kRequest, reply);
    uart.ResetStatistics();
    const CUART::Statistics s = uart.GetStatistics();
    EXPECT_EQ(s.requests, 0);
    EXPECT_EQ(s.succeeded, 0);
    EXPECT_EQ(s.meanMs, 0.0);
    for (int32_t count : s.histogram)
        EXPECT_EQ(count, 0);
    // The configured resend count is not part of the statistics.
    EXPECT_EQ(uart.resends.load(), 2);
}

TEST(CUARTStatistics, BucketsMeanAndMaxima)
{
    struct Case {
        int32_t elapsed;
        int bucket;
    };
    // Buckets are 50 ms wide. 0 to 49 is bucket 0, 50 is bucket 1 and 249 is bucket 4. Bucket 5
    // takes 250 and above.
    const Case cases[] = {{0, 0}, {49, 0}, {50, 1}, {249, 4}, {250, 5}, {10000, 5},
                          {-5, 0},  // the wall clock stepped back: kept in the histogram
                          {-100000, 0}};
    for (const Case& c : cases) {
        CUART::Statistics s;
        s.Record(c.elapsed, false, 0);
        EXPECT_EQ(s.histogram[c.bucket], 1) << c.elapsed;
    }

    CUART::Statistics s;
    // The second argument marks failure, and the third is the resend count.
    s.Record(10, false, 0);
    s.Record(20, false, 1);
    s.Record(60, true, 3);
    // (10 + 20 + 60) / 3 = 30. The 60 ms failure counts toward the mean and the maximum but not
    // maxSucceededMs.
    EXPECT_DOUBLE_EQ(s.meanMs, 30.0);
    EXPECT_EQ(s.maxMs, 60);
    EXPECT_EQ(s.maxSucceededMs, 20);
    EXPECT_EQ(s.requests, 3);
    EXPECT_EQ(s.succeeded, 2);
    // Both records with resends above zero count as resent; only the 20 ms one also succeeded.
    EXPECT_EQ(s.resent, 2);
    EXPECT_EQ(s.resentSucceeded, 1);
    EXPECT_EQ(s.lastMs, 60);
    EXPECT_EQ(s.lastResends, 3);
}

TEST(CUART, RtsCtsLoopTest)
{
    {
        TestUart uart;
        ScriptedStream& stream = uart.Attach();
        // When CTS follows RTS the loop is found, and RTS is left low afterwards.
        stream.ctsFollowsRts = true;
        EXPECT_TRUE(uart.TestRtsCtsLoop());
        EXPECT_FALSE(stream.rts);
    }
    {
        TestUart uart;
        ScriptedStream& stream = uart.Attach();
        EXPECT_FALSE(uart.TestRtsCtsLoop());  // CTS never follows
        EXPECT_EQ(stream.Count("rts+"), 1);
    }
    {
        TestUart uart;
        ScriptedStream& stream = uart.Attach();
        stream.cts = true;  // stuck high: 40 waits of 10 ms, then no loop
        EXPECT_FALSE(uart.TestRtsCtsLoop());
        // 41 reads: one before the waits begin, then one after each of the 40 waits, and RTS is
        // never raised.
        EXPECT_EQ(stream.ctsReads, 41);
        EXPECT_EQ(stream.Count("rts+"), 0);
    }
}

}  // namespace
