/*
 * Checks that RunTask refuses, with kMrFailed and before sending any request, a record whose
 * converted values cannot fit the device's 32-bit fields, and that a record that fits runs. Each
 * case starts from Sound(), changes one field and runs against a fake with the given firmware. A
 * second test runs a record read back from the tracker with out-of-range fields planted in its
 * memory.
 */
#include "QuorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

// A record whose values the device fields cannot hold is refused before any traffic: the
// conversions would otherwise round values far beyond 32 bits, or infinite ones, to int.

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A Regular-Exposure Time-lapse that the tracker takes as it is.
TaskParams Sound()
{
    TaskParams t;
    t.mode = kShootingRegularTimeLapse;
    t.basePeriod = 10.0;
    t.period = 10.0;
    t.count = 100;
    t.cycleAngle = 0.5;
    t.exposure = 2.0;
    t.rate = 0.004;
    return t;
}

struct RefusalCase {
    std::string what;
    uint8_t minor; // firmware 3.minor: 3.10 on counts the base period in milliseconds
    std::function<void(TaskParams&)> change;
    bool refused;
};

TEST(QuorTaskRefusalTest, RecordsBeyondTheDeviceUnitsAreRefusedBeforeAnyTraffic)
{
    // 2.2e6 s is 2.2e9 ms, above the int32 maximum of 2147483647, while 2.2e6 whole seconds fits.
    // 3e5° is 2.4e9 counts. A rate of 1e-9 °/s gives a period of 64935 / 8e-6 ≈ 8.1e9. The 1e6°
    // dither is 8e9 counts. A field that is not written, such as the swing range with swing off or
    // the dither amount on 3.9, is not checked.
    const RefusalCase cases[] = {
        {"sound record", 10, [](TaskParams&) {}, false},
        {"base period of 2,200,000 s in milliseconds", 10, [](TaskParams& t) { t.basePeriod = 2.2e6; }, true},
        {"the same base period in seconds", 9, [](TaskParams& t) { t.basePeriod = 2.2e6; }, false},
        {"infinite base period", 9, [](TaskParams& t) { t.basePeriod = kInf; }, true},
        {"base period not a number", 9, [](TaskParams& t) { t.basePeriod = kNaN; }, true},
        {"cycle angle of 300,000 degrees", 10, [](TaskParams& t) { t.cycleAngle = 3e5; }, true},
        {"rate so slow its timer period overflows", 10, [](TaskParams& t) { t.rate = 1e-9; }, true},
        {"infinite rate", 10, [](TaskParams& t) { t.rate = kInf; }, true},
        {"rate not a number", 10, [](TaskParams& t) { t.rate = kNaN; }, true},
        {"infinite exposure", 10, [](TaskParams& t) { t.exposure = -kInf; }, true},
        {"reserved field beyond range", 10, [](TaskParams& t) { t.reserved56 = 3e7; }, true},
        {"swing range not a number, swing on", 10,
         [](TaskParams& t) {
             t.swing = 1;
             t.swingRange = kNaN;
         },
         true},
        {"swing range not a number, swing off (not written)", 10, [](TaskParams& t) { t.swingRange = kNaN; }, false},
        {"dithering amount beyond range", 10,
         [](TaskParams& t) {
             t.mode = kShootingAstrophotography;
             t.dither = 1;
             t.ditherAngle = 1e6;
         },
         true},
        {"the same dithering amount on firmware without dithering (not written)", 9,
         [](TaskParams& t) {
             t.mode = kShootingAstrophotography;
             t.dither = 1;
             t.ditherAngle = 1e6;
         },
         false},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        QuorOnFake fake(Firmware(3, c.minor));
        ASSERT_TRUE(fake.Connected());
        fake.ClearLog();
        TaskParams task = Sound();
        c.change(task);
        if (c.refused) {
            EXPECT_EQ(fake.Quor().RunTask(task), kMrFailed);
            EXPECT_TRUE(fake.Requests().empty());
        } else {
            EXPECT_EQ(fake.Quor().RunTask(task), kMrOk);
            // An accepted run leaves the record's mode as the tracker's program kind.
            EXPECT_EQ(fake.Device([](fake::FakeDevice& d) { return d.ProgramKind(); }), task.mode);
        }
    }
}

TEST(QuorTaskRefusalTest, ARecordReadBackWithFieldsBeyondRangeIsNotRunAgain)
{
    // Read back from a tracker: base period 0xFFFFFFFF ms, cycle angle 0x80000000 counts.
    struct {
        const char* what;
        uint16_t address;
        uint32_t value;
    } const fields[] = {{"base period", 48, 0xFFFFFFFFu}, {"cycle angle", 68, 0x80000000u}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.what);
        QuorOnFake fake;
        ASSERT_TRUE(fake.Connected());
        // A sound record is run first, so every other field read back holds a value that fits.
        ASSERT_EQ(fake.Quor().RunTask(Sound()), kMrOk);
        fake.Device([&](fake::FakeDevice& d) { d.Memory().PokeLE(field.address, field.value, 4); });
        TaskParams back;
        ASSERT_EQ(fake.Quor().ReadTaskParams(back), kMrOk);
        fake.ClearLog();

        // The read itself succeeds; only running the record again is refused, still before any
        // traffic.
        EXPECT_EQ(fake.Quor().RunTask(back), kMrFailed);
        EXPECT_TRUE(fake.Requests().empty());
    }
}

} // namespace
