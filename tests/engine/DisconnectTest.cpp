#include "CoreFixture.h"

#include <optional>

// AppCore::Disconnect against the fake tracker: at most one request, then the connection goes
// and the message follows; the stored records stay.

namespace {

struct DisconnectCase {
    bool notify;
    bool wifiOff;
    std::vector<MemoryOp> memory;   // what reached the tracker's memory
    std::optional<int> wifiOffArg; // the a of the WiFi-off request, when one was sent
};

class DisconnectTest : public CoreFixture, public testing::WithParamInterface<DisconnectCase> {};

INSTANTIATE_TEST_SUITE_P(Requests, DisconnectTest,
                         testing::Values(DisconnectCase{true, false, {{'w', fake::addr::kAppDisconnected, 1}}, {}},
                                         DisconnectCase{true, true, {}, 0}, DisconnectCase{false, true, {}, 0},
                                         DisconnectCase{false, false, {}, {}}));

TEST_P(DisconnectTest, SendsAtMostOneRequestThenDropsTheConnection)
{
    const DisconnectCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Connect());
    AppCore& core = GetAppCore();
    core.SetDeviceName("Tracker-1");
    core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = 2, .count = 5}));
    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 2, .done = 1}));
    events_.clear();

    core.Disconnect(c.notify, c.wifiOff);

    EXPECT_EQ(Ops(), c.memory);
    EXPECT_EQ(link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.WifiOffArgument(); }), c.wifiOffArg);
    // Each memory write is an address select and the write; the WiFi-off request is one.
    EXPECT_EQ(link_.Requests().size(), c.memory.size() * 2 + (c.wifiOffArg ? 1 : 0));
    EXPECT_EQ(core.Connection(), nullptr);
    EXPECT_EQ(core.GetDeviceName(), "");
    EXPECT_EQ(events_, (std::vector<std::string>{"connection"}));
    // The records stay: a program can be active while not connected.
    ASSERT_NE(core.GetStatus(), nullptr);
    EXPECT_EQ(core.GetStatus()->mode, 2);
    EXPECT_TRUE(core.IsTaskActive());
}

class DisconnectEdgeTest : public CoreFixture {};

TEST_F(DisconnectEdgeTest, WithoutAConnectionNothingIsSent)
{
    GetAppCore().Disconnect(true, true);
    EXPECT_TRUE(events_.empty());
    EXPECT_TRUE(link_.Requests().empty());
}

TEST_F(DisconnectEdgeTest, ASilentTrackerStillLosesTheConnection)
{
    link_.SetTimeoutMs(test_times::kLostReplyTimeoutMs);
    ASSERT_NO_FATAL_FAILURE(Connect());
    link_.Tracker().AddFault(fake::Fault::Silent());
    GetAppCore().Disconnect(true, false);
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    EXPECT_EQ(events_, (std::vector<std::string>{"connection"}));
}

// Whoever works on the connection in the background hears of its end while it is whole,
// before the last request and before the connection message.
TEST_F(DisconnectEdgeTest, ClosingIsAnnouncedWhileTheConnectionIsWhole)
{
    struct Seen {
        bool connected;
        size_t requests;
        size_t events;
    };
    std::vector<Seen> seen;
    const int id = app::MessageBus::Default().Subscribe<QuorConnectionClosingMessage>([&](const auto&) {
        seen.push_back({GetAppCore().Connection() != nullptr, link_.Requests().size(), events_.size()});
    });
    ASSERT_NO_FATAL_FAILURE(Connect());
    GetAppCore().Disconnect(true, false);
    // A replaced connection and the tests' reset announce it too; a reset without one does not.
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(Connect());
    GetAppCore().ResetForTests();
    GetAppCore().ResetForTests();
    app::MessageBus::Default().Unsubscribe(id);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].connected);
    EXPECT_EQ(seen[0].requests, 0u);
    EXPECT_EQ(seen[0].events, 0u);
    EXPECT_TRUE(seen[1].connected);
    EXPECT_TRUE(seen[2].connected);
}

} // namespace
