/*
 * Checks the status helpers that read the app core: mode names, progress estimation and truncation
 * to 32 bits. Each EstimateProgress case installs task parameters, stamps a status at one clock
 * reading and moves the clock on. It then compares every field of the estimate. Ticks are the low
 * 32 bits of a millisecond clock, so the cases also cover wrap-around. The core is reset before
 * and after each case so no records carry over.
 */
#include "app/AppCore.h"
#include "app/QuorStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

TEST(QuorStatusTest, ModeNames)
{
    EXPECT_EQ(ModeName(0), "Manual");
    EXPECT_EQ(ModeName(1), "Astrophotography");
    EXPECT_EQ(ModeName(2), "Regular-Exposure Time-lapse");
    EXPECT_EQ(ModeName(3), "Long-Exposure Time-lapse");
    EXPECT_EQ(ModeName(4), "Astro Time-lapse");
    EXPECT_EQ(ModeName(5), "???");
    EXPECT_EQ(ModeName(-1), "???");
}

// The ticks of a case, as the low 32 bits of the clock.
struct EstimateCase {
    std::string what;
    double period;
    int32_t count;
    uint32_t startTick;
    std::optional<int32_t> done; // a fresh status with this count; none: a stale one
    uint32_t statusTick;
    uint32_t now;
    bool resync;
    // Expected.
    uint32_t start;
    int32_t doneSeen;
    bool finished;
    bool doneByCount;
    double elapsed;
    int32_t index;
    double fraction;
    double phase;
};

class EstimateProgressTest : public testing::TestWithParam<EstimateCase> {
protected:
    void SetUp() override { GetAppCore().ResetForTests(); }
    void TearDown() override { GetAppCore().ResetForTests(); }
};

// now 1,000,000 ms into an epoch whose upper bits do not matter.
constexpr uint32_t kNow = 1000000;

// Worked case: start 25000 ms before now, period 10 and count 10 give elapsed 25 s of 100 s,
// fraction 0.25, index 25/10 = 2 and phase 5/10 = 0.5. With resync, the status tick kNow-3000 less
// 4 frames of 10 s gives start kNow-43000, elapsed 43, index 4 and phase 0.3. 0xFFFFF830 is 2000
// ms before the wrap, so a now of 2000 is 4 s later. 0xF4 is 500 ms past 0xFFFFFF00 across the
// wrap, so elapsed is 0.
const EstimateCase kEstimateCases[] = {
    {"unlimited: never capped, fraction 0", 10, 0, kNow - 25000000, 3, kNow, kNow, false,
     kNow - 25000000, 3, false, false, 25000, 2500, 0.0, 0.0},
    {"finite, running by the clock", 10, 10, kNow - 25000, 2, kNow, kNow, false, kNow - 25000, 2, false, false, 25,
     2, 0.25, 0.5},
    {"done by its count whatever the clock says", 10, 10, kNow - 5000, 10, kNow, kNow, false, kNow - 5000, 10, true,
     true, 100, 10, 1.0, 0.0},
    {"past its time by the clock with frames missing", 10, 10, kNow - 500000, 7, kNow, kNow, false, kNow - 500000, 7,
     true, false, 100, 10, 1.0, 0.0},
    {"a stale status has no done count", 10, 10, kNow - 5000, std::nullopt, kNow, kNow, false, kNow - 5000, -1,
     false, false, 5, 0, 0.05, 0.5},
    {"right after a start: 500 ms ahead, nothing elapsed", 10, 10, kNow + 500, std::nullopt, kNow, kNow, false,
     kNow + 500, -1, false, false, 0, 0, 0.0, 0.0},
    {"resync: the tracker's frames and the time since the read", 10, 10, kNow - 900000, 4, kNow - 3000, kNow, true,
     kNow - 43000, 4, false, false, 43, 4, 0.43, 0.3},
    {"resync with no frames yet starts at the status tick", 10, 10, 0, 0, kNow - 3000, kNow, true, kNow - 3000, 0,
     false, false, 3, 0, 0.03, 0.3},
    {"the clock wrapped since the start", 10, 10, 0xFFFFF830u, 1, 2000, 2000, false, 0xFFFFF830u, 1, false, false, 4,
     0, 0.04, 0.4},
    {"the start tick wrapped on adding the 500 ms", 10, 10, 0x000000F4u, std::nullopt, 0xFFFFFF00u, 0xFFFFFF00u,
     false, 0x000000F4u, -1, false, false, 0, 0, 0.0, 0.0},
};

INSTANTIATE_TEST_SUITE_P(Cases, EstimateProgressTest, testing::ValuesIn(kEstimateCases));

TEST_P(EstimateProgressTest, FromTheCoresRecordsAndClock)
{
    const EstimateCase& c = GetParam();
    AppCore& core = GetAppCore();
    const int64_t epoch = int64_t{0x3A} << 32;
    // The start tick is stored signed; the cast keeps its low 32 bits, including those above
    // INT32_MAX.
    core.SetParams(std::make_unique<TaskParams>(TaskParams{
        .startTick = static_cast<int32_t>(c.startTick), .mode = 2, .period = c.period, .count = c.count}));
    // The status is stamped with the clock at statusTick; the clock is then moved to now for the
    // estimate.
    core.SetClock([&] { return epoch + c.statusTick; });
    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 2, .done = c.done.value_or(0)}));
    // Editing the status after it is set makes it stale, and the estimate then reports done as -1.
    if (!c.done)
        core.EditStatus();
    core.SetClock([&] { return epoch + c.now; });

    ProgressEstimate e;
    // ASSERT stops the case here, so no fields are compared when no estimate was made.
    ASSERT_TRUE(EstimateProgress(e, c.resync));
    EXPECT_EQ(e.now, c.now);
    EXPECT_EQ(e.start, c.start);
    EXPECT_EQ(e.resync, c.resync);
    EXPECT_EQ(e.count, c.count);
    EXPECT_EQ(e.period, c.period);
    EXPECT_EQ(e.done, c.doneSeen);
    EXPECT_EQ(e.unlimited, c.count == 0);
    EXPECT_EQ(e.finished, c.finished);
    EXPECT_EQ(e.doneByCount, c.doneByCount);
    EXPECT_DOUBLE_EQ(e.elapsed, c.elapsed);
    EXPECT_EQ(e.index, c.index);
    EXPECT_DOUBLE_EQ(e.fraction, c.fraction);
    EXPECT_NEAR(e.phase, c.phase, 1e-12);
}

TEST(EstimateProgressNoneTest, NoParametersOrNoUsablePeriodGiveNoEstimate)
{
    AppCore& core = GetAppCore();
    core.ResetForTests();
    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 1, .done = 3}));
    ProgressEstimate e;
    // The preset count shows that a failed estimate resets the struct and does not leave old
    // fields behind.
    e.count = 7;
    EXPECT_FALSE(EstimateProgress(e, false));
    EXPECT_EQ(e.count, 0) << "reset";
    // A period of zero, a negative one, infinity or NaN gives no estimate, with or without resync.
    for (const double period : {0.0, -10.0, std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()}) {
        core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = 1, .period = period, .count = 10}));
        EXPECT_FALSE(EstimateProgress(e, false)) << period;
        EXPECT_FALSE(EstimateProgress(e, true)) << period;
    }
    core.ResetForTests();
}

TEST(TruncatedLow32Test, KeepsTheLowBitsOfTheTruncatedValue)
{
    // The value is truncated toward zero and then taken modulo 2^32. For example, -1.5 becomes -1
    // and so 0xFFFFFFFF, 2^32+7 gives 7, and -3*2^32-2 gives 0xFFFFFFFE.
    EXPECT_EQ(TruncatedLow32(1001000.9), 1001000u);
    EXPECT_EQ(TruncatedLow32(-1.5), 0xFFFFFFFFu);
    EXPECT_EQ(TruncatedLow32(4294967296.0 + 7.0), 7u);
    EXPECT_EQ(TruncatedLow32(-4294967296.0 * 3 - 2.0), 0xFFFFFFFEu);
    // Far beyond 64 bits, where a plain conversion is undefined.
    EXPECT_EQ(TruncatedLow32(1e30), static_cast<uint32_t>(std::fmod(1e30, 4294967296.0)));
    EXPECT_EQ(TruncatedLow32(std::numeric_limits<double>::infinity()), 0xFFFFFFFFu);
}

} // namespace
