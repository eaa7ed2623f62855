/*
 * Drives a FakeDevice with framed ":" requests to check the extended command's clock and point
 * upload, and the home-sensor capture. A last test feeds RequestFramer a raw block that contains
 * frame characters. Each fixture gives only its second sensor slot an edge, at 1000.5 counts, and
 * moves the clock only through Advance.
 */
#include "support/FakeDevice.h"
#include "support/RequestFramer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fake {
namespace {

class ExtendedTest : public ::testing::Test {
protected:
    static FakeDeviceConfig WithSensor()
    {
        FakeDeviceConfig c;
        // Slot 1 is the one the "q2" requests read, while "q1" is refused for lack of a sensor.
        c.homeEdgeCounts[1] = 1000.5;
        return c;
    }

    ExtendedTest() : device(WithSensor()) { device.Clock().SetManual(true); }

    // Adds the frame's leading ":" and trailing CR around a request body.
    std::string Ask(const std::string& body) { return device.Handle(":" + body + "\r"); }

    FakeDevice device;
};

TEST_F(ExtendedTest, ClockReadsInHexPairsAndIsSetByEitherDateTimeCommand)
{
    EXPECT_EQ(Ask("X10000000020"), "=0C1E2D00\r"); // 12:30:45
    EXPECT_EQ(Ask("X10000000040"), "=00130C1F\r"); // 2019-12-31
    device.Clock().Advance(15000);
    // 12:30:45 plus the 15000 ms advance gives 12:31:00.
    EXPECT_EQ(Ask("X10000000020"), "=0C1F0000\r");
    EXPECT_EQ(Ask("X10B000101000000"), "=\r");
    // Setting "000101000000" with sub-command 0B makes the date read back as 2000-01-01.
    EXPECT_EQ(Ask("X10000000040"), "=00000101\r");
    EXPECT_EQ(Ask("X10C991231235959"), "=\r");
    // Sub-command 0C set 23:59:59, and no Advance came since, so the time reads 23, 59, 59.
    EXPECT_EQ(Ask("X10000000020"), "=173B3B00\r");

    // The cases are: selector 0x21, data of 6 digits, a non-decimal digit, axis "2", an unknown
    // sub-command, and no sub-command at all.
    for (const char* bad : {"X10000000021", "X100000020", "X10B00010100000A", "X20000000020", "X1FF", "X1"})
        EXPECT_EQ(Ask(bad), "!\r") << bad;
}

TEST_F(ExtendedTest, PointUploadChecksEachBlockAndCountsAcrossChunks)
{
    EXPECT_EQ(Ask("X10500000008"), "=\r");
    // The announcement is count 0002 with check FF98FFF1, so 2 steps of 4 bytes make 8 bytes
    // wanted.
    EXPECT_EQ(Ask("X1080002FF98FFF1"), "=\r");
    EXPECT_EQ(device.RawBlockWanted(), 8u);
    const std::string block("\x0A\x00\xF6\xFF\xFB\xFF\x6E\x00", 8);
    // The check equals the XOR of the block's two little-endian words, so both steps are stored
    // and counted.
    EXPECT_EQ(device.Handle(block), "=00000002\r");
    EXPECT_EQ(device.Extended().Steps(), (std::vector<std::pair<int16_t, int16_t>>{{10, -10}, {-5, 110}}));

    // A block whose check does not match is refused and nothing is counted.
    EXPECT_EQ(Ask("X108000100000000"), "=\r");
    // The single word is 1 but the check announced was 0, so the block is refused.
    EXPECT_EQ(device.Handle(std::string("\x01\x00\x00\x00", 4)), "!\r");
    EXPECT_EQ(Ask("X108000100000001"), "=\r");
    // The total counts on from the first block, 2 + 1 = 3, and nothing is due afterwards.
    EXPECT_EQ(device.Handle(std::string("\x01\x00\x00\x00", 4)), "=00000003\r");
    EXPECT_EQ(device.RawBlockWanted(), 0u);
    // Opening again empties the steps.
    EXPECT_EQ(Ask("X10500000008"), "=\r");
    EXPECT_TRUE(device.Extended().Steps().empty());

    // The other point commands: taken, or echoed back for the pair query.
    EXPECT_EQ(Ask("X106" + std::string(32, 'F')), "=\r");
    EXPECT_EQ(Ask("X107" + std::string(24, '0')), "=\r");
    EXPECT_EQ(Ask("X10AFFFFFF9C00000064"), "=FFFFFF9C,00000064\r");
    // One digit short of the 32 wanted is a refusal.
    EXPECT_EQ(Ask("X106" + std::string(31, 'F')), "!\r");
}

TEST_F(ExtendedTest, HomeCaptureGivesTheLevelUntilTheAxisCrossesTheEdge)
{
    EXPECT_EQ(Ask("q1000000"), "!\r") << "axis 1 has no sensor";
    EXPECT_EQ(Ask("W2080000"), "=\r");
    EXPECT_EQ(Ask("q2000000"), "=000000\r"); // low below the edge
    ASSERT_EQ(Ask("G210"), "=\r");           // slow rate, positive
    ASSERT_EQ(Ask("I2640000"), "=\r");       // 649.35 counts per second
    ASSERT_EQ(Ask("J2"), "=\r");
    device.Clock().Advance(1000);
    EXPECT_EQ(Ask("q2000000"), "=000000\r");
    device.Clock().Advance(1000);
    // The edge 1000.5 floors to 1000, and adding 0x800000 gives 0x8003E8, which the reply shows
    // least significant byte first. The first second at 649.35 counts per second left the axis
    // below the edge.
    EXPECT_EQ(Ask("q2000000"), "=E80380\r"); // the edge: 1000 + 0x800000
    ASSERT_EQ(Ask("K2"), "=\r");
    EXPECT_EQ(Ask("W2080000"), "=\r");
    // Stopping and re-arming drops the capture, so the level past the edge reads high.
    EXPECT_EQ(Ask("q2000000"), "=FFFFFF\r"); // armed again: high above it
}

TEST(RequestFramerRawTest, TakesAnAnnouncedBlockWhateverItHolds)
{
    RequestFramer framer;
    // The announcement alone is framed as an ordinary request.
    EXPECT_EQ(framer.Feed(":X1080001AABBCCDD\r"), std::vector<std::string>{":X1080001AABBCCDD\r"});
    framer.ExpectRaw(4);
    EXPECT_EQ(framer.Feed(std::string(":\r", 2)), std::vector<std::string>{});
    // After ExpectRaw(4), the next four bytes ":\r\0:" form one request, even though they hold ":"
    // and CR.
    EXPECT_EQ(framer.Feed(std::string("\0:e", 3)), (std::vector<std::string>{std::string(":\r\0:", 4)}));
    // The leftover "e1\r" has no leading ":" and yields no request.
    EXPECT_EQ(framer.Feed("1\r:f1\r"), std::vector<std::string>{":f1\r"});
}

} // namespace
} // namespace fake
