// The start-up's silent connect over the serial type against a tracker whose every reply is
// late: the window is painted before the first exchange and stays alive while the exchanges
// run on their worker; a guarded action tapped meanwhile goes on once the attempt connects.

#include "ScreenFixture.h"
#include "SlowConnectWatch.h"

#include "app/FormsMan.h"
#include "screens/Tf_Main.h"
#include "screens/Tf_Manual.h"
#include "screens/Tfr_StatusFooter.h"

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

constexpr int kLateMs = 150;

class StartUpConnectTest : public TrackerFixture {
protected:
    void SetUp() override
    {
        TrackerFixture::SetUp();
        app::GetFormsMan();
        menu.reset(CreateMainForm());
        watch = std::make_unique<SlowConnectWatch>(*menu);
        // A reply time-out well above the lateness, for loaded machines.
        ConnectorUtil::Instance().SetTimeoutMs(3000);
        fake::FakeTrackerOptions options;
        options.udpPort = fake::FakeTracker::kOff;
        options.pty = true;
        options.onRequest = [this](const fake::LoggedRequest&) { watch->OnRequest(); };
        tracker_ = std::make_unique<fake::FakeTracker>(options);
        tracker_->AddFault(fake::Fault::Delay(kLateMs, "", 0));
        ConnectorUtil::Instance().SetSerialName(tracker_->PtyPath().substr(5));
    }
    void TearDown() override
    {
        tracker_.reset();
        TrackerFixture::TearDown();
    }

    ui::Form* Top() const { return app::GetFormsMan().TopForm(); }

    pages::TempProgramFolder folder;
    std::unique_ptr<Tf_Main> menu;
    std::unique_ptr<SlowConnectWatch> watch;
};

TEST_F(StartUpConnectTest, TheMenuIsPaintedFirstAndStaysAliveWhileTheTrackerAnswersLate)
{
    menu->Show();
    ASSERT_TRUE(pages::WaitUntil([] { return Connected() && Idle(); }));

    EXPECT_TRUE(watch->PaintedAtFirstRequest());
    // Every reply came 150 ms late: a window held by the exchanges would not turn its spinner
    // (80 ms a step) between them; a live one turns it between nearly all.
    EXPECT_LE(watch->GapsWithoutSpinnerFrame(), watch->Requests() / 4) << "of " << watch->Requests() << " requests";
    EXPECT_EQ(watch->ShownWhileBusy(), std::set<std::string>{"Connecting... (spinner turning)"});
    EXPECT_EQ(menu->fr_StatusFooter->BtnConnection->text().toStdString(), "FakeTracker");
    EXPECT_FALSE(menu->fr_StatusFooter->AniConnection->isVisible());
    EXPECT_TRUE(AppConnectedOnTracker());
}

// A tap on a guarded action while the attempt runs: once it connects, the action goes on as
// after its own connect, and the connect popup never shows.
struct GuardedCase {
    const char* name;
    QToolButton* (*button)(Tf_Main& menu);
};

class GuardedActionDuringStartUpTest : public StartUpConnectTest, public testing::WithParamInterface<GuardedCase> {
};

INSTANTIATE_TEST_SUITE_P(
    Actions, GuardedActionDuringStartUpTest,
    testing::Values(GuardedCase{"ManualControl", [](Tf_Main& m) { return m.btManual; }},
                    GuardedCase{"PowerButton", [](Tf_Main& m) { return m.fr_StatusFooter->BtnPowerLevel; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(GuardedActionDuringStartUpTest, GoesOnOnceTheAttemptConnects)
{
    QToolButton* button = GetParam().button(*menu);
    bool tapped = false;
    bool popupShown = false;
    QTimer sampler;
    sampler.setInterval(0);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        popupShown = popupShown || GetConnectPopup()->State() != Tf_ConnectPopup::PopupState::Hidden;
        if (!tapped && GetAppCore().GetConnectionState() == ConnectionState::Connecting && watch->Requests() > 0) {
            tapped = true;
            ASSERT_TRUE(button->isVisible() && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    sampler.start();
    // What the connect itself sent, counted when it hands the connection over.
    size_t connectRequests = 0;
    const int subscription = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>([&](const auto&) {
        if (Connected() && connectRequests == 0)
            connectRequests = Fake().Requests().size();
    });

    menu->Show();
    ASSERT_TRUE(pages::WaitUntil([] { return Connected() && Idle(); }));
    app::MessageBus::Default().Unsubscribe(subscription);
    ASSERT_TRUE(tapped);
    if (button == menu->btManual) {
        ASSERT_TRUE(pages::WaitUntil([&] { return Top() == GetManualForm(); }));
        GetManualForm()->Close();
    }
    // The action's own status read reached the tracker after the connect's exchanges.
    ASSERT_TRUE(pages::WaitUntil([&] { return Fake().Requests().size() > connectRequests; }));
    ASSERT_TRUE(pages::WaitUntil([&] { return Idle(); }));
    pages::ProcessEventsFor(100);

    EXPECT_FALSE(popupShown);
    EXPECT_TRUE(Connected());
    EXPECT_EQ(Top(), menu.get());
}

} // namespace
