/*
 * End-to-end tests of running, stopping and reading tasks through the driver against a fake
 * tracker. RunTask polls the program byte at 32 until it reads clear, writes every field of the
 * record in device units in a fixed order, and writes the mode to 32 last, which starts the
 * program on the fake. StopTask clears 32, and ReadStatus and ReadTaskParams read fields back. The
 * cases vary the mode and the firmware minor version, because 3.10 on writes the dithering fields
 * and counts the base period in milliseconds.
 */
#include "QuorFixture.h"

#include "driver/QuorTaskLayout.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// 8000 counts per degree, 64935 Hz timer: the fake's defaults.
constexpr double kCountsPerDegree = 8000.0;
constexpr double kTimerFrequency = 64935.0;

// The rate (degrees per second) of a motor timer period.
double RateOfPeriod(int period)
{
    // Inverts the timer conversion. For example, period 16 gives 64935 / 16 / 8000 ≈ 0.507 °/s.
    return kTimerFrequency / period / kCountsPerDegree;
}

// Sets values shared by every mode, then applies per-mode changes. In the cases below, mode 1
// dithers 0.1° over a 30 s base period, mode 2 swings 12.9° at rate 0, and mode 3 runs
// counterclockwise at 0.5 °/s with a count of 0.
TaskParams Task(int32_t mode)
{
    TaskParams t;
    t.startTick = 0x12345678;
    t.wifiOffOnStart = 1;
    t.mode = mode;
    t.clockwise = 1;
    t.basePeriod = 2.4;
    t.count = 30;
    t.cycleAngle = 0.3;
    t.exposure = 0.25;
    t.rate = 0.004178;
    switch (mode) {
    case kShootingAstrophotography:
        t.dither = 1;
        t.ditherAngle = 0.1; // a move that outlasts the rest of the cycle
        t.basePeriod = 30;
        t.exposure = 20;
        break;
    case kShootingRegularTimeLapse:
        t.rate = 0.0;
        t.swing = 1;
        t.swingRange = 12.9;
        break;
    case kShootingLongTimeLapse:
        t.clockwise = 0;
        t.rate = 0.5;
        t.count = 0;
        break;
    default:
        t.dither = 1; // set, but only an Astrophotography record reads it back
        t.ditherAngle = 0.02;
        break;
    }
    return t;
}

// The bytes of every field a run writes (the kind byte at 32 last).
std::vector<uint16_t> ProgramAddresses(bool swing, bool ditheringFirmware, bool dither)
{
    std::vector<uint16_t> a = {72};
    a += Span(48, 4);
    a += Span(64, 4);
    if (swing)
        a += Span(60, 4);
    a += {56, 40};
    a += Span(36, 4);
    a += Span(44, 4);
    a += Span(52, 4);
    a += Span(68, 4);
    if (ditheringFirmware) {
        a += {416};
        if (dither)
            a += Span(440, 4);
    }
    a += Span(76, 4);
    a += {32};
    return a;
}

struct RunCase {
    int32_t mode;
    uint8_t minor; // firmware 3.minor
    // Device memory after the run: address -> {width, value}.
    std::map<uint16_t, std::pair<int, uint32_t>> memory;
};

TEST(QuorTaskTest, RunTaskWritesEachModeInOrderAndInDeviceUnits)
{
    // Each case checks only the listed addresses. For mode 1, 30 s is 30000 ms on 3.10 and 30 on
    // 3.9, 20 s of exposure is 200 tenths and the 0.1° dither is 800 counts. On 3.9 the dithering
    // bytes are never written and read 0. For mode 3, 0.5 °/s gives period 16 and 40 holds 1 for
    // counterclockwise. Mode 4 dithers 0.02°, which is 160 counts.
    const RunCase cases[] = {
        {1, 10, {{72, {1, 1}}, {48, {4, 30000}}, {64, {4, 0}}, {56, {1, 0}}, {40, {1, 0}}, {36, {4, 1943}},
                 {44, {4, 200}}, {52, {4, 30}}, {68, {4, 2400}}, {416, {1, 1}}, {440, {4, 800}}, {76, {4, 0x12345678}}}},
        {1, 9, {{48, {4, 30}}, {44, {4, 200}}, {416, {1, 0}}, {440, {4, 0}}, {76, {4, 0x12345678}}}},
        {2, 10, {{48, {4, 2400}}, {60, {4, 12}}, {56, {1, 1}}, {36, {4, 0}}, {44, {4, 3}}, {416, {1, 0}}}},
        {2, 9, {{48, {4, 2}}, {60, {4, 12}}, {56, {1, 1}}, {36, {4, 0}}, {44, {4, 3}}}},
        {3, 10, {{40, {1, 1}}, {36, {4, 16}}, {52, {4, 0}}, {60, {4, 0}}}},
        {3, 9, {{48, {4, 2}}, {40, {1, 1}}, {36, {4, 16}}}},
        {4, 10, {{416, {1, 1}}, {440, {4, 160}}, {68, {4, 2400}}}},
        {4, 9, {{416, {1, 0}}, {440, {4, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", firmware 3." + std::to_string(c.minor));
        QuorOnFake fake(Firmware(3, c.minor));
        ASSERT_TRUE(fake.Connected());
        fake.ClearLog();
        const TaskParams task = Task(c.mode);
        ASSERT_EQ(fake.Quor().RunTask(task), 0);

        const auto ops = fake.Ops();
        ASSERT_FALSE(ops.empty());
        // The first op reads the program byte at 32 to see whether an earlier command is still
        // pending.
        EXPECT_EQ(ops.front(), (MemoryOp{'r', 32, -1}));
        EXPECT_EQ(WrittenAddresses(ops), ProgramAddresses(task.swing != 0, c.minor >= 10, task.dither != 0));
        // The kind is written last, after every field is in place.
        EXPECT_EQ(ops.back(), (MemoryOp{'w', 32, c.mode}));
        for (const auto& [address, field] : c.memory) {
            const auto size = field.first;
            const auto at = address;
            EXPECT_EQ(fake.Device([&](fake::FakeDevice& d) { return d.Memory().PeekLE(at, size); }), field.second)
                << "at " << address;
        }
        // The program runs on the tracker.
        EXPECT_EQ(fake.Device([](fake::FakeDevice& d) { return d.ProgramKind(); }), c.mode);
    }
}

TEST(QuorTaskTest, RunWaitsForAPendingProgramCommand)
{
    fake::FakeDeviceConfig device;
    device.commandBusyMs = 250;
    // commandBusyMs keeps each written kind byte set for a while, so the second run has to poll 32
    // until the fake clears it.
    QuorOnFake fake(device);
    ASSERT_TRUE(fake.Connected());
    ASSERT_EQ(fake.Quor().RunTask(Task(2)), 0);
    fake.ClearLog();
    // The first program's kind byte is still pending at 32: three pauses of 100 ms until it clears.
    ASSERT_EQ(fake.Quor().RunTask(Task(3)), 0);
    EXPECT_EQ(fake.Waits(), (std::vector<int32_t>{100, 100, 100}));
    const auto ops = fake.Ops();
    ASSERT_GE(ops.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ops[i], (MemoryOp{'r', 32, -1}));
    // The fifth op is the first write, made once 32 reads clear.
    EXPECT_EQ(ops[4].kind, 'w');
}

TEST(QuorTaskTest, RunGivesUpOnATrackerThatStaysBusy)
{
    QuorOnFake fake;
    ASSERT_TRUE(fake.Connected());
    // The kind byte never clears, so the run reads it 7 times with six 100 ms pauses, then returns
    // 4 without writing anything.
    fake.Device([](fake::FakeDevice& d) { d.Memory().Poke(32, 2); });
    EXPECT_EQ(fake.Quor().RunTask(Task(1)), 4);
    EXPECT_EQ(fake.Ops(), std::vector<MemoryOp>(7, MemoryOp{'r', 32, -1}));
    EXPECT_EQ(fake.Waits(), std::vector<int32_t>(6, 100));
}

TEST(QuorTaskTest, FailedFieldWriteLeavesTheProgramUnstarted)
{
    QuorOnFake fake({}, test_times::kLostReplyTimeoutMs);
    ASSERT_TRUE(fake.Connected());
    fake::Fault fifthField = fake::Fault::Refuse("N1", 1);
    fifthField.skip = 9; // 72, the four bytes of 48 and of 64
    fake.Tracker().AddFault(fifthField);
    // Mode 1 has no swing, so the tenth write is the byte at 56. It is refused with 4 and the kind
    // byte is never written, leaving the program unstarted.
    EXPECT_EQ(fake.Quor().RunTask(Task(1)), 4);
    EXPECT_EQ(WrittenAddresses(fake.Ops()).back(), 56);
    EXPECT_EQ(fake.Device([](fake::FakeDevice& d) { return d.ProgramKind(); }), 0);

    fake.Tracker().ClearFaults();
    // Dropping the first select, the one for the busy check at 32, fails the run with 100. The
    // fixture's short lost-reply timeout keeps that wait brief.
    fake.Tracker().AddFault(fake::Fault::Drop("C1", 1));
    EXPECT_EQ(fake.Quor().RunTask(Task(1)), 100);
}

TEST(QuorTaskTest, StopWritesFourZeroBytesAt32)
{
    QuorOnFake fake;
    ASSERT_TRUE(fake.Connected());
    ASSERT_EQ(fake.Quor().RunTask(Task(2)), 0);
    fake.ClearLog();
    EXPECT_EQ(fake.Quor().StopTask(), 0);
    // Stopping writes all four bytes at 32, not just the one-byte kind.
    EXPECT_EQ(fake.Ops(), (std::vector<MemoryOp>{{'w', 32, 0}, {'w', 33, 0}, {'w', 34, 0}, {'w', 35, 0}}));
    EXPECT_EQ(fake.Device([](fake::FakeDevice& d) { return d.ProgramKind(); }), 0);
}

TEST(QuorTaskTest, StatusReadsKindVoltagesAndPictures)
{
    QuorOnFake fake;
    ASSERT_TRUE(fake.Connected());
    ASSERT_EQ(fake.Quor().RunTask(Task(3)), 0);
    fake.Device([](fake::FakeDevice& d) {
        d.Memory().PokeLE(4, 745, 2);
        d.Memory().PokeLE(28, 65535, 2); // unsigned
        d.SetPhotosTaken(123456);
    });
    fake.ClearLog();
    TaskStatus status;
    // Setting 9 here shows that the reserved fields are zeroed, not left as they were.
    status.reserved32a = 9;
    ASSERT_EQ(fake.Quor().ReadStatus(status), 0);
    EXPECT_EQ(status.mode, 3);
    // The voltages are read in hundredths: 745 gives 7.45, and 65535 at 28, read unsigned, gives
    // 655.35.
    EXPECT_DOUBLE_EQ(status.voltage, 7.45);
    EXPECT_DOUBLE_EQ(status.voltage2, 655.35);
    EXPECT_EQ(status.done, 123456);
    EXPECT_EQ(status.reserved16, 0);
    EXPECT_EQ(status.reserved32a, 0);
    EXPECT_EQ(status.reserved32b, 0);
    std::vector<MemoryOp> reads;
    // The reads go in this order: the kind at 0, the voltages at 4–5 and 28–29, then the four
    // picture-count bytes at 16–19.
    for (uint16_t a : {0, 4, 5, 28, 29, 16, 17, 18, 19})
        reads.push_back({'r', a, -1});
    EXPECT_EQ(fake.Ops(), reads);

    // A failure on the last byte leaves the record as it was.
    fake::Fault lastByte = fake::Fault::Refuse("n1", 1);
    // skip = 8 lets the first eight reads through and refuses the ninth, the byte at 19.
    lastByte.skip = 8;
    fake.Tracker().AddFault(lastByte);
    TaskStatus kept;
    kept.mode = 7;
    EXPECT_EQ(fake.Quor().ReadStatus(kept), 4);
    EXPECT_EQ(kept.mode, 7);
    // Nothing read before the failure is stored, so mode stays 7 and voltage stays 0.0.
    EXPECT_EQ(kept.voltage, 0.0);
}

TEST(QuorTaskTest, ReadTaskParamsGivesBackWhatWasRun)
{
    struct Case {
        int32_t mode;
        uint8_t minor;
        double exposure;   // in tenths of a second on the device
        double basePeriod; // in whole seconds before firmware 3.10
        double rate;       // from the whole timer period on the device
    };
    // Exposures come back rounded to tenths, so 0.25 s reads as 0.3. On 3.9, 2.4 s comes back as 2
    // s. Rates come back from the whole timer period, so 0.004178 reads as the rate of period
    // 1943.
    const Case cases[] = {
        {1, 10, 20.0, 30.0, RateOfPeriod(1943)}, {1, 9, 20.0, 30.0, RateOfPeriod(1943)},
        {2, 10, 0.3, 2.4, 0.0},                  {3, 9, 0.3, 2.0, RateOfPeriod(16)},
        {4, 10, 0.3, 2.4, RateOfPeriod(1943)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", firmware 3." + std::to_string(c.minor));
        QuorOnFake fake(Firmware(3, c.minor));
        ASSERT_TRUE(fake.Connected());
        const TaskParams sent = Task(c.mode);
        ASSERT_EQ(fake.Quor().RunTask(sent), 0);
        TaskParams read;
        read.ditherAngle = -1.0; // kept when the dithering fields are not read
        ASSERT_EQ(fake.Quor().ReadTaskParams(read), 0);

        EXPECT_EQ(read.mode, c.mode);
        EXPECT_EQ(read.startTick, sent.startTick);
        EXPECT_EQ(read.wifiOffOnStart, 1);
        EXPECT_EQ(read.clockwise, sent.clockwise);
        EXPECT_EQ(read.count, sent.count);
        EXPECT_EQ(read.swing, sent.swing);
        // The swing range comes back as whole degrees, 12.9 as 12, and as 0 when swing is off.
        EXPECT_EQ(read.swingRange, sent.swing ? 12.0 : 0.0);
        EXPECT_EQ(read.reserved56, 0.0);
        EXPECT_DOUBLE_EQ(read.exposure, c.exposure);
        EXPECT_DOUBLE_EQ(read.basePeriod, c.basePeriod);
        EXPECT_NEAR(read.rate, c.rate, 1e-15);
        EXPECT_NEAR(read.cycleAngle, 2400 / kCountsPerDegree, 1e-15);
        if (c.minor >= 10 && c.mode == kShootingAstrophotography) {
            EXPECT_EQ(read.dither, 1);
            EXPECT_NEAR(read.ditherAngle, 800 / kCountsPerDegree, 1e-15);
            // The 0.1° move outlasts the rest of the 30 s cycle, so the derived period differs
            // from the base period.
            EXPECT_DOUBLE_EQ(read.period, PeriodWithDither(read));
            EXPECT_NE(read.period, read.basePeriod);
        } else {
            EXPECT_EQ(read.dither, 0);
            EXPECT_EQ(read.ditherAngle, -1.0);
            EXPECT_EQ(read.period, read.basePeriod);
        }
    }
}

TEST(QuorTaskTest, FailedReadBackLeavesThePartReadSoFar)
{
    QuorOnFake fake({}, test_times::kLostReplyTimeoutMs);
    ASSERT_TRUE(fake.Connected());
    ASSERT_EQ(fake.Quor().RunTask(Task(3)), 0);
    fake::Fault rateRead = fake::Fault::Drop("n1", 1);
    rateRead.skip = 6; // mode (4 bytes), 72, 40, then the first byte at 36
    fake.Tracker().AddFault(rateRead);
    TaskParams read;
    read.count = -7;
    // Unlike the Wi-Fi and status reads, this read keeps the fields it got before the loss. The
    // mode, wifi-off and direction are set, while count keeps -7. clockwise reads 0 because mode 3
    // ran counterclockwise.
    EXPECT_EQ(fake.Quor().ReadTaskParams(read), 100);
    EXPECT_EQ(read.mode, 3);
    EXPECT_EQ(read.wifiOffOnStart, 1);
    EXPECT_EQ(read.clockwise, 0);
    EXPECT_EQ(read.count, -7);
}

TEST(QuorTaskTest, DitheringNeedsFirmware310)
{
    struct Case {
        uint8_t major, minor;
        bool dithering;
    };
    // The version is compared by major, then minor: 3.10, 3.11 and 4.0 qualify, while 3.9 and 2.15
    // do not.
    for (const Case c : {Case{3, 9, false}, Case{3, 10, true}, Case{4, 0, true}, Case{2, 15, false}, Case{3, 11, true}}) {
        QuorOnFake fake(Firmware(c.major, c.minor));
        ASSERT_TRUE(fake.Connected());
        EXPECT_EQ(fake.Quor().SupportsDithering(), c.dithering) << int(c.major) << "." << int(c.minor);
    }
    // Without a connection the query throws Exception rather than answering false.
    CMC_Quor unconnected;
    EXPECT_THROW(unconnected.SupportsDithering(), Exception);
    EXPECT_DOUBLE_EQ(CMC_Quor::MaxTrackingRate() / 4.84813681109536e-06, 750.0);
}

} // namespace
