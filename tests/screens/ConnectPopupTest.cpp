// The connect popup over the serial type against the fake tracker on a pseudo-terminal:
// the direct connect, its failures, the connected popup's Disconnect and Cancel, the silent
// attempts, and what the connect step refuses while it runs. The LAN search is tested in
// ConnectPopupNetTest.cpp.

#include "ScreenFixture.h"

#include "screens/Tfr_StatusFooter.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

class ConnectPopupTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        host = ShowHost();
        popup = GetConnectPopup();
    }

    bool Shown() const { return popup->State() == Tf_ConnectPopup::PopupState::Shown; }
    bool Hidden() const { return popup->State() == Tf_ConnectPopup::PopupState::Hidden; }
    bool ConnectedToCore() const { return GetAppCore().Connection() != nullptr; }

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
        auto* timer = new QTimer(host);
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

    ui::Form* host = nullptr;
    Tf_ConnectPopup* popup = nullptr;
    int actionRuns_ = 0;
};

TEST_F(ConnectPopupTest, SerialTypeConnectsAtOnceToTheStoredPort)
{
    StartFake({.name = "Orion-7"});

    ShowConnectPopup(ContinuationLog::Record, &log_);

    // Shown, and the connect step is on its way before the first exchange.
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(popup->LayPopup->isVisible());
    EXPECT_EQ(Text(popup->LbState), "Connecting...");
    EXPECT_TRUE(popup->AniIndicator->isVisible());
    EXPECT_FALSE(popup->BtnAction->isEnabled());
    EXPECT_FALSE(popup->btnCancel->isEnabled());
    EXPECT_EQ(Text(popup->BtnAction), "Connect");
    EXPECT_FALSE(popup->layList->isVisible());
    EXPECT_EQ(GetAppCore().GetConnectionState(), ConnectionState::Connecting);

    ASSERT_TRUE(pages::WaitUntil([&] { return ConnectedToCore() && Hidden(); }));
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectDone});
    EXPECT_FALSE(popup->LayPopup->isVisible());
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

    ASSERT_TRUE(pages::WaitUntil([&] { return ConnectedToCore() && Idle(); }));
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
    ASSERT_TRUE(pages::WaitUntil([&] { return Idle(); }));

    EXPECT_TRUE(Shown());
    EXPECT_EQ(Text(popup->LbState), "Cannot Connect");
    EXPECT_TRUE(popup->layHelp->isVisible());
    EXPECT_EQ(Text(popup->lbShortHelp1), "1. Turn on Kelvane's WiFi.");
    EXPECT_EQ(Text(popup->lbShortHelp2), "2. Join the same WiFi network as Kelvane.");
    EXPECT_FALSE(popup->AniIndicator->isVisible());
    EXPECT_TRUE(popup->BtnAction->isEnabled());
    EXPECT_TRUE(popup->btnCancel->isEnabled());
    EXPECT_FALSE(ConnectedToCore());
    EXPECT_TRUE(log_.results.empty());
    if (GetParam().trackerThere) {
        EXPECT_FALSE(AppConnectedOnTracker());
    }

    // The user tries again, then leaves with the Back key.
    Click(popup->BtnAction);
    ASSERT_TRUE(pages::WaitUntil([&] { return Idle(); }));
    EXPECT_EQ(Text(popup->LbState), "Cannot Connect");
    PressBack(host);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
}

TEST_F(ConnectPopupTest, TheTcpTypeHasNoTrackerToGoTo)
{
    ConnectorUtil::Instance().SetCommType(kCommTcp);
    ConnectorUtil::Instance().SetIp("127.0.0.1");

    ShowConnectPopup(ContinuationLog::Record, &log_);
    ASSERT_TRUE(pages::WaitUntil([&] { return Idle(); }));

    EXPECT_EQ(Text(popup->LbState), "Cannot Connect");
    EXPECT_FALSE(ConnectedToCore());
    Click(popup->btnCancel);
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
}

TEST_F(ConnectPopupTest, ConnectedItOffersDisconnect)
{
    StartFake({.name = "Orion-7"});
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    GetAppCore().SetDxnWifiOff(true);

    ShowConnectPopup(ContinuationLog::Record, &log_);
    EXPECT_EQ(Text(popup->LbState), "Connected");
    EXPECT_TRUE(popup->lbDeviceName->isVisible());
    EXPECT_EQ(Text(popup->lbDeviceName), "Device: Orion-7");
    EXPECT_EQ(Text(popup->BtnAction), "Disconnect");
    EXPECT_TRUE(popup->cbWifiOff->isVisible());
    EXPECT_TRUE(popup->cbWifiOff->isChecked());
    EXPECT_FALSE(popup->layList->isVisible());
    EXPECT_FALSE(popup->lbWifi->isVisible());

    // Cancel keeps the connection and asks nothing of the tracker.
    Click(popup->btnCancel);
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectCancelled});
    EXPECT_TRUE(ConnectedToCore());
    EXPECT_TRUE(Fake().RequestTexts().empty());

    // The box stores the choice; Disconnect then clears the app-connected flag.
    ShowConnectPopup(ContinuationLog::Record, &log_);
    QTest::mouseClick(popup->cbWifiOff, Qt::LeftButton, {}, QPoint(8, popup->cbWifiOff->height() / 2));
    EXPECT_FALSE(GetAppCore().GetDxnWifiOff());
    Click(popup->BtnAction);
    EXPECT_EQ(log_.results, (std::vector<int>{app::kConnectCancelled, app::kConnectDone}));
    EXPECT_FALSE(ConnectedToCore());
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Ops(), (std::vector<MemoryOp>{{'w', fake::addr::kAppDisconnected, 1}}));
}

TEST_F(ConnectPopupTest, DisconnectWithTheBoxTickedSwitchesTheWifiOff)
{
    StartFake();
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    GetAppCore().SetDxnWifiOff(true);

    ShowConnectPopup(ContinuationLog::Record, &log_);
    Click(popup->BtnAction);

    EXPECT_FALSE(ConnectedToCore());
    EXPECT_TRUE(Ops().empty());
    EXPECT_TRUE(Fake().WithDevice([](fake::FakeDevice& d) { return d.WifiOffArgument().has_value(); }));
}

TEST_F(ConnectPopupTest, ASilentAttemptShowsNothingAndCallsNothing)
{
    // Failing: no port.
    StartSilentConnect(ContinuationLog::Record, &log_);
    ASSERT_TRUE(pages::WaitUntil([&] { return Idle(); }));
    EXPECT_TRUE(Hidden());
    EXPECT_FALSE(popup->LayPopup->isVisible());
    EXPECT_FALSE(ConnectedToCore());

    // Succeeding.
    StartFake();
    StartSilentConnect(ContinuationLog::Record, &log_);
    ASSERT_TRUE(pages::WaitUntil([&] { return ConnectedToCore() && Idle(); }));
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
    ASSERT_TRUE(pages::WaitUntil([&] { return Idle(); }));
    ContinuationLog later;

    StartSilentConnect(ContinuationLog::Record, &later);
    ASSERT_TRUE(pages::WaitUntil([&] { return Idle(); }));
    Click(popup->btnCancel);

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
    ASSERT_TRUE(pages::WaitUntil([&] { return ConnectedToCore() && Hidden(); }));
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
    ASSERT_TRUE(pages::WaitUntil([&] { return ConnectedToCore() && Hidden(); }));
    pages::ProcessEventsFor(100);

    EXPECT_EQ(silentStarts, 1);
    EXPECT_EQ(ConnectSequences(), 1);
    EXPECT_EQ(log_.results, std::vector<int>{app::kConnectDone});
    EXPECT_TRUE(silent.results.empty());
    EXPECT_TRUE(ConnectedToCore());
}

// A page asks for the popup while a silent attempt runs (a footer's button, say): the popup
// opens once the attempt has ended, showing its outcome.
TEST_F(ConnectPopupTest, ThePopupAskedForDuringASilentAttemptOpensAfterIt)
{
    StartFake();
    Tfr_StatusFooter footer(host);
    footer.show();
    int presses = 0;
    WhileLoopRuns([&] { return !Idle() && presses == 0; },
                  [&] {
                      ++presses;
                      footer.BtnConnection->click();
                  });

    StartSilentConnect(nullptr, nullptr);
    ASSERT_TRUE(pages::WaitUntil([&] { return ConnectedToCore() && Shown(); }));

    EXPECT_EQ(ConnectSequences(), 1);
    EXPECT_EQ(Text(popup->LbState), "Connected");
    EXPECT_EQ(Text(popup->BtnAction), "Disconnect");
    EXPECT_EQ(Text(footer.BtnConnection), "FakeTracker");
    Click(popup->btnCancel);
}

} // namespace
