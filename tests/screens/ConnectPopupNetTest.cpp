// The connect popup's LAN search over a real broadcast, and the program from its start to
// its close, each fake tracker in a namespace of its own behind a veth pair.

#include "ScreenFixture.h"
#include "SlowConnectWatch.h"

#include "app/AppInit.h"
#include "app/Tf_Browser.h"
#include "foundation/KVStore.h"
#include "screens/Tf_Main.h"
#include "screens/Tf_Manual.h"
#include "screens/Tfr_StatusFooter.h"
#include "support/PeerNamespace.h"
#include "ui/MainWindow.h"

#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

bool AppConnected(fake::FakeTracker& tracker)
{
    return tracker.WithDevice([](fake::FakeDevice& d) { return d.Memory().Events().appConnected; });
}

// Each peer namespace may hold a tracker that the search finds.
class ConnectPopupNetTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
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
        PageFixture::TearDown();
    }

    bool Hidden() const { return popup->State() == Tf_ConnectPopup::PopupState::Hidden; }

    PeerNamespace first{1};
    PeerNamespace second{2};
    Tf_ConnectPopup* popup = nullptr;
    int searches = 0;
    int subscription = 0;
};

TEST_F(ConnectPopupNetTest, OneTrackerFoundIsConnectedAtOnce)
{
    auto tracker = first.StartTracker({.name = "Orion-7"});
    Tfr_StatusFooter footer(ui.Shown());
    std::set<std::string> searchingTexts;
    std::set<std::string> connectingTexts;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const auto state = GetAppCore().GetConnectionState();
        const std::string shown = ui.Text("LbState") + " | " + ui.Text("BtnConnection");
        if (state == ConnectionState::Searching)
            searchingTexts.insert(shown);
        else if (state == ConnectionState::Connecting)
            connectingTexts.insert(shown);
    });
    sampler.start();

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Hidden(); }));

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
    EXPECT_EQ(ui.Text("BtnConnection"), "Orion-7");
}

// The search runs while the window stays alive: the spinner shows, and the Back key taken
// meanwhile ends the popup without a connect once the search is over.
TEST_F(ConnectPopupNetTest, TheWindowStaysAliveWhileItSearchesAndBackMeansNoConnect)
{
    auto tracker = first.StartTracker({.name = "Orion-7"});
    bool spinnerSeen = false;
    bool backPressed = false;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (GetAppCore().GetConnectionState() != ConnectionState::Searching || backPressed)
            return;
        spinnerSeen = ui.Visible("AniIndicator");
        backPressed = true;
        ui.PressBack();
    });
    sampler.start();

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Idle(); }));
    sampler.stop();

    EXPECT_TRUE(backPressed);
    EXPECT_TRUE(spinnerSeen);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(AppConnected(*tracker));
    EXPECT_EQ(searches, 1);
}

TEST_F(ConnectPopupNetTest, NoneFoundOffersHelpAndAnotherSearch)
{
    ShowConnectPopup(ContinuationLog::Record, &log_);

    EXPECT_EQ(ui.Text("LbState"), "Devices in network");
    EXPECT_TRUE(ui.Visible("lbNotFound"));
    EXPECT_TRUE(ui.Visible("lbHelp"));
    EXPECT_FALSE(ui.Visible("lstDevices"));
    EXPECT_EQ(ui.Text("BtnAction"), "Find Devices");
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(log_.results.empty());

    ui.Click("BtnAction");
    EXPECT_EQ(searches, 2);
    EXPECT_TRUE(ui.Visible("lbNotFound"));

    ui.Click("lbHelp");
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
    // The connection help opens over the page the popup covered, in the current language.
    ASSERT_EQ(ui.Shown(), app::GetBrowserForm());
    EXPECT_TRUE(app::GetBrowserForm()->WebBrowser->source().path().endsWith("/help/en.connect-help.html"));
}

// The manual page opened without a connection searches inside its own showing; Help tapped
// meanwhile ends the popup without a connect and opens the help page once the page is shown,
// with no error.
TEST_F(ConnectPopupNetTest, HelpDuringASearchStartedByAPagesShowingOpensTheHelpPage)
{
    auto tracker = first.StartTracker({.name = "Orion-7"});
    bool helpTapped = false;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (helpTapped || GetAppCore().GetConnectionState() != ConnectionState::Searching)
            return;
        helpTapped = true;
        ui.Click("lbHelp");
    });
    sampler.start();

    ui.Open(*GetManualForm());
    ASSERT_TRUE(ui.WaitFor([&] { return ui.Shown() == app::GetBrowserForm(); }));
    sampler.stop();

    EXPECT_TRUE(helpTapped);
    EXPECT_TRUE(ui.Dialogs().Dialogs().empty()) << ui.Dialogs().LastMessage();
    EXPECT_EQ(app::GetFormsMan().Stack(), (std::vector<ui::Form*>{GetManualForm(), app::GetBrowserForm()}));
    EXPECT_TRUE(Hidden());
    EXPECT_TRUE(Idle());
    EXPECT_FALSE(Connected());
    EXPECT_FALSE(AppConnected(*tracker));
    EXPECT_EQ(searches, 1);
}

TEST_F(ConnectPopupNetTest, SeveralFoundWaitForTheUsersPick)
{
    auto north = first.StartTracker({.name = "North"});
    auto south = second.StartTracker({.name = "South"});

    ShowConnectPopup(ContinuationLog::Record, &log_);

    std::vector<std::string> names = ui.Items("lstDevices");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"North", "South"}));
    EXPECT_EQ(ui.Detail("lstDevices", "South"), second.PeerAddress());
    EXPECT_FALSE(ui.Visible("lbNotFound"));
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(log_.results.empty());

    ui.PickItem("lstDevices", "South");
    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Hidden(); }));

    EXPECT_EQ(GetAppCore().GetDeviceName(), "South");
    EXPECT_TRUE(AppConnected(*south));
    EXPECT_FALSE(AppConnected(*north));
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectDone});
}

// A silent connect asked for while the picked tracker is being connected would search again
// and refill the list: it waits, and the connect goes on to the tracker the user picked.
TEST_F(ConnectPopupNetTest, ThePickedTrackerStaysTheTarget)
{
    auto north = first.StartTracker({.name = "North"});
    auto south = second.StartTracker({.name = "South"});
    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_EQ(ui.Items("lstDevices").size(), 2u);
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

    ui.PickItem("lstDevices", "North");
    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Hidden(); }));
    pages::ProcessEventsFor(100);

    EXPECT_EQ(asked, 1);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(GetAppCore().GetDeviceName(), "North");
    EXPECT_TRUE(AppConnected(*north));
    EXPECT_FALSE(AppConnected(*south));
}

// The program's own start: the main menu is the first main form, as in the program (each test
// runs in a process of its own).
class ProgramNetTest : public TrackerFixture {
protected:
    void SetUp() override
    {
        TrackerFixture::SetUp();
        ASSERT_TRUE(first.Ready()) << "could not build the veth pair (needs CAP_NET_ADMIN)";
    }

    pages::TempProgramFolder folder;
    PeerNamespace first{1};
};

// The program as its entry starts it, without settings: the search at the main menu's first
// showing finds the tracker, the footer shows its voltage, and closing the window tells the
// tracker that the application left.
TEST_F(ProgramNetTest, ConnectsAtStartAndLeavesCleanly)
{
    auto tracker = first.StartTracker({.name = "Orion-7", .voltageCentivolts = 1234});
    app::StartUpInit();
    // The program folder of this test, not the test executable's.
    KVStore::DefaultFileName = folder.SettingsPath();
    std::filesystem::remove(folder.SettingsPath());
    InstallConnectHooks();
    std::unique_ptr<Tf_Main> menu(CreateMainForm());

    menu->Show();
    ASSERT_TRUE(pages::WaitUntil([] { return Connected() && Idle(); }));

    EXPECT_EQ(menu->fr_StatusFooter->BtnConnection->text().toStdString(), "Orion-7");
    EXPECT_EQ(menu->fr_StatusFooter->BtnPowerLevel->text().toStdString(), "12.34V");
    EXPECT_TRUE(AppConnected(*tracker));

    ui::GetMainWindow().close();

    EXPECT_FALSE(ui::GetMainWindow().isVisible());
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    EXPECT_FALSE(AppConnected(*tracker));
    const std::vector<MemoryOp> ops = MemoryOps(tracker->RequestTexts());
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), (MemoryOp{'w', fake::addr::kAppDisconnected, 1}));
}

// The search and the connect against a tracker whose every reply is late: the menu is painted
// before the first request and keeps painting, its footer's spinner turning, while they run.
TEST_F(ProgramNetTest, TheMenuIsPaintedFirstAndStaysAliveWhileTheTrackerAnswersLate)
{
    app::StartUpInit();
    KVStore::DefaultFileName = folder.SettingsPath();
    std::filesystem::remove(folder.SettingsPath());
    // A reply time-out well above the lateness, for loaded machines.
    ConnectorUtil::Instance().SetTimeoutMs(3000);
    InstallConnectHooks();
    std::unique_ptr<Tf_Main> menu(CreateMainForm());
    SlowConnectWatch watch(*menu);
    auto tracker = first.StartTracker({.name = "Orion-7"}, [&](const fake::LoggedRequest&) { watch.OnRequest(); });
    tracker->AddFault(fake::Fault::Delay(150, "", 0));

    menu->Show();
    ASSERT_TRUE(pages::WaitUntil([] { return Connected() && Idle(); }));

    EXPECT_TRUE(watch.PaintedAtFirstRequest());
    EXPECT_LE(watch.GapsWithoutSpinnerFrame(), watch.Requests() / 4) << "of " << watch.Requests() << " requests";
    EXPECT_EQ(watch.ShownWhileBusy(),
              (std::set<std::string>{"Searching... (spinner turning)", "Connecting... (spinner turning)"}));
    EXPECT_EQ(menu->fr_StatusFooter->BtnConnection->text().toStdString(), "Orion-7");
    EXPECT_TRUE(AppConnected(*tracker));
}

} // namespace
