// The device finder over a real broadcast: this test's private network namespace and two
// more, each joined to it by a veth pair and holding one fake tracker on the trackers'
// port. Nothing touches the machine's own interfaces.

#include "driver/QuorFinder.h"
#include "foundation/KVStore.h"
#include "link/ConnectorUtil.h"
#include "support/FakeTracker.h"
#include "support/PeerNamespace.h"
#include "support/TestTimes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kFullName = "Tracker-name-of-32-characters-xy";

// The requests of a name read of `bytes` bytes from 144 on.
std::vector<std::string> NameRead(int bytes)
{
    std::vector<std::string> requests;
    for (int i = 0; i < bytes; ++i) {
        char select[16];
        std::snprintf(select, sizeof select, ":C1%02X%02X\r", (144 + i) & 0xFF, (144 + i) >> 8);
        requests.push_back(select);
        requests.push_back(":n1\r");
    }
    return requests;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<std::string> kSearchOnly(3, ":e1\r");

class QuorFinderNetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(first.Ready() && second.Ready()) << "could not build the veth pairs (needs CAP_NET_ADMIN)";
        savedSettings_ = KVStore::DefaultFileName;
        KVStore::DefaultFileName = (std::filesystem::temp_directory_path() /
                                    ("finder-settings-" + std::to_string(::getpid()) + ".txt")).string();
        // A name query here loses its replies on purpose and waits each loss out.
        ConnectorUtil::Instance().SetTimeoutMs(test_times::kLostReplyTimeoutMs);
        north = Start(first, "North");
        full = Start(second, kFullName);
        // A password right behind the name: a read that runs past 32 bytes would show it.
        full->WithDevice([](fake::FakeDevice& d) { d.Memory().PokeText(176, "secret", 64); });
    }
    void TearDown() override
    {
        std::filesystem::remove(KVStore::DefaultFileName);
        KVStore::DefaultFileName = savedSettings_;
    }

    static std::unique_ptr<fake::FakeTracker> Start(const PeerNamespace& ns, const std::string& name)
    {
        fake::FakeTrackerOptions options;
        options.bindAddress = "0.0.0.0";
        options.udpPort = 11880;
        options.device.name = name;
        std::unique_ptr<fake::FakeTracker> tracker;
        ns.Inside([&] { tracker = std::make_unique<fake::FakeTracker>(options); });
        return tracker;
    }

    // The found devices by address.
    static std::map<std::string, FoundDevice> ByIp(const std::vector<FoundDevice>& found)
    {
        std::map<std::string, FoundDevice> byIp;
        for (const auto& device : found)
            byIp[device.ip] = device;
        return byIp;
    }

    PeerNamespace first{1};
    PeerNamespace second{2};
    std::unique_ptr<fake::FakeTracker> north;
    std::unique_ptr<fake::FakeTracker> full;

private:
    std::string savedSettings_;
};

TEST_F(QuorFinderNetTest, WithoutNamesListsBothTrackersAndOpensNoConnection)
{
    const auto found = FindDevices(false);
    ASSERT_EQ(found.size(), 2u);
    auto byIp = ByIp(found);
    ASSERT_EQ(byIp.count(first.PeerAddress()), 1u);
    ASSERT_EQ(byIp.count(second.PeerAddress()), 1u);
    EXPECT_EQ(byIp[first.PeerAddress()].localAddress, first.LocalAddress());
    EXPECT_EQ(byIp[second.PeerAddress()].localAddress, second.LocalAddress());
    for (const auto& device : found)
        EXPECT_EQ(device.name, "");
    EXPECT_EQ(north->RequestTexts(), kSearchOnly);
    EXPECT_EQ(full->RequestTexts(), kSearchOnly);
}

TEST_F(QuorFinderNetTest, NamesAreReadByteByByteUpToTheNulOrThirtyTwoBytes)
{
    const auto found = FindDevices(true);
    ASSERT_EQ(found.size(), 2u);
    auto byIp = ByIp(found);
    EXPECT_EQ(byIp[first.PeerAddress()].name, "North");
    EXPECT_EQ(byIp[second.PeerAddress()].name, kFullName);
    // Only the name bytes are read: no firmware inquiry, nothing written to the tracker.
    EXPECT_EQ(north->RequestTexts(), Concat(kSearchOnly, NameRead(6)));
    EXPECT_EQ(full->RequestTexts(), Concat(kSearchOnly, NameRead(32)));
    EXPECT_FALSE(north->WithDevice([](fake::FakeDevice& d) { return d.Memory().Events().appConnected; }));
}

TEST_F(QuorFinderNetTest, FailedOrEmptyNameLeavesTheTrackerListedWithoutName)
{
    north->WithDevice([](fake::FakeDevice& d) { d.Memory().Poke(144, 0); });
    fake::Fault refuseFourthByte = fake::Fault::Refuse("n1", 1);
    refuseFourthByte.skip = 3;
    full->AddFault(refuseFourthByte);

    const auto found = FindDevices(true);
    ASSERT_EQ(found.size(), 2u);
    for (const auto& device : found)
        EXPECT_EQ(device.name, "") << device.ip;
    EXPECT_EQ(north->RequestTexts(), Concat(kSearchOnly, NameRead(1)));
    // The read ends at the refused byte; the three bytes before it are not handed on.
    EXPECT_EQ(full->RequestTexts(), Concat(kSearchOnly, NameRead(4)));
}

TEST_F(QuorFinderNetTest, SilentNameQueryGivesUpAfterItsResends)
{
    full->AddFault(fake::Fault::Drop("C1", 0));
    const auto found = FindDevices(true);
    auto byIp = ByIp(found);
    ASSERT_EQ(byIp.count(second.PeerAddress()), 1u);
    EXPECT_EQ(byIp[second.PeerAddress()].name, "");
    EXPECT_EQ(byIp[first.PeerAddress()].name, "North");
    // One address select, tried three times, and no byte read.
    EXPECT_EQ(full->RequestTexts(), Concat(kSearchOnly, std::vector<std::string>(3, ":C19000\r")));
}

TEST_F(QuorFinderNetTest, FirstFoundDeviceIp)
{
    const auto found = FindDevices(false);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(FirstFoundDeviceIp(), found.front().ip);

    north->AddFault(fake::Fault::Silent());
    full->AddFault(fake::Fault::Silent());
    EXPECT_EQ(FirstFoundDeviceIp(), "");
    EXPECT_TRUE(FindDevices(true).empty());
}

} // namespace
