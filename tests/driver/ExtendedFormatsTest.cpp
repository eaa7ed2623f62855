/*
 * Checks three driver encodings: UTC milliseconds to a twelve-digit device date, device clock
 * fields back to UTC milliseconds, and a chunk of axis points to a block of coordinate steps with
 * its XOR check.
 */
#include "driver/DeviceDateTime.h"
#include "driver/PointUpload.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const ByteVector& v)
{
    return std::string(v.begin(), v.end());
}

// Only times from 2000-01-01 00:00:00 through the last second of 2099 give text; one millisecond
// outside that range, or a negative time, gives none.
TEST(DeviceDateTime, TwelveDigitsWithinTheCenturyElseNothing)
{
    struct Case {
        int64_t ms;
        const char* text; // nullptr: no text
    } cases[] = {
        {946684800000, "000101000000"},  // 2000-01-01 00:00:00
        {946684799999, nullptr},         // 1999-12-31 23:59:59.999
        {1577795445999, "191231123045"}, // milliseconds are dropped
        {4102444799000, "991231235959"},
        {4102444800000, nullptr}, // 2100-01-01
        {-500, nullptr},
    };
    for (const Case& c : cases) {
        const Nullable<ByteVector> text = FormatDeviceDateTime(c.ms);
        ASSERT_EQ(text.HasValue(), c.text != nullptr) << c.ms;
        if (c.text) {
            EXPECT_EQ(Text(text.Value()), c.text);
        }
    }
}

TEST(DeviceDateTime, ClockFieldsReadAsUtcWithCalendarCarry)
{
    struct Case {
        // The fields run year after 2000, month, day, hour, minute, second, in the same order as
        // the twelve-digit text; out-of-range values carry into the next unit.
        int fields[6];
        int64_t ms;
    } cases[] = {
        {{19, 12, 31, 12, 30, 45}, 1577795445000},
        {{19, 13, 1, 0, 0, 0}, 1577836800000}, // month 13: January 2020
        {{0, 1, 0, 0, 0, 0}, 946598400000},    // day 0: 1999-12-31
    };
    for (const Case& c : cases) {
        int64_t ms = 0;
        ASSERT_TRUE(DeviceClockToUtcMs(c.fields, ms));
        EXPECT_EQ(ms, c.ms);
    }
}

TEST(PointUpload, BlockHoldsSixteenBitStepsAndTheCheckXorsTheirWords)
{
    // From index 1 the steps are 110-100=10 and 190-200=-10 (0x000A, 0xFFF6), then -5 and 110
    // (0xFFFB, 0x006E); the check XORs the little-endian words 0xFFF6000A and 0x006EFFFB into
    // 0xFF98FFF1.
    const std::vector<AxisPoint> points = {{100, 200}, {110, 190}, {105, 300}};
    const ByteVector block = BuildPointBlock(points, 1, 3);
    EXPECT_EQ(block, ByteVector({'\x0A', '\x00', '\xF6', '\xFF', '\xFB', '\xFF', '\x6E', '\x00'}));
    EXPECT_EQ(PointBlockCheck(block), 0xFF98FFF1u);

    // A chunk from index 0 starts with a zero step; a step outside 16 bits keeps its low bits.
    const std::vector<AxisPoint> wide = {{5, -5}, {40005, -5}};
    const ByteVector b = BuildPointBlock(wide, 0, 2);
    EXPECT_EQ(b, ByteVector({0, 0, 0, 0, '\x40', '\x9C', 0, 0}));
    EXPECT_EQ(PointBlockCheck(b), 0x00009C40u);
}

} // namespace
