/*
 * Tests the driver's settings calls, which are built from byte memory accesses, against a fake
 * tracker whose memory and event flags the tests inspect directly. Timeouts and the auto-run flag
 * are written and then committed by writing 1 to 384, except the Wi-Fi timeout. Trigger calls each
 * write 1 to an address of their own. The Wi-Fi record is written field by field: the call first
 * waits for the apply flag at 128 to clear and finishes with a write there. Write32, operator+,
 * Span, TextBytes and WrittenAddresses build the expected writes. The failure cases check that a
 * refusal or a lost reply ends the call with its code and leaves the caller's output untouched.
 */
#include "QuorFixture.h"

#include "driver/WifiConfigRecord.h"
#include "foundation/DLog.h"
#include "foundation/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

class QuorSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.Connected());
        fake.ClearLog();
    }

    // Reads four bytes little-endian straight from the fake's memory, without going through the
    // driver.
    uint32_t Peek32(uint16_t address)
    {
        return fake.Device([&](fake::FakeDevice& d) { return d.Memory().PeekLE(address, 4); });
    }

    // Some of these tests lose replies on purpose and wait each loss out.
    QuorOnFake fake{{}, test_times::kLostReplyTimeoutMs};
};

// Builds the four byte writes of a 32-bit store, low byte first. For example, 70000 = 0x00011170
// gives 0x70, 0x11, 0x01 and 0x00 at address through address + 3.
std::vector<MemoryOp> Write32(uint16_t address, uint32_t value)
{
    std::vector<MemoryOp> ops;
    for (int i = 0; i < 4; ++i)
        ops.push_back({'w', static_cast<uint16_t>(address + i), static_cast<int>((value >> (8 * i)) & 0xFF)});
    return ops;
}

// Appends b to a copy of a, which is taken by value, and returns the joined list.
std::vector<MemoryOp> operator+(std::vector<MemoryOp> a, const std::vector<MemoryOp>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The commit write that follows each committed setting.
const std::vector<MemoryOp> kCommit{{'w', 384, 1}};

TEST_F(QuorSettingsTest, TimeOutsAreWrittenThenCommittedExceptTheWifiTimeOut)
{
    struct Case {
        const char* name;
        std::function<int32_t(CMC_Quor&, int32_t)> set;
        std::function<int32_t(CMC_Quor&, uint32_t&)> get;
        uint16_t address;
        bool committed;
    };
    // The power and light timeouts are committed after their four bytes are written. The Wi-Fi
    // timeout at 132 is written without a commit.
    const Case cases[] = {
        {"power", &CMC_Quor::SetPowerTimeout, &CMC_Quor::GetPowerTimeout, 388, true},
        {"light", &CMC_Quor::SetLedTimeout, &CMC_Quor::GetLedTimeout, 392, true},
        {"wifi", &CMC_Quor::SetWifiTimeout, &CMC_Quor::GetWifiTimeout, 132, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.ClearLog();
        ASSERT_EQ(c.set(fake.Quor(), 70000), 0);
        EXPECT_EQ(fake.Ops(), Write32(c.address, 70000) + (c.committed ? kCommit : std::vector<MemoryOp>{}));
        EXPECT_EQ(Peek32(c.address), 70000u);
        uint32_t seconds = 0;
        ASSERT_EQ(c.get(fake.Quor(), seconds), 0);
        EXPECT_EQ(seconds, 70000u);

        // A failed value write is not committed, and a failed read leaves the value alone.
        fake.ClearLog();
        // The first byte write is refused, so one op is logged, no commit follows and 5 never
        // reaches memory.
        fake.Tracker().AddFault(fake::Fault::Refuse("N1", 1));
        EXPECT_EQ(c.set(fake.Quor(), 5), 4);
        EXPECT_EQ(fake.Ops().size(), 1u);
        // With the first read dropped, the getter returns 100 and leaves its output argument as it
        // was.
        fake.Tracker().AddFault(fake::Fault::Drop("n1", 1));
        seconds = 17;
        EXPECT_EQ(c.get(fake.Quor(), seconds), 100);
        EXPECT_EQ(seconds, 17u);
    }
}

TEST_F(QuorSettingsTest, AutoRunIsOneByteCommitted)
{
    ASSERT_EQ(fake.Quor().SetAutoRunTask(true), 0);
    ASSERT_EQ(fake.Quor().SetAutoRunTask(false), 0);
    // Each set writes one byte at 412 and then the commit.
    EXPECT_EQ(fake.Ops(), (std::vector<MemoryOp>{{'w', 412, 1}, {'w', 384, 1}, {'w', 412, 0}, {'w', 384, 1}}));
    fake.Device([](fake::FakeDevice& d) { d.Memory().Poke(412, 7); });
    bool on = false;
    // Any nonzero byte reads as on, so 7 gives true.
    ASSERT_EQ(fake.Quor().GetAutoRunTask(on), 0);
    EXPECT_TRUE(on);
}

TEST_F(QuorSettingsTest, TriggersWriteOneToTheirAddress)
{
    ASSERT_EQ(fake.Quor().SetLight(true), 0);
    ASSERT_EQ(fake.Quor().SetAppConnected(true), 0);
    EXPECT_TRUE(fake.Device([](fake::FakeDevice& d) { return d.Memory().Events().lightOn; }));
    EXPECT_TRUE(fake.Device([](fake::FakeDevice& d) { return d.Memory().Events().appConnected; }));
    ASSERT_EQ(fake.Quor().SetLight(false), 0);
    ASSERT_EQ(fake.Quor().SetAppConnected(false), 0);
    EXPECT_FALSE(fake.Device([](fake::FakeDevice& d) { return d.Memory().Events().lightOn; }));
    EXPECT_FALSE(fake.Device([](fake::FakeDevice& d) { return d.Memory().Events().appConnected; }));
    // Light on uses 96, app connected 108, light off 100 and app disconnected 112. Each call
    // writes 1 to its own trigger address instead of writing a state to one shared address.
    EXPECT_EQ(fake.Ops(), (std::vector<MemoryOp>{{'w', 96, 1}, {'w', 108, 1}, {'w', 100, 1}, {'w', 112, 1}}));
}

TEST_F(QuorSettingsTest, SwitchWifiOffSendsTheSettingCode268)
{
    ASSERT_EQ(fake.Quor().SwitchWifiOff(0), 0);
    // The whole call is a single request. 268 is 0x010C, sent low byte first as 0C01, followed by
    // the argument byte 00.
    EXPECT_EQ(fake.Requests(), std::vector<std::string>{":W10C0100\r"});
    EXPECT_EQ(fake.Device([](fake::FakeDevice& d) { return d.WifiOffArgument(); }), 0);
}

TEST_F(QuorSettingsTest, DeviceNameAtItsLimits)
{
    struct Case {
        std::string stored;
        size_t reads;
    };
    // The name field is 32 bytes at 144, and reading stops at the first NUL. An empty name costs 1
    // read and "Quor" costs 5. A 31-character name plus its NUL and a full 32-byte name both cost
    // 32.
    const Case cases[] = {
        {"", 1},
        {"Quor", 5},
        {std::string(31, 'n'), 32},
        {std::string(32, 'N'), 32}, // fills the field: no NUL, the password after it is not read
    };
    // The password text sits right after the name field, so a read that ran past byte 175 would
    // add it to a full name.
    fake.Device([](fake::FakeDevice& d) { d.Memory().PokeText(176, "password", 64); });
    for (const auto& c : cases) {
        fake.ClearLog();
        fake.Device([&](fake::FakeDevice& d) { d.Memory().PokeText(144, c.stored, 32); });
        std::string name = "old";
        ASSERT_EQ(fake.Quor().ReadDeviceName(name), 0);
        EXPECT_EQ(name, c.stored);
        EXPECT_EQ(fake.Ops().size(), c.reads);
    }
    // The third read is refused. The partial name is not handed back, so "kept" survives.
    fake::Fault third = fake::Fault::Refuse("n1", 1);
    third.skip = 2;
    fake.Tracker().AddFault(third);
    std::string name = "kept";
    EXPECT_EQ(fake.Quor().ReadDeviceName(name), 4);
    EXPECT_EQ(name, "kept");
}

TEST_F(QuorSettingsTest, ANameThatIsNotUtf8ReadsAsSingleBytes)
{
    const struct {
        std::string stored;
        std::string shown;
    } cases[] = {
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"Caf\xE9", "Caf\xC3\xA9"}, // written by a client of a single-byte code page
    };
    // The stored bytes are converted to UTF-8 one byte at a time. Lone 0xE9 becomes C3 A9, while
    // bytes that are already C3 A9 stay as they are.
    for (const auto& c : cases) {
        fake.Device([&](fake::FakeDevice& d) { d.Memory().PokeText(144, c.stored, 32); });
        std::string name;
        ASSERT_EQ(fake.Quor().ReadDeviceName(name), 0);
        EXPECT_EQ(name, c.shown);
    }
}

// Builds a record with fixed text in every field. Both passwords contain "pass", which is the text
// the log test searches for.
WifiConfigRecord Record(int32_t mode, int32_t security)
{
    WifiConfigRecord r;
    r.mode = mode;
    r.apSecurity = security;
    std::strcpy(r.apName, "QuorAP");
    std::strcpy(r.apPassword, "ap-pass-123");
    std::strcpy(r.staName, "HomeNet");
    std::strcpy(r.staPassword, "sta-pass-45678");
    std::strcpy(r.staFixedIp, "192.168.1.50");
    return r;
}

// The written bytes of a text field, its NUL included when it has one.
std::vector<uint16_t> TextBytes(uint16_t address, const char* text, int maxChars)
{
    // Example: "QuorAP" has 6 characters, fewer than 32, so 7 bytes from 144 are expected. A
    // 63-character password at a limit of 63 gives 63 bytes and no NUL.
    const int n = static_cast<int>(std::strlen(text));
    return Span(address, n < maxChars ? n + 1 : maxChars);
}

TEST_F(QuorSettingsTest, WifiRecordWritesOnlyTheFieldsOfItsMode)
{
    struct Case {
        const char* name;
        int32_t mode;
        int32_t security;
        bool apFields, apPassword, staFields;
    };
    // Modes 1, 2 and 3 are station, access point and both. The access-point password is written
    // only when security is nonzero.
    const Case cases[] = {
        {"station", 1, 3, false, false, true},
        {"open access point", 2, 0, true, false, false},
        {"secured access point", 2, 3, true, true, false},
        {"both", 3, 4, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fake, so memory written by one case cannot leak into the next. An
        // old AP password and security 9 are planted to show which fields stay untouched.
        QuorOnFake tracker;
        ASSERT_TRUE(tracker.Connected());
        tracker.Device([](fake::FakeDevice& d) {
            d.Memory().PokeText(176, "old-ap-password", 64);
            d.Memory().PokeLE(140, 9, 4);
        });
        tracker.ClearLog();
        const WifiConfigRecord record = Record(c.mode, c.security);
        ASSERT_EQ(tracker.Quor().WriteWifiConfig(record), 0);

        const auto ops = tracker.Ops();
        ASSERT_FALSE(ops.empty());
        // The call starts by reading the apply flag at 128 and ends by writing to 128. The mode at
        // 136 is written in every case.
        EXPECT_EQ(ops.front(), (MemoryOp{'r', 128, -1}));
        std::vector<uint16_t> expected = Span(136, 4);
        if (c.apFields) {
            expected += Span(140, 4);
            expected += TextBytes(144, record.apName, 32);
        }
        if (c.apPassword)
            expected += TextBytes(176, record.apPassword, 63);
        if (c.staFields) {
            expected += TextBytes(240, record.staName, 32);
            expected += TextBytes(272, record.staPassword, 63);
            expected += TextBytes(336, record.staFixedIp, 15);
        }
        expected += {128};
        EXPECT_EQ(WrittenAddresses(ops), expected);
        EXPECT_EQ(tracker.Device([](fake::FakeDevice& d) { return d.Memory().Events().wifiApplied; }), 1);

        // What the tracker keeps reads back; fields not written keep their old bytes.
        WifiConfigRecord read;
        ASSERT_EQ(tracker.Quor().ReadWifiConfig(read), 0);
        EXPECT_EQ(read.mode, c.mode);
        // Security at 140 is written only along with the AP fields, so in station mode it stays 9.
        EXPECT_EQ(read.apSecurity, c.apFields ? c.security : 9);
        EXPECT_STREQ(read.apPassword, c.apPassword ? record.apPassword : "old-ap-password");
        if (c.staFields) {
            EXPECT_STREQ(read.staName, record.staName);
            EXPECT_STREQ(read.staPassword, record.staPassword);
            EXPECT_STREQ(read.staFixedIp, record.staFixedIp);
        }
        if (c.apFields) {
            EXPECT_STREQ(read.apName, record.apName);
        }
    }
}

TEST_F(QuorSettingsTest, PasswordsAtTheirLimitsAreWrittenWithoutTerminator)
{
    WifiConfigRecord record = Record(3, 2);
    std::memset(record.apPassword, 'a', 63);
    std::strcpy(record.staPassword, "0123456789");
    std::memset(record.staFixedIp, '1', 15);
    ASSERT_EQ(fake.Quor().WriteWifiConfig(record), 0);
    const auto written = WrittenAddresses(fake.Ops());
    // Counts the writes that landed in [first, first + size).
    const auto count = [&](uint16_t first, int size) {
        int n = 0;
        for (uint16_t a : written)
            n += a >= first && a < first + size;
        return n;
    };
    // 63 'a' characters fill the AP password with no NUL. "0123456789" takes 10 bytes plus its
    // NUL. 15 '1' characters fill the IP field with no NUL.
    EXPECT_EQ(count(176, 64), 63);
    EXPECT_EQ(count(272, 64), 11);
    EXPECT_EQ(count(336, 16), 15);

    WifiConfigRecord read;
    ASSERT_EQ(fake.Quor().ReadWifiConfig(read), 0);
    // The read stops at the field limit and still terminates the string, giving exactly 63
    // characters.
    EXPECT_EQ(std::string(read.apPassword), std::string(63, 'a'));
    EXPECT_STREQ(read.staPassword, "0123456789");
}

TEST_F(QuorSettingsTest, WifiWriteWaitsForThePendingApplyAndStopsAtAFailure)
{
    // With 128 stuck at 1, the call reads it 7 times with 100 ms pauses between reads, then gives
    // up with 4 before writing anything.
    fake.Device([](fake::FakeDevice& d) { d.Memory().Poke(128, 1); }); // never clears
    EXPECT_EQ(fake.Quor().WriteWifiConfig(Record(2, 3)), 4);
    EXPECT_EQ(fake.Ops(), std::vector<MemoryOp>(7, MemoryOp{'r', 128, -1}));
    EXPECT_EQ(fake.Waits(), std::vector<int32_t>(6, 100));

    fake.Device([](fake::FakeDevice& d) { d.Memory().Poke(128, 0); });
    fake.ClearLog();
    fake::Fault nameByte = fake::Fault::Refuse("N1", 1);
    nameByte.skip = 8; // 136 and 140, then the first byte of the name
    fake.Tracker().AddFault(nameByte);
    EXPECT_EQ(fake.Quor().WriteWifiConfig(Record(2, 3)), 4);
    // The refused byte write is still logged, so 144 is the last written address, and the final
    // write that sets wifiApplied never happens.
    EXPECT_EQ(WrittenAddresses(fake.Ops()).back(), 144);
    EXPECT_EQ(fake.Device([](fake::FakeDevice& d) { return d.Memory().Events().wifiApplied; }), 0);
}

TEST_F(QuorSettingsTest, FailedWifiReadLeavesTheCallersRecord)
{
    fake::Fault late = fake::Fault::Drop("n1", 1);
    late.skip = 5; // mode, security, then inside the name
    fake.Tracker().AddFault(late);
    WifiConfigRecord record = Record(1, 0);
    // The read fails with 100, and none of the fields read before the loss reach record.
    EXPECT_EQ(fake.Quor().ReadWifiConfig(record), 100);
    EXPECT_EQ(record.mode, 1);
    EXPECT_STREQ(record.apName, "QuorAP");
    EXPECT_STREQ(record.staPassword, "sta-pass-45678");
}

TEST_F(QuorSettingsTest, PasswordsNeverReachTheLog)
{
    // The mutex guards lines against concurrent calls of the listener.
    std::mutex mutex;
    std::vector<std::string> lines;
    DLog::Instance().SetListener([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    });
    // The dropped write makes the first WriteWifiConfig fail, so its failure path is logged as
    // well. The second write and the read then run normally.
    fake.Tracker().AddFault(fake::Fault::Drop("N1", 1));
    fake.Quor().WriteWifiConfig(Record(3, 3));
    fake.Quor().WriteWifiConfig(Record(3, 3));
    WifiConfigRecord read;
    fake.Quor().ReadWifiConfig(read);
    // The listener is removed before lines and mutex go out of scope, so later log lines cannot
    // reach them.
    DLog::Instance().SetListener({});
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("pass"), std::string::npos) << line;
    }
}

TEST(QuorModelTest, Model10HasNeitherLightNorShutDown)
{
    // Model 10 lacks both features, while model 0x21 has both.
    for (uint8_t model : {uint8_t{10}, uint8_t{0x21}}) {
        QuorOnFake fake(Firmware(3, 10, model));
        ASSERT_TRUE(fake.Connected());
        EXPECT_EQ(fake.Quor().HasLight(), model != 10);
        EXPECT_EQ(fake.Quor().HasAutoShutDown(), model != 10);
    }
    // Asking an unconnected driver throws Exception rather than answering false.
    CMC_Quor unconnected;
    EXPECT_THROW(unconnected.HasLight(), Exception);
}

} // namespace
