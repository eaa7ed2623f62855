/*
 * Tests the extended X1 exchanges: reading the device clock, sending the date and time, sending
 * points with rates or a value, the axis-pair query, and uploading a point list as step blocks.
 * The fixture connects a CCalverin_AZ controller to the fake tracker and clears the connect's
 * requests, so each test sees only its own. ScriptedLine instead feeds a CCalverin_EQ from a queue
 * of canned replies, to exercise malformed and missing replies. Angles are built half a count past
 * whole counts so that the controller's truncation lands on the intended count.
 */
#include "driver/CCalverin_AZ.h"
#include "driver/CCalverin_EQ.h"

#include "DriverFixture.h"
#include "ScriptedStream.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kCountsPerRev = 2880000; // the fake's default axes

// The angle of a count and a half, so that truncation lands on the count.
double Angle(double counts)
{
    return counts * 2 * M_PI / kCountsPerRev;
}

std::vector<U_ASTRO_COORD> Points(const std::vector<std::pair<int, int>>& counts)
{
    std::vector<U_ASTRO_COORD> out;
    for (auto [a, b] : counts)
        out.push_back({Angle(a + (a < 0 ? -0.5 : 0.5)), Angle(b + (b < 0 ? -0.5 : 0.5))});
    return out;
}

class ExtendedCommands : public ::testing::Test {
protected:
    // az is null when the connect fails, which each test asserts before using it.
    ExtendedCommands() : az(link.Connect<CCalverin_AZ>()) {}

    FakeLink link;
    std::unique_ptr<CCalverin_AZ> az;
};

TEST_F(ExtendedCommands, ClockAndDateTimeExchanges)
{
    ASSERT_TRUE(az);
    int64_t ms = 0;
    ASSERT_EQ(az->ReadDeviceClock(&ms), kMrOk);
    EXPECT_EQ(ms, 1577795445000); // 2019-12-31 12:30:45 UTC
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{":X10000000020\r", ":X10000000040\r"}));

    link.Tracker().ClearRequests();
    // SendDateTime11 sends one request, while both SendDateTime12 times are refused before any
    // request goes out. The clock then reads back the time that was sent.
    EXPECT_EQ(az->SendDateTime11(946684800000), kMrOk); // 2000-01-01 00:00:00
    EXPECT_EQ(az->SendDateTime12(946684799000), kMrFailed);
    EXPECT_EQ(az->SendDateTime12(4102444800000), kMrFailed);
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{":X10B000101000000\r"}));
    ASSERT_EQ(az->ReadDeviceClock(&ms), kMrOk);
    EXPECT_EQ(ms, 946684800000);
}

TEST_F(ExtendedCommands, PointsAndPairsAreSignedBigEndianCounts)
{
    ASSERT_TRUE(az);
    const U_ASTRO_COORD angles{Angle(100.5), Angle(-100.5)};
    // Counts go out as eight signed big-endian hex digits, so −100 is FFFFFF9C. The rates are
    // scaled by 1024 into counts, so 2.5 truncates to 2 and −2.5 to −2 (FFFFFFFE).
    EXPECT_EQ(az->SendAxisPointAndRates(angles, {Angle(2.5) / 1024, -Angle(2.5) / 1024}), kMrOk);
    EXPECT_EQ(az->SendAxisPointAndValue(angles, 0xDEADBEEF), kMrOk);
    U_ASTRO_COORD out{};
    // The pair query returns the angles of the whole counts 100 and −100, not the half counts
    // sent.
    EXPECT_EQ(az->QueryAxisPair(angles, &out), kMrOk);
    EXPECT_DOUBLE_EQ(out.a, Angle(100));
    EXPECT_DOUBLE_EQ(out.b, Angle(-100));
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{
                                   ":X10600000064" "00000002" "FFFFFF9C" "FFFFFFFE\r",
                                   ":X10700000064" "FFFFFF9C" "DEADBEEF\r",
                                   ":X10A00000064" "FFFFFF9C\r",
                               }));
}

TEST_F(ExtendedCommands, PointUploadSendsCheckedStepBlocks)
{
    ASSERT_TRUE(az);
    std::vector<std::pair<int32_t, int32_t>> progress;
    const auto onProgress = [&](int32_t sent, int32_t total) { progress.emplace_back(sent, total); };
    // Three points give two steps, the differences of consecutive points: (110−100, 190−200) =
    // (10, −10) and (105−110, 300−190) = (−5, 110). The upload sends a begin, then a header whose
    // four hex digits after X108 give the step count, then a raw block of four bytes per step.
    EXPECT_EQ(az->UploadPointList(Points({{100, 200}, {110, 190}, {105, 300}}), nullptr, onProgress), kMrOk);
    EXPECT_EQ(link.Requests(), (std::vector<std::string>{":X10500000008\r", ":X1080002FF98FFF1\r",
                                                         std::string("\x0A\x00\xF6\xFF\xFB\xFF\x6E\x00", 8)}));
    EXPECT_EQ(link.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Extended().Steps(); }),
              (std::vector<std::pair<int16_t, int16_t>>{{10, -10}, {-5, 110}}));
    // Progress is reported once per block, before the block is sent, with the steps sent so far
    // and the total.
    EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));

    // Fewer than two points: only the begin. Cancelled: the begin, then 105.
    for (size_t n : {0u, 1u}) {
        link.Tracker().ClearRequests();
        EXPECT_EQ(az->UploadPointList(std::vector<U_ASTRO_COORD>(n), nullptr, nullptr), kMrOk);
        EXPECT_EQ(link.Requests(), std::vector<std::string>{":X10500000008\r"});
    }
    link.Tracker().ClearRequests();
    EXPECT_EQ(az->UploadPointList(Points({{1, 2}, {3, 4}}), [] { return true; }, nullptr), kMrCancelled);
    EXPECT_EQ(link.Requests(), std::vector<std::string>{":X10500000008\r"});
}

TEST(ExtendedCommandsTcp, LongPathGoesInChunksOf16383Steps)
{
    FakeLink link({}, FakeLink::Extra::Tcp);
    auto az = link.Open<CCalverin_AZ>(0, kCommTcp);
    az->noEchoProbe = true; // over TCP the echo probe would wait for the read time-out
    ASSERT_EQ(az->Connect(), kMrOk);
    link.Tracker().ClearRequests();
    std::vector<std::pair<int, int>> counts;
    // 16385 points give 16384 steps. They go out as a full block of 16383 steps (header count
    // 3FFF, 4 × 16383 bytes) and a final block of one step.
    for (int i = 0; i <= 16384; ++i)
        counts.emplace_back(3 * i, -i);
    std::vector<int32_t> sentSoFar;
    EXPECT_EQ(az->UploadPointList(Points(counts), nullptr, [&](int32_t sent, int32_t) { sentSoFar.push_back(sent); }),
              kMrOk);
    // Progress reports 0 before the first block and 16383 before the second.
    EXPECT_EQ(sentSoFar, (std::vector<int32_t>{0, 16383}));
    const auto requests = link.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1].substr(0, 9), ":X1083FFF");
    EXPECT_EQ(requests[2].size(), 4u * 16383u);
    EXPECT_EQ(requests[3], ":X1080001FFFF0003\r"); // the step from point 16383: (3, -1)
    EXPECT_EQ(requests[4], std::string("\x03\x00\xFF\xFF", 4));
    EXPECT_EQ(link.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Extended().Steps().size(); }), 16384u);
}

// A controller on a scripted line that answers each request with the next queued reply.
class ScriptedLine : public ::testing::Test {
protected:
    ScriptedLine()
    {
        auto s = std::make_unique<ScriptedStream>();
        stream = s.get();
        // Each written request takes the next queued reply; once the queue is empty nothing is
        // answered, which the controller reports as a link failure.
        stream->responder = [this](const std::string&) {
            if (replies.empty())
                return std::string();
            std::string r = replies.front();
            replies.pop_front();
            return r;
        };
        eq.Open(std::move(s));
        // No connect runs on this line, so the count conversions are set by hand to the fake's
        // default counts per revolution.
        eq.countsPerRadian = {kCountsPerRev / (2 * M_PI), kCountsPerRev / (2 * M_PI)};
        eq.radiansPerCount = {2 * M_PI / kCountsPerRev, 2 * M_PI / kCountsPerRev};
    }

    CCalverin_EQ eq;
    ScriptedStream* stream = nullptr;
    std::deque<std::string> replies;
};

TEST_F(ScriptedLine, MalformedRepliesFailWith4)
{
    struct Case {
        std::vector<std::string> replies;
        MountResult result;
    } clock[] = {
        {{"=0C1E2D00\r", "=00130C1F\r"}, kMrOk},
        {{"=0C1E2Dzz\r", "=zz130C1F\r"}, kMrOk}, // pairs that are not used are not decoded
        {{"=0C1E2D0\r"}, kMrFailed},
        {{"=0C1E2D000\r"}, kMrFailed},
        {{"=0C1e2D00\r"}, kMrFailed},
        {{"=0C1E2D00\r", "=00130c1F\r"}, kMrFailed},
        {{"!\r"}, kMrFailed},
        {{}, kMrLinkAxis0},
    };
    // The clock reply holds four byte pairs, and only the pairs the time uses are decoded, so zz
    // in unused positions passes. A wrong length, lower case in a used pair or a refusal gives
    // kMrFailed, and no reply at all gives a link failure. ms keeps its seed unless the read
    // succeeds.
    for (const Case& c : clock) {
        replies.assign(c.replies.begin(), c.replies.end());
        int64_t ms = -1;
        EXPECT_EQ(eq.ReadDeviceClock(&ms), c.result) << c.replies.size();
        EXPECT_EQ(ms, c.result == kMrOk ? 1577795445000 : -1);
    }

    // The pair query: 19 bytes, the character between the fields not looked at; no out pair
    // still checks the reply.
    replies = {"=00000064#FFFFFF9C\r", "=00000064FFFFFF9C\r"};
    // The pair reply must be 19 bytes, and the character between the fields may be anything. It is
    // checked even with no out pair, and an 18-byte reply fails, leaving out unchanged.
    EXPECT_EQ(eq.QueryAxisPair({}, nullptr), kMrOk);
    U_ASTRO_COORD out{7, 7};
    EXPECT_EQ(eq.QueryAxisPair({}, &out), kMrFailed);
    EXPECT_EQ(out.a, 7);
}

TEST_F(ScriptedLine, TheBlockGetsOneAttemptAndItsCountMustMatch)
{
    // Even with two resends, each case writes exactly the begin, the header and the block, so the
    // block is never resent. The reply to the block must be eight digits equal to the step count,
    // 2.
    eq.resends = 2;
    const auto path = Points({{100, 200}, {110, 190}, {105, 300}});
    struct Case {
        std::vector<std::string> replies;
        MountResult result;
    } cases[] = {
        {{"=\r", "=\r", "=00000002\r"}, kMrOk},
        {{"=\r", "=\r", "=00000001\r"}, kMrFailed}, // acknowledged count differs
        {{"=\r", "=\r", "=0000002\r"}, kMrFailed},
        {{"=\r", "=\r", "!\r"}, kMrFailed},
        {{"=\r", "=\r"}, kMrLinkAxis0}, // no answer to the block: no second attempt
    };
    for (const Case& c : cases) {
        replies.assign(c.replies.begin(), c.replies.end());
        stream->writes.clear();
        EXPECT_EQ(eq.UploadPointList(path, nullptr, nullptr), c.result);
        EXPECT_EQ(stream->writes.size(), 3u);
    }

    // The point commands turn mount angles into motor angles (a quarter turn on axis 0 of an
    // equatorial mount); the pair query does not.
    stream->writes.clear();
    replies = {"=\r", "=00000000,00000000\r"};
    // On this equatorial mount, axis 0 is shifted a quarter turn, so −π/2 becomes motor angle 0
    // and is sent as 00000000.
    EXPECT_EQ(eq.SendAxisPointAndValue({-M_PI / 2, Angle(1.5)}, 0), kMrOk);
    // The pair query sends the raw angle instead, so −π/2 is −720000 counts, FFF50380.
    EXPECT_EQ(eq.QueryAxisPair({-M_PI / 2, Angle(1.5)}, nullptr), kMrOk);
    ASSERT_EQ(stream->writes.size(), 2u);
    EXPECT_EQ(stream->writes[0], ":X10700000000" "00000001" "00000000\r");
    EXPECT_EQ(stream->writes[1], ":X10AFFF50380" "00000001\r");
}

TEST_F(ScriptedLine, FeatureBit4OrAnOldModel)
{
    EXPECT_THROW(
        {
            try {
                // featureFlags has never been set on this line, so reading it throws.
                eq.HasFeatureBit4();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Read null Nullable");
                throw;
            }
        },
        Exception);
    struct Case {
        uint8_t flags;
        int32_t version;
        bool result;
    } cases[] = {
        {0x10, 0x030A21, true}, {0x00, 0x030A00, true}, {0x00, 0x030A01, true},
        {0x00, 0x030A02, false}, {0xEF, 0x030A21, false},
    };
    // Bit 4 of the flags gives true on its own. Without it, only models 0x00 and 0x01, taken from
    // the low byte of the version, give true, so 0xEF, with every other bit set, still gives
    // false.
    for (const Case& c : cases) {
        eq.featureFlags = c.flags;
        eq.version[0] = c.version;
        EXPECT_EQ(eq.HasFeatureBit4(), c.result) << int(c.flags) << " " << c.version;
    }
}

} // namespace
