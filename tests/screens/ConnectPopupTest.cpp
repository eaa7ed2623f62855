// The connect popup over the serial type against the fake tracker on a pseudo-terminal:
// the direct connect, its failures, the connected popup's Disconnect and Cancel, the silent
// attempts, and what the connect step refuses while it runs. The LAN search is tested in
// ConnectPopupNetTest.cpp.

#include "ScreenFixture.h"

#include "screens/Tfr_StatusFooter.h"

#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

class ConnectPopupTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        popup = GetConnectPopup();
    }

    bool Shown() const { return popup->State() == Tf_ConnectPopup::PopupState::Shown; }
    bool Hidden() const { return popup->State() == Tf_ConnectPopup::PopupState::Hidden; }

    // How many connect sequences reached the tracker: each starts with the first axis's
    // firmware request.
    int ConnectSequences() const
    {
        const std::vector<std::string> requests = tracker_->RequestTexts();
        return static_cast<int>(std::count(requests.begin(), requests.end(), ":e1\r"));
    }

    // Runs action from the event loop, on each of its passes while when() holds, until the
    // test ends; counts the runs.
    int& WhileLoopRuns(std::function<bool()> when, std::function<void()> action)
    {
        auto* timer = timers_.emplace_back(std::make_unique<QTimer>()).get();
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [this, when, action] {
            if (when()) {
                ++actionRuns_;
                action();
            }
        });
        timer->start();
        return actionRuns_;
    }

    void TearDown() override
    {
        // They refer to the test's own objects.
        timers_.clear();
        PageFixture::TearDown();
    }

    Tf_ConnectPopup* popup = nullptr;
    int actionRuns_ = 0;
    std::vector<std::unique_ptr<QTimer>> timers_;
};

TEST_F(ConnectPopupTest, SerialTypeConnectsAtOnceToTheStoredPort)
{
    StartFake({.name = "Orion-7"});

    ShowConnectPopup(ContinuationLog::Record, &log_);

    // Shown, and the connect step is on its way before the first exchange.
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(ui.Visible("LayPopup"));
    EXPECT_EQ(ui.Text("LbState"), "Connecting...");
    EXPECT_TRUE(ui.Visible("AniIndicator"));
    EXPECT_FALSE(ui.Enabled("BtnAction"));
    EXPECT_FALSE(ui.Enabled("btnCancel"));
    EXPECT_EQ(ui.Text("BtnAction"), "Connect");
    EXPECT_FALSE(ui.Visible("layList"));
    EXPECT_EQ(GetAppCore().GetConnectionState(), ConnectionState::Connecting);

    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Hidden(); }));
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectDone});
    EXPECT_FALSE(ui.Visible("LayPopup"));
    EXPECT_TRUE(Idle());
    AppCore& core = GetAppCore();
    EXPECT_EQ(core.GetDeviceName(), "Orion-7");
    EXPECT_EQ(core.Connection()->resends.load(), 0);
    ASSERT_NE(core.GetStatus(), nullptr);
    EXPECT_EQ(core.GetParams(), nullptr); // no program runs
    // Every request came over the serial port, and the last one told the tracker that an
    // application is connected.
    for (const fake::LoggedRequest& r : Fake().Requests())
        EXPECT_EQ(r.transport, fake::Transport::Pty) << r.request;
    ASSERT_FALSE(Ops().empty());
    EXPECT_EQ(Ops().back(), (MemoryOp{'w', fake::addr::kAppConnected, 1}));
    EXPECT_TRUE(AppConnectedOnTracker());
}

TEST_F(ConnectPopupTest, ARunningProgramComesWithItsParameters)
{
    StartFake();
    Fake().WithDevice([](fake::FakeDevice& d) {
        d.Memory().PokeLE(fake::addr::kPhotoCount, 50, 4);
        d.Memory().PokeLE(fake::addr::kBasePeriod, 20000, 4);
        d.StartProgram(3);
        d.SetPhotosTaken(7);
    });

    StartSilentConnect(nullptr, nullptr);

    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Idle(); }));
    AppCore& core = GetAppCore();
    ASSERT_NE(core.GetParams(), nullptr);
    EXPECT_EQ(core.GetParams()->mode, 3);
    EXPECT_EQ(core.GetParams()->count, 50);
    EXPECT_EQ(core.GetStatus()->done, 7);
    EXPECT_TRUE(core.IsTaskActive());
}

struct FailureCase {
    const char* name;
    bool trackerThere;
    const char* refused; // the request the tracker refuses
};

class ConnectFailureTest : public ConnectPopupTest, public testing::WithParamInterface<FailureCase> {};

INSTANTIATE_TEST_SUITE_P(Failures, ConnectFailureTest,
                         testing::Values(FailureCase{"NoPort", false, ""}, FailureCase{"NameRead", true, "n1"},
                                         FailureCase{"AppConnectedWrite", true, "N1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ConnectFailureTest, LeavesThePopupOpenWithTheHints)
{
    if (GetParam().trackerThere) {
        StartFake();
        Fake().AddFault(fake::Fault::Refuse(GetParam().refused));
    }

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Idle(); }));

    EXPECT_TRUE(Shown());
    EXPECT_EQ(ui.Text("LbState"), "Cannot Connect");
    EXPECT_TRUE(ui.Visible("layHelp"));
    EXPECT_EQ(ui.Text("lbShortHelp1"), "1. Turn on Kelvane's WiFi.");
    EXPECT_EQ(ui.Text("lbShortHelp2"), "2. Join the same WiFi network as Kelvane.");
    EXPECT_FALSE(ui.Visible("AniIndicator"));
    EXPECT_TRUE(ui.Enabled("BtnAction"));
    EXPECT_TRUE(ui.Enabled("btnCancel"));
    EXPECT_FALSE(Connected());
    EXPECT_TRUE(log_.results.empty());
    if (GetParam().trackerThere) {
        EXPECT_FALSE(AppConnectedOnTracker());
    }

    // The user tries again, then leaves with the Back key.
    ui.Click("BtnAction");
    ASSERT_TRUE(ui.WaitFor([&] { return Idle(); }));
    EXPECT_EQ(ui.Text("LbState"), "Cannot Connect");
    ui.PressBack();
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
}

TEST_F(ConnectPopupTest, TheTcpTypeHasNoTrackerToGoTo)
{
    ConnectorUtil::Instance().SetCommType(kCommTcp);
    ConnectorUtil::Instance().SetIp("127.0.0.1");

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Idle(); }));

    EXPECT_EQ(ui.Text("LbState"), "Cannot Connect");
    EXPECT_FALSE(Connected());
    ui.Click("btnCancel");
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
}

TEST_F(ConnectPopupTest, ConnectedItOffersDisconnect)
{
    StartFake({.name = "Orion-7"});
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    GetAppCore().SetDxnWifiOff(true);

    ShowConnectPopup(ContinuationLog::Record, &log_);
    EXPECT_EQ(ui.Text("LbState"), "Connected");
    EXPECT_TRUE(ui.Visible("lbDeviceName"));
    EXPECT_EQ(ui.Text("lbDeviceName"), "Device: Orion-7");
    EXPECT_EQ(ui.Text("BtnAction"), "Disconnect");
    EXPECT_TRUE(ui.Visible("cbWifiOff"));
    EXPECT_TRUE(ui.Checked("cbWifiOff"));
    EXPECT_FALSE(ui.Visible("layList"));
    EXPECT_FALSE(ui.Visible("lbWifi"));

    // Cancel keeps the connection and asks nothing of the tracker.
    ui.Click("btnCancel");
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
    EXPECT_TRUE(Connected());
    EXPECT_TRUE(Fake().RequestTexts().empty());

    // The box stores the choice; Disconnect then clears the app-connected flag.
    ShowConnectPopup(ContinuationLog::Record, &log_);
    ui.Toggle("cbWifiOff");
    EXPECT_FALSE(GetAppCore().GetDxnWifiOff());
    ui.Click("BtnAction");
    EXPECT_EQ(log_.results, (std::vector<int>{app::kConnectCancelled, app::kConnectDone}));
    EXPECT_FALSE(Connected());
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Ops(), (std::vector<MemoryOp>{{'w', fake::addr::kAppDisconnected, 1}}));
}

TEST_F(ConnectPopupTest, DisconnectWithTheBoxTickedSwitchesTheWifiOff)
{
    StartFake();
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    GetAppCore().SetDxnWifiOff(true);

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ui.Click("BtnAction");

    EXPECT_FALSE(Connected());
    EXPECT_TRUE(Ops().empty());
    EXPECT_TRUE(Fake().WithDevice([](fake::FakeDevice& d) { return d.WifiOffArgument().has_value(); }));
}

TEST_F(ConnectPopupTest, ASilentAttemptShowsNothingAndCallsNothing)
{
    // Failing: no port.
    StartSilentConnect(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Idle(); }));
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(ui.Visible("LayPopup"));
    EXPECT_FALSE(Connected());

    // Succeeding.
    StartFake();
    StartSilentConnect(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Idle(); }));
    EXPECT_TRUE(Hidden());

    // Connected: nothing happens at all.
    Fake().ClearRequests();
    StartSilentConnect(ContinuationLog::Record, &log_);
    pages::ProcessEventsFor(50);
    EXPECT_TRUE(Fake().RequestTexts().empty());
    EXPECT_TRUE(log_.results.empty());
}

TEST_F(ConnectPopupTest, ASilentAttemptTakesOverTheShownPopupsContinuation)
{
    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Idle(); }));
    ContinuationLog later;

    StartSilentConnect(ContinuationLog::Record, &later);
    ASSERT_TRUE(ui.WaitFor([&] { return Idle(); }));
    ui.Click("btnCancel");

    EXPECT_TRUE(log_.results.empty());
    EXPECT_EQ(later.results, std::vector<int>{app::kConnectCancelled});
}

// The step's last pass of the event loop comes after its buttons are enabled again: a press
// there must not start a second connect inside the first.
TEST_F(ConnectPopupTest, APressDuringTheStepIsRefused)
{
    StartFake();
    const int& presses = WhileLoopRuns(
        [&] { return !Idle() && Shown() && popup->BtnAction->isEnabled(); }, [&] { popup->BtnAction->click(); });

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Hidden(); }));
    pages::ProcessEventsFor(100);

    EXPECT_GE(presses, 1);
    EXPECT_EQ(ConnectSequences(), 1);
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectDone});
    EXPECT_TRUE(AppConnectedOnTracker());
}

// The finish notice asks for a silent connect from a pass of the event loop inside the step;
// it waits until the step has ended, and then finds the tracker connected.
TEST_F(ConnectPopupTest, ASilentConnectDuringTheStepWaitsForItsEnd)
{
    StartFake();
    ContinuationLog silent;
    int silentStarts = 0;
    WhileLoopRuns([&] { return !Idle() && silentStarts == 0; },
                  [&] {
                      ++silentStarts;
                      StartSilentConnect(ContinuationLog::Record, &silent);
                  });

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Hidden(); }));
    pages::ProcessEventsFor(100);

    EXPECT_EQ(silentStarts, 1);
    EXPECT_EQ(ConnectSequences(), 1);
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectDone});
    EXPECT_TRUE(silent.results.empty());
    EXPECT_TRUE(Connected());
}

// A page asks for the popup while a silent attempt runs (a footer's button, say): the popup
// opens once the attempt has ended, showing its outcome.
TEST_F(ConnectPopupTest, ThePopupAskedForDuringASilentAttemptOpensAfterIt)
{
    StartFake();
    Tfr_StatusFooter footer(ui.Shown());
    footer.show();
    int presses = 0;
    WhileLoopRuns([&] { return !Idle() && presses == 0; },
                  [&] {
                      ++presses;
                      footer.BtnConnection->click();
                  });

    StartSilentConnect(nullptr, nullptr);
    ASSERT_TRUE(ui.WaitFor([&] { return Connected() && Shown(); }));

    EXPECT_EQ(ConnectSequences(), 1);
    EXPECT_EQ(ui.Text("LbState"), "Connected");
    EXPECT_EQ(ui.Text("BtnAction"), "Disconnect");
    EXPECT_EQ(ui.Text("BtnConnection"), "FakeTracker");
    ui.Click("btnCancel");
}

} // namespace
