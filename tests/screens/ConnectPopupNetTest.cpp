// The connect popup's LAN search over a real broadcast, and the program from its start to
// its close, each fake tracker in a namespace of its own behind a veth pair.

#include "ScreenFixture.h"

#include "app/AppInit.h"
#include "foundation/KVStore.h"
#include "screens/Tf_Main.h"
#include "screens/Tfr_StatusFooter.h"
#include "support/PeerNamespace.h"

#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <set>

namespace {

class ConnectPopupNetTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        ASSERT_TRUE(first.Ready() && second.Ready()) << "could not build the veth pairs (needs CAP_NET_ADMIN)";
        // The network type; what the connect uses must not come from these two.
        ConnectorUtil& stored = ConnectorUtil::Instance();
        stored.SetCommType(kCommNetwork);
        stored.SetIp("10.89.9.9");
        stored.SetResends(0);
        popup = GetConnectPopup();
        searches = 0;
        subscription = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>([this](const auto&) {
            if (GetAppCore().GetConnectionState() == ConnectionState::Searching)
                ++searches;
        });
    }
    void TearDown() override
    {
        app::MessageBus::Default().Unsubscribe(subscription);
        ScreenFixture::TearDown();
    }

    static bool AppConnected(fake::FakeTracker& tracker)
    {
        return tracker.WithDevice([](fake::FakeDevice& d) { return d.Memory().Events().appConnected; });
    }
    bool Hidden() const { return popup->State() == Tf_ConnectPopup::PopupState::Hidden; }

    PeerNamespace first{1};
    PeerNamespace second{2};
    ui::Form* host = nullptr;
    Tf_ConnectPopup* popup = nullptr;
    int searches = 0;
    int subscription = 0;
};

TEST_F(ConnectPopupNetTest, OneTrackerFoundIsConnectedAtOnce)
{
    host = ShowHost();
    auto tracker = first.StartTracker({.name = "Orion-7"});
    Tfr_StatusFooter footer(host);
    std::set<std::string> searchingTexts;
    std::set<std::string> connectingTexts;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const auto state = GetAppCore().GetConnectionState();
        const std::string shown = Text(popup->LbState) + " | " + Text(footer.BtnConnection);
        if (state == ConnectionState::Searching)
            searchingTexts.insert(shown);
        else if (state == ConnectionState::Connecting)
            connectingTexts.insert(shown);
    });
    sampler.start();

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(pages::WaitUntil([&] { return GetAppCore().Connection() && Hidden(); }));

    EXPECT_EQ(searchingTexts, std::set<std::string>{"Searching... | Searching..."});
    // The step's last pass already shows the outcome.
    EXPECT_EQ(connectingTexts, (std::set<std::string>{"Connecting... | Connecting...", "Connected | Connecting..."}));
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectDone});
    AppCore& core = GetAppCore();
    EXPECT_EQ(core.GetDeviceName(), "Orion-7");
    EXPECT_EQ(core.Connection()->resends.load(), 2);
    EXPECT_TRUE(AppConnected(*tracker));
    // The connect went to the tracker found, on the trackers' port, from this side's address.
    for (const fake::LoggedRequest& r : tracker->Requests())
        EXPECT_EQ(r.peer.substr(0, r.peer.find(':')), first.LocalAddress()) << r.request;
    EXPECT_EQ(Text(footer.BtnConnection), "Orion-7");
}

TEST_F(ConnectPopupNetTest, NoneFoundOffersHelpAndAnotherSearch)
{
    host = ShowHost();
    ShowConnectPopup(ContinuationLog::Record, &log_);

    EXPECT_EQ(Text(popup->LbState), "Devices in network");
    EXPECT_TRUE(popup->lbNotFound->isVisible());
    EXPECT_TRUE(popup->lbHelp->isVisible());
    EXPECT_FALSE(popup->lstDevices->isVisible());
    EXPECT_EQ(Text(popup->BtnAction), "Find Devices");
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(log_.results.empty());

    Click(popup->BtnAction);
    EXPECT_EQ(searches, 2);
    EXPECT_TRUE(popup->lbNotFound->isVisible());

    Click(popup->lbHelp);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
}

TEST_F(ConnectPopupNetTest, SeveralFoundWaitForTheUsersPick)
{
    host = ShowHost();
    auto north = first.StartTracker({.name = "North"});
    auto south = second.StartTracker({.name = "South"});

    ShowConnectPopup(ContinuationLog::Record, &log_);

    ASSERT_EQ(popup->lstDevices->count(), 2);
    EXPECT_TRUE(popup->lstDevices->isVisible());
    EXPECT_FALSE(popup->lbNotFound->isVisible());
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(log_.results.empty());
    const int southRow = popup->Devices()[0].name == "South" ? 0 : 1;
    EXPECT_EQ(popup->lstDevices->item(southRow)->text().toStdString(), "South\n" + second.PeerAddress());

    Tap(popup->lstDevices, southRow);
    ASSERT_TRUE(pages::WaitUntil([&] { return GetAppCore().Connection() && Hidden(); }));

    EXPECT_EQ(GetAppCore().GetDeviceName(), "South");
    EXPECT_TRUE(AppConnected(*south));
    EXPECT_FALSE(AppConnected(*north));
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectDone});
}

// A silent connect asked for while the picked tracker is being connected would search again
// and refill the list: it waits, and the connect goes on to the tracker the user picked.
TEST_F(ConnectPopupNetTest, ThePickedTrackerStaysTheTarget)
{
    host = ShowHost();
    auto north = first.StartTracker({.name = "North"});
    auto south = second.StartTracker({.name = "South"});
    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_EQ(popup->lstDevices->count(), 2);
    const int northRow = popup->Devices()[0].name == "North" ? 0 : 1;
    int asked = 0;
    QTimer finishNotice;
    finishNotice.setInterval(0);
    QObject::connect(&finishNotice, &QTimer::timeout, [&] {
        if (!Idle() && asked == 0) {
            ++asked;
            StartSilentConnect(nullptr, nullptr);
        }
    });
    finishNotice.start();

    Tap(popup->lstDevices, northRow);
    ASSERT_TRUE(pages::WaitUntil([&] { return GetAppCore().Connection() && Hidden(); }));
    pages::ProcessEventsFor(100);

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(GetAppCore().GetDeviceName(), "North");
    EXPECT_TRUE(AppConnected(*north));
    EXPECT_FALSE(AppConnected(*south));
}

// The program as its entry starts it, without settings: the search at the main menu's first
// showing finds the tracker, the footer shows its voltage, and closing the window tells the
// tracker that the application left.
TEST_F(ConnectPopupNetTest, TheProgramConnectsAtStartAndLeavesCleanly)
{
    auto tracker = first.StartTracker({.name = "Orion-7", .voltageCentivolts = 1234});
    app::StartUpInit();
    // The program folder of this test, not the test executable's.
    KVStore::DefaultFileName = folder_.SettingsPath();
    std::filesystem::remove(folder_.SettingsPath());
    InstallConnectHooks();
    std::unique_ptr<Tf_Main> menu(CreateMainForm());

    menu->Show();
    ASSERT_TRUE(pages::WaitUntil([] { return GetAppCore().Connection() && Idle(); }));

    EXPECT_EQ(Text(menu->fr_StatusFooter->BtnConnection), "Orion-7");
    EXPECT_EQ(Text(menu->fr_StatusFooter->BtnPowerLevel), "12.34V");
    EXPECT_TRUE(AppConnected(*tracker));

    ui::GetMainWindow().close();

    EXPECT_FALSE(ui::GetMainWindow().isVisible());
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    EXPECT_FALSE(AppConnected(*tracker));
    const std::vector<MemoryOp> ops = MemoryOps(tracker->RequestTexts());
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), (MemoryOp{'w', fake::addr::kAppDisconnected, 1}));
}

} // namespace
