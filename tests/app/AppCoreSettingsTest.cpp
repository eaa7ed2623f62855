/*
 * Runs AppCore's settings getters and setters against a real file in a temporary folder. The
 * fixture points KVStore's default file name there, resets the global core, and collects every
 * DLog line through a listener. TearDown undoes all three in reverse order. The tests compare
 * whole file contents, so they also pin the order in which keys are written.
 */
#include "app/AppCore.h"
#include "foundation/DLog.h"
#include "foundation/KVStore.h"
#include "foundation/TestTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The core's stored connection and WiFi choices, each read from and written to the settings
// file on its own; the two WiFi passwords never reach the file.

namespace {

// Written before the JSON and expected back unchanged at the start of the file after every write.
const std::string kBom = "\xEF\xBB\xBF";

class AppCoreSettingsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Saved so TearDown can restore the global file name that other tests rely on.
        savedName_ = KVStore::DefaultFileName;
        KVStore::DefaultFileName = path_;
        // Resetting here and again in TearDown keeps in-memory passwords set by one test out of
        // the next, as the last test shows.
        GetAppCore().ResetForTests();
        DLog::Instance().SetListener([this](const std::string& line) { logged_.push_back(line); });
    }
    void TearDown() override
    {
        // Cleared before the fixture dies, so DLog is not left holding a lambda that captures a
        // destroyed this.
        DLog::Instance().SetListener(nullptr);
        GetAppCore().ResetForTests();
        KVStore::DefaultFileName = savedName_;
    }

    std::string File() const { return ReadFileBytes(path_); }

    TestTempDir dir_;
    // Depends on dir_ being declared, and so constructed, before path_.
    const std::string path_ = dir_.File("Settings.txt");
    std::string savedName_;
    std::vector<std::string> logged_;
};

TEST_F(AppCoreSettingsTest, WithoutAFileEveryChoiceHasItsDefault)
{
    const AppCore& core = GetAppCore();
    EXPECT_FALSE(core.GetDxnWifiOff());
    EXPECT_EQ(core.GetWifiMode(), 2);
    EXPECT_EQ(core.GetWifiApSsid(), "");
    EXPECT_EQ(core.GetWifiApSec(), 0);
    EXPECT_EQ(core.GetWifiApPass(), "");
    EXPECT_EQ(core.GetWifiStaSsid(), "");
    EXPECT_EQ(core.GetWifiStaPass(), "");
    EXPECT_TRUE(core.GetWifiStaUseDhcp());
    EXPECT_EQ(core.GetWifiStaFixedIp(), "");
    EXPECT_FALSE(std::filesystem::exists(path_)) << "reading never writes";
}

TEST_F(AppCoreSettingsTest, EachSetterWritesItsKeyAtOnceAndTheGetterReadsItBack)
{
    AppCore& core = GetAppCore();
    // The file starts with a key the setters never touch, an array value, and wifi.mode already
    // set. The expectation shows that untouched keys keep their order and value, and that every
    // written key, wifi.mode included, moves to the end in the order of the calls.
    WriteFileBytes(path_, kBom + "{\"cxn.timeoutms\":200,\"wifi.mode\":1,\"p.aph\":[{\"name\":\"a\"}]}");
    core.SetDxnWifiOff(true);
    core.SetWifiMode(3);
    core.SetWifiApSsid("Kelvane-7");
    core.SetWifiApSec(4);
    core.SetWifiStaSsid("home");
    core.SetWifiStaUseDhcp(false);
    core.SetWifiStaFixedIp("192.0.2.7");

    EXPECT_EQ(File(), kBom + "{\"cxn.timeoutms\":200,\"p.aph\":[{\"name\":\"a\"}],\"cxn.dxn_wifi_off\":1,"
                             "\"wifi.mode\":3,\"wifi.ap.ssid\":\"Kelvane-7\",\"wifi.ap.sec\":4,"
                             "\"wifi.sta.ssid\":\"home\",\"wifi.sta.use_dhcp\":0,\"wifi.sta.fixed_ip\":\"192.0.2.7\"}");
    EXPECT_TRUE(core.GetDxnWifiOff());
    EXPECT_EQ(core.GetWifiMode(), 3);
    EXPECT_EQ(core.GetWifiApSsid(), "Kelvane-7");
    EXPECT_EQ(core.GetWifiApSec(), 4);
    EXPECT_EQ(core.GetWifiStaSsid(), "home");
    EXPECT_FALSE(core.GetWifiStaUseDhcp());
    EXPECT_EQ(core.GetWifiStaFixedIp(), "192.0.2.7");

    // Another writer of the file is seen at once: nothing is cached.
    WriteFileBytes(path_, kBom + "{\"cxn.dxn_wifi_off\":0}");
    EXPECT_FALSE(core.GetDxnWifiOff());
}

TEST_F(AppCoreSettingsTest, OnlyAJsonNumberCountsForAFlagAndANumberReadsAsText)
{
    const AppCore& core = GetAppCore();
    // A string "1" and true both read as off for a flag, the number 42 reads as the text "42", and
    // true for a text key reads as empty.
    WriteFileBytes(path_, kBom + "{\"cxn.dxn_wifi_off\":\"1\",\"wifi.ap.ssid\":42,\"wifi.sta.ssid\":true}");
    EXPECT_FALSE(core.GetDxnWifiOff());
    EXPECT_EQ(core.GetWifiApSsid(), "42");
    EXPECT_EQ(core.GetWifiStaSsid(), "");
    WriteFileBytes(path_, kBom + "{\"cxn.dxn_wifi_off\":true}");
    EXPECT_FALSE(core.GetDxnWifiOff());
}

TEST_F(AppCoreSettingsTest, PasswordsStayInMemoryNeverInTheFileOrTheLog)
{
    AppCore& core = GetAppCore();
    // A password a settings file may still hold from elsewhere is not taken from it.
    WriteFileBytes(path_, kBom + "{\"wifi.ap.pass\":\"from-the-file\"}");
    EXPECT_EQ(core.GetWifiApPass(), "");

    core.SetWifiApPass("ap-secret-123");
    core.SetWifiStaPass("sta-secret-456");
    core.SetWifiApSsid("Kelvane-7"); // a write of the file after them
    EXPECT_EQ(core.GetWifiApPass(), "ap-secret-123");
    EXPECT_EQ(core.GetWifiStaPass(), "sta-secret-456");

    const std::string file = File();
    EXPECT_EQ(file.find("ap-secret-123"), std::string::npos);
    EXPECT_EQ(file.find("sta-secret-456"), std::string::npos);
    EXPECT_EQ(file.find("wifi.sta.pass"), std::string::npos);
    // The log is checked as well as the file, line by line, for any trace of either password.
    for (const std::string& line : logged_) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
    }

    // For this run only.
    core.ResetForTests();
    EXPECT_EQ(core.GetWifiApPass(), "");
    EXPECT_EQ(core.GetWifiStaPass(), "");
}

} // namespace
