/*
 * Tests the ConnectorUtil settings singleton and ToStreamSettings. For each test, the fixture
 * points KVStore::DefaultFileName at a file in a fresh temporary directory and restores the old
 * name afterwards, so the singleton reads and writes only that file. The tests check the defaults
 * when no file exists and that each setter writes the file at once. They also check that values of
 * the wrong type read as defaults, and which fields each connection type copies into
 * StreamSettings.
 */
#include "foundation/KVStore.h"
#include "foundation/TestTempDir.h"
#include "link/ConnectorUtil.h"

#include <gtest/gtest.h>

namespace {

class ConnectorUtilTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved so that TearDown can restore the global file name for the tests that follow.
        saved_ = KVStore::DefaultFileName;
        KVStore::DefaultFileName = path_;
    }
    void TearDown() override { KVStore::DefaultFileName = saved_; }

    TestTempDir dir_;
    // Declared after dir_ because members initialise in declaration order, so the directory exists
    // before File builds the path.
    const std::string path_ = dir_.File("Settings.txt");
    std::string saved_;
};

} // namespace

TEST_F(ConnectorUtilTest, DefaultsWithoutASettingsFile)
{
    const ConnectorUtil& cxn = ConnectorUtil::Instance();
    EXPECT_EQ(&cxn, &ConnectorUtil::Instance());
    EXPECT_EQ(cxn.GetCommType(), 0);
    EXPECT_EQ(cxn.GetResends(), 2);
    EXPECT_EQ(cxn.GetTimeoutMs(), 200);
    EXPECT_EQ(cxn.GetIp(), "");
    EXPECT_EQ(cxn.GetSerialName(), "");
    EXPECT_TRUE(cxn.GetDoSearch());
    EXPECT_TRUE(cxn.GetCxOnlyDev());
    // Calling only the getters must not create the settings file.
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(ConnectorUtilTest, SettersWriteAtOnceAndWrongTypesReadAsDefaults)
{
    WriteFileBytes(path_, "{\"cxn.timeoutms\":\"150\",\"cxn.ip\":5}");
    ConnectorUtil& cxn = ConnectorUtil::Instance();
    // The string "150", where a number is expected, reads as the default 200; a number where a
    // string is expected reads as its text instead.
    EXPECT_EQ(cxn.GetTimeoutMs(), 200);
    EXPECT_EQ(cxn.GetIp(), "5") << "a number reads as its text";

    cxn.SetCommType(1);
    // The setter rewrites the file straight away, keeping the existing entries, mistyped ones
    // included, and appending the new key after them.
    EXPECT_EQ(ReadFileBytes(path_), "\xEF\xBB\xBF{\"cxn.timeoutms\":\"150\",\"cxn.ip\":5,\"cxn.commtype\":1}");
    cxn.SetResends(4);
    cxn.SetTimeoutMs(350);
    cxn.SetIp("192.168.4.1");
    cxn.SetSerialName("ttyUSB0");
    cxn.SetDoSearch(false);
    cxn.SetCxOnlyDev(false);

    const ConnectionInfo info = LoadConnectionInfo();
    EXPECT_EQ(info.commType, 1);
    EXPECT_EQ(info.resends, 4);
    EXPECT_EQ(info.timeoutMs, 350);
    EXPECT_EQ(info.ip, "192.168.4.1");
    EXPECT_EQ(info.serialName, "ttyUSB0");
    EXPECT_EQ(info.secondAddress, "");
    EXPECT_FALSE(info.baud.HasValue());
    EXPECT_FALSE(cxn.GetDoSearch());
    EXPECT_FALSE(cxn.GetCxOnlyDev());
}

TEST(ConnectionInfo, ToStreamSettingsPerConnectionType)
{
    ConnectionInfo info;
    info.resends = 2;
    info.timeoutMs = 250;
    info.ip = "10.0.0.9";
    info.secondAddress = "second";
    info.serialName = "ttyS1";
    info.baud = 57600;

    // Network and TCP both carry the address fields and the fixed port 11880, and both drop the
    // serial name and baud.
    for (CommType type : {kCommNetwork, kCommTcp}) {
        info.commType = type;
        const StreamSettings s = ToStreamSettings(info);
        EXPECT_EQ(s.commType, type);
        EXPECT_EQ(s.timeoutMs, 250);
        EXPECT_EQ(s.ip, "10.0.0.9");
        EXPECT_EQ(s.secondAddress, "second");
        EXPECT_EQ(s.port, 11880);
        EXPECT_EQ(s.serialName, "");
        EXPECT_FALSE(s.hasBaud);
    }

    info.commType = kCommSerial;
    StreamSettings s = ToStreamSettings(info);
    EXPECT_EQ(s.serialName, "ttyS1");
    EXPECT_TRUE(s.hasBaud);
    EXPECT_EQ(s.baud, 57600);
    EXPECT_EQ(s.ip, "");
    EXPECT_EQ(s.port, 0);
    info.baud.Clear();
    EXPECT_FALSE(ToStreamSettings(info).hasBaud);

    // The unknown type 3 keeps only commType and timeoutMs; the address, serial name and port stay
    // empty.
    info.commType = 3;
    s = ToStreamSettings(info);
    EXPECT_EQ(s.commType, 3);
    EXPECT_EQ(s.timeoutMs, 250);
    EXPECT_EQ(s.ip, "");
    EXPECT_EQ(s.serialName, "");
    EXPECT_EQ(s.port, 0);
}
