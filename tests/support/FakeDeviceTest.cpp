/*
 * Tests that drive the fake controller over its wire protocol with manual time, so every reply and
 * position is deterministic. DeviceTest frames requests with Ask, reaches memory through "C", "n"
 * and "N", and moves time only through Advance. Expected hex values are little-endian unless "e"
 * is asked. RequestFramer, FaultPlan and FakeClock each get their own test.
 */
#include "support/FakeDevice.h"
#include "support/FaultPlan.h"
#include "support/RequestFramer.h"

#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace fake {
namespace {

TEST(RequestFramerTest, CutsRequestsOutOfAByteStream)
{
    // Each case feeds the chunks in order and compares every request the framer returns across all
    // of them.
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> requests;
    } cases[] = {
        {{"junk:e1\r"}, {":e1\r"}},
        {{":j", "1\r:f", "1\r"}, {":j1\r", ":f1\r"}},
        {{":e1:f1\r"}, {":f1\r"}},      // a new colon starts the request afresh
        {{"=\r!\r\r"}, {}},             // replies and stray CRs are no requests
        {{":" + std::string(70, 'A') + "\r:a1\r"}, {":a1\r"}}, // overlong is dropped
        {{":e1"}, {}},                  // no CR yet
    };
    for (const Case& c : cases) {
        RequestFramer framer;
        std::vector<std::string> got;
        for (const std::string& chunk : c.chunks)
            for (std::string& r : framer.Feed(chunk))
                got.push_back(r);
        EXPECT_EQ(got, c.requests) << c.chunks.front();
    }
}

class DeviceTest : public ::testing::Test {
protected:
    // Manual time makes Advance the only thing that moves the device clock.
    explicit DeviceTest(FakeDeviceConfig config = {}) : device(config) { device.Clock().SetManual(true); }

    std::string Ask(const std::string& body) { return device.Handle(":" + body + "\r"); }

    void WriteByte(uint16_t address, uint8_t value)
    {
        char buf[32];
        // The address goes low byte first, so 0x0090 becomes "C19000" and 0xFFFF becomes "C1FFFF".
        std::snprintf(buf, sizeof buf, "C1%02X%02X", address & 0xFF, address >> 8);
        ASSERT_EQ(Ask(buf), "=\r");
        std::snprintf(buf, sizeof buf, "N1%02X", value);
        ASSERT_EQ(Ask(buf), "=\r");
    }

    void Write32(uint16_t address, uint32_t value)
    {
        // Writes four separate bytes, least significant first, so the memory sees each byte as it
        // is written.
        for (int i = 0; i < 4; ++i)
            WriteByte(static_cast<uint16_t>(address + i), static_cast<uint8_t>(value >> (8 * i)));
    }

    std::string ReadByte(uint16_t address)
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "C1%02X%02X", address & 0xFF, address >> 8);
        EXPECT_EQ(Ask(buf), "=\r");
        // Returns the raw "n1" reply, for example "=34\r".
        return Ask("n1");
    }

    void Advance(int64_t ms) { device.Clock().Advance(ms); }

    FakeDevice device;
};

TEST_F(DeviceTest, AnswersInquiriesAndRefusesMalformedRequests)
{
    struct Case {
        const char* request;
        const char* reply;
    } cases[] = {
        {"e1", "=030A21\r"},   // 3.10, model 0x21, most significant first
        {"e2", "=030A21\r"},
        {"a1", "=00F22B\r"},   // 2880000 little-endian
        {"b1", "=A7FD00\r"},   // 64935
        {"g2", "=100000\r"},
        {"s1", "=204E00\r"},   // 20000
        {"q1010000", "=000000\r"},
        {"q1000000", "!\r"},   // only the feature inquiry is served
        {"j1", "=000080\r"},
        {"f1", "=100\r"},      // rate mode, stopped, not initialised
        {"F1", "=\r"},
        {"W10C0100", "=\r"},   // WiFi off (268)
        {"W1070000", "!\r"},
        {"P15", "!\r"},
        {"O12", "!\r"},
        {"e3", "!\r"},         // no axis 3
        {"x1", "!\r"},         // unknown letter
        {"C1abcd", "!\r"},     // lower-case hex
        {"C1800", "!\r"},      // short payload
        {"j1FF", "!\r"},       // payload where none belongs
        {"C29000", "!\r"},     // memory lives on axis 1 only
        {"n2", "!\r"},
    };
    // "W10C0100" carries 268, so the WiFi-off argument checked below is 0.
    for (const Case& c : cases)
        EXPECT_EQ(Ask(c.request), c.reply) << c.request;
    EXPECT_EQ(device.Handle(":\r"), "!\r");
    EXPECT_EQ(device.WifiOffArgument(), 0);
}

TEST_F(DeviceTest, ReportsConfiguredFirmwareAndFeatures)
{
    FakeDeviceConfig config;
    config.firmwareMajor = 1;
    config.firmwareMinor = 9;
    config.model = 0x82;
    config.features = kFeatureAxisOption | kFeatureLevel;
    FakeDevice old(config);
    EXPECT_EQ(old.Handle(":e1\r"), "=010982\r");
    // The features 0x001001 go out low byte first as "011000".
    EXPECT_EQ(old.Handle(":q1010000\r"), "=011000\r");
}

TEST_F(DeviceTest, MemoryBytesGoThroughTheSelectedAddress)
{
    // The selected address persists, so a bare "n1" reads the same byte again.
    EXPECT_EQ(ReadByte(4), "=34\r"); // 8.20 V = 820 = 0x0334, low byte first
    EXPECT_EQ(Ask("n1"), "=34\r");   // the address stays selected
    EXPECT_EQ(ReadByte(5), "=03\r");
    EXPECT_EQ(ReadByte(144), "=46\r"); // 'F' of the name
    WriteByte(0xFFFF, 0x5A);
    EXPECT_EQ(ReadByte(0xFFFF), "=5A\r");
    EXPECT_EQ(device.Memory().PeekLE(0xFFFF, 2), 0x5Au); // wraps to address 0

    // After "C" selects a password byte, any "n" or "N" request counts as secret until another
    // address is selected.
    ASSERT_EQ(Ask("C1B000"), "=\r"); // 176: access-point password
    EXPECT_TRUE(device.CarriesSecret(":N141\r"));
    EXPECT_TRUE(device.CarriesSecret(":n1\r"));
    EXPECT_FALSE(device.CarriesSecret(":C1B000\r"));
    ASSERT_EQ(Ask("C1EF00"), "=\r"); // 239: last byte of it
    EXPECT_TRUE(device.CarriesSecret(":n1\r"));
    ASSERT_EQ(Ask("C1F000"), "=\r"); // 240: station name
    EXPECT_FALSE(device.CarriesSecret(":n1\r"));
}

TEST_F(DeviceTest, ProgramRunsToItsCountAndStops)
{
    // Address 48 holds the period, 1000 ms on 3.10. Address 52 holds the count, 3. Writing kind 2
    // to 32 starts the program, and with no busy time 32 reads back 0 at once.
    Write32(48, 1000); // milliseconds on firmware 3.10
    Write32(52, 3);
    WriteByte(32, 2);
    EXPECT_EQ(ReadByte(32), "=00\r");
    EXPECT_EQ(ReadByte(0), "=02\r");
    EXPECT_EQ(device.PhotosTaken(), 0);
    // The first photo falls due exactly 1000 ms after the start: at 999 ms none is counted, at
    // 1000 ms it is.
    Advance(999);
    EXPECT_EQ(device.PhotosTaken(), 0);
    Advance(1);
    EXPECT_EQ(ReadByte(16), "=01\r");
    Advance(60000);
    EXPECT_EQ(device.PhotosTaken(), 3);
    // Finished: the kind stays, photos taken equal to the count.
    EXPECT_EQ(ReadByte(0), "=02\r");
    EXPECT_EQ(ReadByte(32), "=00\r");

    Write32(52, 0); // no limit: runs until stopped
    WriteByte(32, 1);
    EXPECT_EQ(ReadByte(0), "=01\r");
    EXPECT_EQ(device.PhotosTaken(), 0);
    // At 40 photos, 2500 ms brings photos at 1000 and 2000 ms, giving 42. After the stop at 32, no
    // more are added.
    device.SetPhotosTaken(40);
    Advance(2500);
    EXPECT_EQ(device.PhotosTaken(), 42);
    Write32(32, 0);
    EXPECT_EQ(device.ProgramKind(), 0);
    Advance(5000);
    EXPECT_EQ(device.PhotosTaken(), 42);
}

class OldFirmwareTest : public DeviceTest {
protected:
    static FakeDeviceConfig Old()
    {
        FakeDeviceConfig c;
        c.firmwareMinor = 9;
        return c;
    }
    OldFirmwareTest() : DeviceTest(Old()) {}
};

TEST_F(OldFirmwareTest, BasePeriodIsInSecondsBeforeDithering)
{
    // On 3.9 the period 2 means 2000 ms, so the single photo lands at 2000 ms and not at 2 ms.
    Write32(48, 2);
    Write32(52, 1);
    WriteByte(32, 3);
    Advance(1999);
    EXPECT_EQ(device.ProgramKind(), 3);
    Advance(1);
    EXPECT_EQ(device.PhotosTaken(), 1);
    Advance(60000);
    EXPECT_EQ(device.PhotosTaken(), 1);
    EXPECT_EQ(device.ProgramKind(), 3);
}

TEST_F(DeviceTest, CommandBytesStayBusyForTheConfiguredTime)
{
    // With a 250 ms busy time, the command bytes 32 and 128 keep their written value, and the
    // program kind at 0 stays 0, until the busy time ends.
    device.SetCommandBusyMs(250);
    Write32(48, 100);
    WriteByte(32, 4);
    EXPECT_EQ(ReadByte(32), "=04\r");
    EXPECT_EQ(ReadByte(0), "=00\r");
    WriteByte(128, 1);
    Advance(249);
    EXPECT_EQ(ReadByte(128), "=01\r");
    EXPECT_EQ(device.Memory().Events().wifiApplied, 0);
    Advance(101); // the program started 250 ms in, so one photo is due now
    EXPECT_EQ(ReadByte(32), "=00\r");
    EXPECT_EQ(ReadByte(0), "=04\r");
    EXPECT_EQ(device.PhotosTaken(), 1);
    EXPECT_EQ(ReadByte(128), "=00\r");
    EXPECT_EQ(device.Memory().Events().wifiApplied, 1);
}

TEST_F(DeviceTest, TriggersActAndReadZero)
{
    // Without a busy time, each trigger byte acts when written and reads back 0.
    WriteByte(128, 1);
    EXPECT_EQ(ReadByte(128), "=00\r");
    EXPECT_EQ(device.Memory().Events().wifiApplied, 1);
    WriteByte(108, 1);
    EXPECT_TRUE(device.Memory().Events().appConnected);
    EXPECT_EQ(ReadByte(108), "=00\r");
    WriteByte(96, 1);
    EXPECT_TRUE(device.Memory().Events().lightOn);
    // Together, writes to 112 and 100 leave both the app connection and the light off.
    WriteByte(112, 1);
    WriteByte(100, 1);
    EXPECT_FALSE(device.Memory().Events().appConnected);
    EXPECT_FALSE(device.Memory().Events().lightOn);
}

TEST_F(DeviceTest, RateMotionAdvancesThePosition)
{
    ASSERT_EQ(Ask("F1"), "=\r");
    ASSERT_EQ(Ask("G110"), "=\r");    // slow rate, positive
    // Payload "640000" is period 100: 64935/100 gives 649.35 counts per second.
    ASSERT_EQ(Ask("I1640000"), "=\r"); // period 100: 649.35 counts per second
    ASSERT_EQ(Ask("J1"), "=\r");
    EXPECT_EQ(Ask("f1"), "=111\r");
    Advance(1000);
    // 649.35 floors to 649 = 0x289, plus the offset gives 0x800289, sent as "890280".
    EXPECT_EQ(Ask("j1"), "=890280\r"); // 0x800000 + 649
    EXPECT_EQ(Ask("G111"), "!\r");     // no mode change while moving
    EXPECT_EQ(Ask("E1000080"), "!\r");
    ASSERT_EQ(Ask("I1C80000"), "=\r"); // period 200 takes effect at once
    Advance(1000);
    // 974.025 floors to 974 = 0x3CE, so "CE0380".
    EXPECT_EQ(Ask("j1"), "=CE0380\r"); // + 324.675: 974.025
    ASSERT_EQ(Ask("K1"), "=\r");
    // With no stop delay, "K" halts at once, so the status is rate mode, stopped, initialised.
    EXPECT_EQ(Ask("f1"), "=101\r");
    ASSERT_EQ(Ask("G131"), "=\r");     // fast rate, negative: counts x16
    ASSERT_EQ(Ask("J1"), "=\r");
    EXPECT_EQ(Ask("f1"), "=711\r");
    Advance(100);
    // Fast negative: 64935·16/200 counts per second for 0.1 s, taken from 974.025.
    EXPECT_DOUBLE_EQ(device.Axis(0).State().position, 974.025 - 64935.0 * 16 / 200 * 0.1);
}

TEST_F(DeviceTest, GotoEndsAtItsTarget)
{
    ASSERT_EQ(Ask("G100"), "=\r");     // fast goto, positive: 27200 counts per second
    // "406A00" is 0x6A40, which is 27200. "AC0D00" below is 3500 brake steps, which are stored but
    // do not change the motion.
    ASSERT_EQ(Ask("H1406A00"), "=\r"); // 27200 steps
    ASSERT_EQ(Ask("M1AC0D00"), "=\r");
    ASSERT_EQ(Ask("J1"), "=\r");
    EXPECT_EQ(Ask("f1"), "=410\r");
    // At 27.2 counts per ms, 500 ms covers 13600 counts, half the goto.
    Advance(500);
    EXPECT_EQ(device.Axis(0).State().position, 13600.0);
    // Arrival is due at 1000 ms, within the 1100 ms reached, so the position snaps to 27200 and
    // the axis stops.
    Advance(600);
    EXPECT_EQ(Ask("f1"), "=400\r");
    EXPECT_EQ(device.Axis(0).State().position, 27200.0);
    EXPECT_EQ(device.Axis(0).State().brakeSteps, 3500);
    ASSERT_EQ(Ask("G121"), "=\r");     // slow goto, negative, back by 3400 in one second
    // "480D00" is 3400 steps at 3.4 counts per ms, which takes exactly 1000 ms and ends at 27200 -
    // 3400.
    ASSERT_EQ(Ask("H1480D00"), "=\r");
    ASSERT_EQ(Ask("J1"), "=\r");
    Advance(1000);
    EXPECT_EQ(Ask("f1"), "=200\r");
    EXPECT_EQ(device.Axis(0).State().position, 23800.0);
    // "000080" is 0x800000, so "E" sets the position to 0.
    ASSERT_EQ(Ask("E1000080"), "=\r");
    EXPECT_EQ(Ask("j1"), "=000080\r");
}

TEST_F(DeviceTest, SlowStopTakesTheConfiguredTimeAndInstantStopDoesNot)
{
    device.SetStopDelayMs(300);
    ASSERT_EQ(Ask("G210"), "=\r");
    ASSERT_EQ(Ask("I2640000"), "=\r");
    ASSERT_EQ(Ask("J2"), "=\r");
    ASSERT_EQ(Ask("K2"), "=\r");
    // At 299 ms the axis is still running ("110") and refuses "G". At 300 ms it reports stopped.
    Advance(299);
    EXPECT_EQ(Ask("f2"), "=110\r");
    EXPECT_EQ(Ask("G210"), "!\r");
    Advance(1);
    EXPECT_EQ(Ask("f2"), "=100\r");
    EXPECT_EQ(Ask("f1"), "=100\r"); // the other axis never moved

    // "L" halts the restarted axis at once, and direction "2" sets only the southern bit.
    ASSERT_EQ(Ask("J2"), "=\r");
    ASSERT_EQ(Ask("L2"), "=\r");
    EXPECT_EQ(Ask("f2"), "=100\r");
    EXPECT_EQ(Ask("G212"), "=\r"); // southern hemisphere, positive
    EXPECT_TRUE(device.Axis(1).State().southern);
    EXPECT_FALSE(device.Axis(1).State().negative);
}

TEST_F(DeviceTest, RateStartNeedsAStepPeriod)
{
    ASSERT_EQ(Ask("G110"), "=\r");
    // With period still 0, "J" is refused for a rate motion, and an "I" of 0 is refused too.
    EXPECT_EQ(Ask("J1"), "!\r");
    EXPECT_EQ(Ask("I1000000"), "!\r");
}

TEST(FaultPlanTest, FirstLiveMatchingFaultDecides)
{
    // The plan holds three faults in order: a refusal of "f2" twice, a drop of "C1" that skips its
    // first match, and a delay. The steps check which fault answers each request and when each is
    // used up, as the expectations show.
    FaultPlan plan;
    Fault second = Fault::Drop("C1");
    second.skip = 1;
    plan.Add(Fault::Refuse("f2", 2));
    plan.Add(second);
    plan.Add(Fault::Delay(50));

    struct Step {
        const char* request;
        bool hit;
        FaultKind kind;
    } steps[] = {
        {":f2\r", true, FaultKind::Refuse},
        {":f1\r", true, FaultKind::Delay},
        {":C10000\r", false, FaultKind::Drop}, // skipped once
        {":f2\r", true, FaultKind::Refuse},
        {":f2\r", false, FaultKind::Drop},      // refuse used up, delay used up
        {":C10000\r", true, FaultKind::Drop},
        {":C10000\r", false, FaultKind::Drop},
    };
    for (const Step& s : steps) {
        auto f = plan.Take(s.request);
        ASSERT_EQ(f.has_value(), s.hit) << s.request;
        if (f) {
            EXPECT_EQ(f->kind, s.kind) << s.request;
        }
    }

    // A silent fault answers every request, five in a row here, until Clear empties the plan.
    plan.Add(Fault::Silent());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(plan.Take(":e1\r").has_value());
    plan.Clear();
    EXPECT_FALSE(plan.Take(":e1\r").has_value());
}

TEST(FakeClockTest, ManualTimeMovesOnlyWhenAdvanced)
{
    FakeClock clock;
    clock.SetManual(true);
    int64_t t = clock.NowMs();
    clock.Advance(1500);
    EXPECT_EQ(clock.NowMs(), t + 1500);
    EXPECT_THROW(clock.Advance(-1), Exception);
    // After leaving manual mode, time resumes from its frozen value, so it never reads less than t
    // + 1500.
    clock.SetManual(false);
    EXPECT_THROW(clock.Advance(1), Exception);
    EXPECT_THROW(clock.SetSpeed(0.0), Exception);
    EXPECT_GE(clock.NowMs(), t + 1500);
}

} // namespace
} // namespace fake
