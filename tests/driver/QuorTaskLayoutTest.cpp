/*
 * Tests the device-free conversion code that turns a TaskParams record into an ordered list of
 * memory writes and turns read values back into record fields. TaskWrites gives each field's
 * address, width and device value for a set of units. kTaskFieldReads and ApplyDitherAngle decode
 * the values read from those addresses, and PeriodWithDither derives the cycle period from the
 * decoded fields. MemoryImage replays the writes into a byte map, so the field reads can be
 * checked as the inverse of the writes.
 */
#include "driver/QuorMemoryMap.h"
#include "driver/QuorTaskLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// 2880000 counts per revolution (8000 per degree) and a 64935 Hz timer.
const double kCpr = 2880000 / (2 * kPi);
// The timer frequency divided by kCpr, the second factor the units carry.
const double kPf = 64935 / kCpr;

// Judging by the expected writes, the dithering units also count the base period in milliseconds.
QuorTaskUnits Units(bool dithering)
{
    return {kCpr, kPf, dithering};
}

TaskParams AstroTask()
{
    TaskParams t;
    t.startTick = 123456789;
    t.wifiOffOnStart = 1;
    t.mode = kShootingAstrophotography;
    t.clockwise = 1;
    t.basePeriod = 2.4;
    t.count = 20;
    t.cycleAngle = 0.3;
    t.exposure = 0.25;
    t.rate = 0.004178;
    t.dither = 1;
    t.ditherAngle = 0.01;
    return t;
}

TaskParams TimeLapseTask()
{
    TaskParams t;
    t.startTick = -5;
    t.mode = kShootingLongTimeLapse;
    t.clockwise = 0;
    t.basePeriod = 30;
    t.cycleAngle = 12.5;
    t.exposure = 20;
    t.rate = 0.0;
    t.swing = 1;
    t.swingRange = 12.9;
    t.dither = 1; // ignored without dithering firmware, written as is with it
    t.ditherAngle = 0.3;
    return t;
}

struct WritesCase {
    const char* name;
    TaskParams task;
    bool dithering;
    std::vector<MemoryWrite> expected;
};

TEST(QuorTaskLayoutTest, ProgramWritesInDeviceOrderAndUnits)
{
    // In the astro cases, 2.4 s is 2400 ms with dithering and rounds to 2 s without it. The rate
    // 0.004178 °/s gives a timer period of 64935 / (0.004178 × 8000) ≈ 1942.8, rounded to 1943.
    // 0.25 s is 3 tenths, 0.3° is 2400 counts and the 0.01° dither is 80 counts. Address 40 holds
    // the direction inverted, so clockwise 1 is written as 0. The time-lapse cases write a swing
    // range at 60 only because swing is on.
    const WritesCase cases[] = {
        {"astro, firmware 3.10", AstroTask(), true,
         {{72, 1, 1}, {48, 4, 2400}, {64, 4, 0}, {56, 1, 0}, {40, 1, 0}, {36, 4, 1943}, {44, 4, 3}, {52, 4, 20},
          {68, 4, 2400}, {416, 1, 1}, {440, 4, 80}, {76, 4, 123456789}, {32, 1, 1}}},
        {"astro, firmware 3.9", AstroTask(), false,
         {{72, 1, 1}, {48, 4, 2}, {64, 4, 0}, {56, 1, 0}, {40, 1, 0}, {36, 4, 1943}, {44, 4, 3}, {52, 4, 20},
          {68, 4, 2400}, {76, 4, 123456789}, {32, 1, 1}}},
        {"swinging time-lapse, firmware 3.10", TimeLapseTask(), true,
         {{72, 1, 0}, {48, 4, 30000}, {64, 4, 0}, {60, 4, 12}, {56, 1, 1}, {40, 1, 1}, {36, 4, 0}, {44, 4, 200},
          {52, 4, 0}, {68, 4, 100000}, {416, 1, 1}, {440, 4, 2400}, {76, 4, -5}, {32, 1, 3}}},
        {"swinging time-lapse, firmware 3.9", TimeLapseTask(), false,
         {{72, 1, 0}, {48, 4, 30}, {64, 4, 0}, {60, 4, 12}, {56, 1, 1}, {40, 1, 1}, {36, 4, 0}, {44, 4, 200},
          {52, 4, 0}, {68, 4, 100000}, {76, 4, -5}, {32, 1, 3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TaskWrites(c.task, Units(c.dithering)), c.expected) << c.name;
}

TEST(QuorTaskLayoutTest, DitheringOffWritesItsSwitchButNoAmount)
{
    TaskParams t = AstroTask();
    t.dither = 0;
    const auto writes = TaskWrites(t, Units(true));
    ASSERT_GE(writes.size(), 3u);
    // With dithering off, the switch at 416 is still written, third from the end before the start
    // tick and the kind, and no write to 440 follows.
    EXPECT_EQ(writes[writes.size() - 3], (MemoryWrite{416, 1, 0}));
    for (const auto& w : writes)
        EXPECT_NE(w.address, 440);
}

TEST(QuorTaskLayoutTest, ProgramKindIsTheLowByteOfTheMode)
{
    TaskParams t = AstroTask();
    t.mode = 0x104;
    // The low byte of 0x104 is 4, which is the kind written at 32.
    EXPECT_EQ(TaskWrites(t, Units(true)).back(), (MemoryWrite{32, 1, 4}));
}

TEST(QuorTaskLayoutTest, ConversionsRoundHalfAwayFromZero)
{
    // 0.25 s is 2.5 tenths, rounded away from zero to 3. The negative case mirrors it to -3.
    EXPECT_EQ(SecondsToTenths(0.25), 3);
    EXPECT_EQ(SecondsToTenths(-0.25), -3);
    EXPECT_EQ(SecondsToTenths(0.0), 0);
    EXPECT_EQ(BasePeriodToDevice(2.4, false), 2);
    EXPECT_EQ(BasePeriodToDevice(2.5, false), 3);
    EXPECT_EQ(BasePeriodToDevice(2.4, true), 2400);
    // 0.0005 s is 0.5 ms, which rounds up to 1.
    EXPECT_EQ(BasePeriodToDevice(0.0005, true), 1);
    // The swing range drops its fraction toward zero rather than rounding, so 12.9 gives 12.
    EXPECT_EQ(SwingRangeToDevice(12.9), 12);
    EXPECT_EQ(SwingRangeToDevice(-12.9), -12);
    EXPECT_EQ(SwingRangeToDevice(4294967296.0 + 7.5), 7); // low 32 bits of the whole degrees
    // A zero rate of either sign gives period 0 instead of dividing by zero.
    EXPECT_EQ(RateToTimerPeriod(0.0, kPf), 0);
    EXPECT_EQ(RateToTimerPeriod(-0.0, kPf), 0);
    // 64935 / (0.0020890373 × 8000) ≈ 3885.4, so the period keeps the rate's sign and rounds to
    // -3885. 0.5 °/s gives 64935 / 4000 ≈ 16.2, which rounds to 16.
    EXPECT_EQ(RateToTimerPeriod(-0.0020890373, kPf), -3885);
    EXPECT_EQ(RateToTimerPeriod(0.5, kPf), 16);
    EXPECT_EQ(DegreesToCounts(1.0, kCpr), 8000);
    EXPECT_EQ(DegreesToCounts(-0.3, kCpr), -2400);
}

TEST(QuorTaskLayoutTest, DeviceValuesReadBackInApplicationUnits)
{
    EXPECT_DOUBLE_EQ(BasePeriodFromDevice(2400, true), 2.4);
    EXPECT_DOUBLE_EQ(BasePeriodFromDevice(2, false), 2.0);
    // The base period, the swing range and the angles are unsigned on the device.
    EXPECT_DOUBLE_EQ(BasePeriodFromDevice(-1, false), 4294967295.0);
    EXPECT_DOUBLE_EQ(DegreesFromCounts(8000, kCpr), 1.0);
    // -8000 counts read unsigned is 2^32 - 8000 = 4294959296 counts.
    EXPECT_DOUBLE_EQ(DegreesFromCounts(-8000, kCpr), 4294959296.0 / 8000);
    EXPECT_EQ(RateFromTimerPeriod(0, kPf), 0.0);
    // degrees per second = timer frequency / period x degrees per count
    EXPECT_NEAR(RateFromTimerPeriod(1943, kPf), 64935.0 / 1943 / 8000, 1e-15);
    // The rate stays signed, unlike the base period and the angles.
    EXPECT_NEAR(RateFromTimerPeriod(-3885, kPf), -64935.0 / 3885 / 8000, 1e-15);
}

// Device memory as the writes leave it, with the kind the tracker puts at 0.
class MemoryImage {
public:
    // Writes each value low byte first, wrapping the address at 16 bits, then copies the byte at
    // quor::kProgramCommand to quor::kProgramKind.
    void Apply(const std::vector<MemoryWrite>& writes)
    {
        for (const auto& w : writes)
            for (uint32_t i = 0; i < w.width; ++i)
                bytes_[static_cast<uint16_t>(w.address + i)] = static_cast<uint8_t>(w.value >> (8 * i));
        bytes_[quor::kProgramKind] = bytes_[quor::kProgramCommand];
    }
    // Assembles width bytes little-endian, treating bytes never written as 0, and returns the 32
    // bits as a signed value.
    int32_t Read(uint16_t address, uint32_t width) const
    {
        uint32_t value = 0;
        for (uint32_t i = 0; i < width; ++i) {
            const auto it = bytes_.find(static_cast<uint16_t>(address + i));
            value |= static_cast<uint32_t>(it == bytes_.end() ? 0 : it->second) << (8 * i);
        }
        return static_cast<int32_t>(value);
    }

private:
    std::map<uint16_t, uint8_t> bytes_;
};

TEST(QuorTaskLayoutTest, FieldReadsInvertTheWrites)
{
    // The time-lapse record reads back the same under both firmwares. 30 s survives both as 30000
    // ms and as 30 s, the swing range returns as its whole 12 degrees, and the period equals the
    // base period.
    for (bool dithering : {false, true}) {
        const TaskParams written = TimeLapseTask();
        MemoryImage memory;
        memory.Apply(TaskWrites(written, Units(dithering)));
        TaskParams read;
        for (const auto& field : kTaskFieldReads)
            field.apply(read, memory.Read(field.address, field.width), Units(dithering));
        EXPECT_EQ(read.mode, kShootingLongTimeLapse);
        EXPECT_EQ(read.wifiOffOnStart, 0);
        EXPECT_EQ(read.clockwise, 0);
        EXPECT_EQ(read.rate, 0.0);
        EXPECT_DOUBLE_EQ(read.basePeriod, 30.0);
        EXPECT_DOUBLE_EQ(read.period, 30.0);
        EXPECT_EQ(read.count, 0);
        EXPECT_EQ(read.swing, 1);
        EXPECT_EQ(read.swingRange, 12.0);
        EXPECT_DOUBLE_EQ(read.exposure, 20.0);
        EXPECT_EQ(read.reserved56, 0.0);
        EXPECT_DOUBLE_EQ(read.cycleAngle, 12.5);
    }
    // The astro record: the exposure comes back as tenths, the direction inverted back.
    MemoryImage memory;
    memory.Apply(TaskWrites(AstroTask(), Units(true)));
    TaskParams read;
    for (const auto& field : kTaskFieldReads)
        field.apply(read, memory.Read(field.address, field.width), Units(true));
    EXPECT_EQ(read.wifiOffOnStart, 1);
    EXPECT_EQ(read.clockwise, 1);
    EXPECT_DOUBLE_EQ(read.exposure, 0.3);
    EXPECT_NEAR(read.rate, 0.004178, 1e-6);
    // The dither angle is not among kTaskFieldReads, so it is decoded on its own before the period
    // is derived from the decoded fields.
    ApplyDitherAngle(read, memory.Read(quor::kTaskDitherAngle, 4), Units(true));
    EXPECT_DOUBLE_EQ(read.ditherAngle, 0.01);
    EXPECT_DOUBLE_EQ(read.period, PeriodWithDither(read));
}

struct DitherCase {
    double basePeriod, exposure, ditherAngle, rate;
    uint8_t dither;
    double expected;
};

TEST(QuorTaskLayoutTest, PeriodWithDither)
{
    const DitherCase cases[] = {
        {30, 20, 0.01, 0.004178, 0, 30},                  // no dithering: the base period
        {30, 20, 0.01, 0.004178, 1, 30},                  // a short move: 20 + 5 + 0.25 (10 + 10)
        {22, 20, 0.01, 0.004178, 1, 20 + 2.5 + 2.5},      // the rest is at least 5 s
        {30, 20, 0.1, 0.004, 1, 20 + 5 + 0.25 * 35},      // a move of 25 s outlasts the rest
        {30, 20, 0.0, 0.0, 1, 30},                        // 0 / 0 is not a number: the rest
    };
    // Each case sets only the five fields PeriodWithDither uses. The failure message names the
    // base period and the dither angle.
    for (const auto& c : cases) {
        TaskParams t;
        t.basePeriod = c.basePeriod;
        t.exposure = c.exposure;
        t.ditherAngle = c.ditherAngle;
        t.rate = c.rate;
        t.dither = c.dither;
        EXPECT_DOUBLE_EQ(PeriodWithDither(t), c.expected) << c.basePeriod << " " << c.ditherAngle;
    }
}

TEST(QuorTaskLayoutTest, RecordsHaveTheSharedLayoutSize)
{
    // Adding, removing or resizing any field changes these sizes and fails here.
    EXPECT_EQ(sizeof(TaskParams), 104u);
    EXPECT_EQ(sizeof(TaskStatus), 40u);
}

} // namespace
