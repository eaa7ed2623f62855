#include "screens/Tf_Manual.h"

#include "astro/AstroFormat.h"
#include "engine/CoreFixture.h"
#include "foundation/MainThread.h"
#include "support/pages/PageHarness.h"
#include "support/pages/TestDialogService.h"
#include "ui/EventLoopDispatcher.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

// The manual page against the fake tracker: what its buttons and its position reader send,
// and how it lets go of a connection that goes away.

namespace {

constexpr double kCountsPerRadian = 2880000 / 6.283185307179586;

// The page's workers hand their results to a main-thread queue that the test pumps while it
// waits, so that the thread sanitizer sees every hand-over (Qt's own event queue is built
// without it).
class ManualPageTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        mainThread_.emplace();
        page_ = std::make_unique<Tf_Manual>();
    }

    void TearDown() override
    {
        page_.reset();
        CoreFixture::TearDown();
        mainThread_.reset();
        // The program's own dispatcher, for the tests that follow in this process.
        static ui::EventLoopDispatcher eventLoop;
        InstallMainThreadDispatcher(&eventLoop);
    }

    // The event loop and the hand-overs of the workers run until the condition holds.
    bool WaitUntil(const std::function<bool()>& condition)
    {
        return pages::WaitUntil([&] {
            mainThread_->RunPending();
            return condition();
        });
    }
    // Both run for a while, for what must NOT happen.
    void ProcessEventsFor(int ms)
    {
        pages::WaitUntil([&] {
            mainThread_->RunPending();
            return false;
        }, ms);
    }

    template <typename W>
    W* Control(const char* name)
    {
        W* w = page_->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QString Amount() { return Control<QLabel>("LbTurnAmount")->text(); }
    bool Busy() { return !Control<QWidget>("AniRetry")->isHidden(); }

    void Press(const char* name) { QTest::mousePress(Control<QPushButton>(name), Qt::LeftButton); }
    void Release(const char* name) { QTest::mouseRelease(Control<QPushButton>(name), Qt::LeftButton); }

    // Shows the page connected and waits for its first reading.
    void ShowConnected()
    {
        ASSERT_NO_FATAL_FAILURE(Connect());
        page_->Show();
        ASSERT_TRUE(WaitUntil([&] { return Amount() != "---"; }));
    }

    fake::AxisState Axis0()
    {
        return link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Axis(0).State(); });
    }
    double Axis0CountsPerMs()
    {
        return link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Axis(0).SpeedCountsPerMs(); });
    }
    // The label's text for the position the tracker's axis 0 stands at.
    QString TrackerAmount()
    {
        const double counts = Axis0().position;
        return QString::fromStdString((counts < 0 ? "-" : "") + FormatAngleDegMin(std::fabs(counts) / kCountsPerRadian));
    }
    bool Turning()
    {
        const fake::AxisState a = Axis0();
        return a.running && !a.stopping;
    }

    size_t Count(const std::string& request)
    {
        const std::vector<std::string> r = link_.Requests();
        return static_cast<size_t>(std::count(r.begin(), r.end(), request));
    }

    pages::TestDialogService dialogs_;
    std::optional<ManualMainThread> mainThread_;
    std::unique_ptr<Tf_Manual> page_;
};

struct TurnCase {
    const char* button;
    bool negative;
};

class ManualTurnTest : public ManualPageTest, public testing::WithParamInterface<TurnCase> {};

INSTANTIATE_TEST_SUITE_P(Buttons, ManualTurnTest,
                         testing::Values(TurnCase{"BtnR", false}, TurnCase{"BtnL", true}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST_P(ManualTurnTest, HoldTurnsAxis0At48TimesSiderealAndReleaseStopsIt)
{
    const TurnCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    EXPECT_EQ(Amount(), "0°00′");
    EXPECT_TRUE(Control<QPushButton>("BtnReset")->isEnabled());

    Press(c.button);
    ASSERT_TRUE(WaitUntil([&] { return Turning(); }));
    EXPECT_EQ(Axis0().negative, c.negative);
    const double wanted = std::fabs(Tf_Manual::SlewRate[0]) * kCountsPerRadian / 1000;
    // The controller's step period is whole timer ticks, which puts the rate within 2 %.
    EXPECT_NEAR(Axis0CountsPerMs(), wanted, wanted * 0.02);
    EXPECT_GE(Count(":J1\r"), 1u);

    // The reader follows the axis while it turns: 7.5 s make about 1°30′.
    link_.Tracker().AdvanceTime(7500);
    const QString amount = TrackerAmount();
    EXPECT_TRUE(amount.startsWith(c.negative ? "-1°" : "1°")) << amount.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return Amount() == amount; })) << Amount().toStdString();

    Release(c.button);
    ASSERT_TRUE(WaitUntil([&] { return Count(":K1\r") >= 1 && !Turning(); }));
    // No read follows the release.
    link_.Tracker().ClearRequests();
    ProcessEventsFor(700);
    EXPECT_EQ(Count(":j1\r"), 0u);
    EXPECT_EQ(Amount(), amount);

    QTest::mouseClick(Control<QPushButton>("BtnReset"), Qt::LeftButton);
    EXPECT_EQ(Amount(), "0°00′");

    // The zero point outlives leaving the page: the reading of the reopened page counts from it.
    page_->Close();
    link_.Tracker().ClearRequests();
    page_->Show();
    ASSERT_TRUE(WaitUntil([&] { return Count(":j1\r") >= 1; }));
    ProcessEventsFor(300);
    EXPECT_EQ(Amount(), "0°00′");
    page_->Close();
    EXPECT_TRUE(dialogs_.Dialogs().empty());
}

// A touch lifted beside the button, with no move before it, still stops the axis.
TEST_F(ManualPageTest, AReleaseOutsideTheButtonStopsTheAxis)
{
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    Press("BtnR");
    ASSERT_TRUE(WaitUntil([&] { return Turning(); }));
    QTest::mouseRelease(Control<QPushButton>("BtnR"), Qt::LeftButton, {}, QPoint(-20, -20));
    ASSERT_TRUE(WaitUntil([&] { return Count(":K1\r") >= 1 && !Turning(); }));
    page_->Close();
}

TEST_F(ManualPageTest, ALostMoveReplyIsRetriedWhileTheBusyIndicatorShows)
{
    link_.SetTimeoutMs(test_times::kLostReplyTimeoutMs);
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    EXPECT_FALSE(Busy());
    link_.Tracker().AddFault(fake::Fault::Drop("J1", 0));

    Press("BtnR");
    ASSERT_TRUE(WaitUntil([&] { return Busy() && Count(":J1\r") >= 2; }));
    EXPECT_EQ(Amount(), "0°00′"); // the reads still succeed

    link_.Tracker().ClearFaults();
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && Turning(); }));
    Release("BtnR");
    ASSERT_TRUE(WaitUntil([&] { return !Turning(); }));
    EXPECT_TRUE(dialogs_.Dialogs().empty());
    EXPECT_TRUE(toasts_.empty());
}

TEST_F(ManualPageTest, FailingReadsShowTheBusyIndicatorAndKeepTheAmount)
{
    link_.SetTimeoutMs(test_times::kLostReplyTimeoutMs);
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    link_.Tracker().AddFault(fake::Fault::Drop("j1", 0));
    Press("BtnL");
    ASSERT_TRUE(WaitUntil([&] { return Busy() && Count(":j1\r") >= 2; }));
    link_.Tracker().AdvanceTime(7500);
    ProcessEventsFor(300);
    EXPECT_EQ(Amount(), "0°00′");

    link_.Tracker().ClearFaults();
    const QString amount = TrackerAmount();
    ASSERT_TRUE(WaitUntil([&] { return !Busy() && Amount() == amount; }));
    Release("BtnL");
    EXPECT_TRUE(toasts_.empty());
    EXPECT_NE(GetAppCore().Connection(), nullptr); // a failing read never disconnects
}

// A disconnect from elsewhere while the continuous reader runs: the reader is joined while
// the connection is whole, a reading it had queued is dropped, and nothing reaches the
// tracker after the connection is gone.
TEST_F(ManualPageTest, DisconnectWhileTheReaderRunsDropsItsReadings)
{
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    Press("BtnR");
    ASSERT_TRUE(WaitUntil([&] { return Turning(); }));
    link_.Tracker().AdvanceTime(7500);
    // Readings of the turned axis reach the tracker's log but are not delivered yet: the
    // event loop does not run until the disconnect is over.
    link_.Tracker().ClearRequests();
    ASSERT_TRUE(link_.Tracker().WaitForRequests(2, test_times::kWaitLimitMs));
    GetAppCore().Disconnect(true, false);
    const size_t sent = link_.Requests().size();

    ProcessEventsFor(1200);
    EXPECT_EQ(Amount(), "0°00′");
    EXPECT_EQ(link_.Requests().size(), sent);
    EXPECT_FALSE(Busy());
    EXPECT_TRUE(Control<QPushButton>("BtnReset")->isEnabled()); // usable on the last position
    Release("BtnR"); // without a connection: nothing
    EXPECT_EQ(link_.Requests().size(), sent);
    EXPECT_TRUE(dialogs_.Dialogs().empty());
}

// The same while a read is in the middle of its exchange.
TEST_F(ManualPageTest, DisconnectDuringASlowReadWaitsForIt)
{
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    link_.Tracker().AddFault(fake::Fault::Delay(150, "j1", 0));
    Press("BtnR");
    ASSERT_TRUE(WaitUntil([&] { return Count(":j1\r") >= 2; }));
    GetAppCore().Disconnect(true, false);
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    ProcessEventsFor(300);
    EXPECT_TRUE(dialogs_.Dialogs().empty());
}

// A connection message that finds the same connection (a change of the connection state)
// leaves the reader of a held button running.
TEST_F(ManualPageTest, AConnectionStateMessageKeepsFollowingTheTurningAxis)
{
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    Press("BtnR");
    ASSERT_TRUE(WaitUntil([&] { return Turning(); }));
    ProcessEventsFor(600);
    GetAppCore().SetConnectionState(ConnectionState::Idle);
    ProcessEventsFor(600);
    link_.Tracker().AdvanceTime(7500);
    const QString amount = TrackerAmount();
    ASSERT_TRUE(WaitUntil([&] { return Amount() == amount; })) << Amount().toStdString();
    Release("BtnR");
}

// A press right after a release turns the axis again, as often as the user taps.
TEST_F(ManualPageTest, QuickDoubleTapTurnsTheAxis)
{
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    for (int tap = 0; tap < 5; ++tap) {
        Press("BtnR");
        Release("BtnR");
        Press("BtnR");
        ASSERT_TRUE(WaitUntil([&] { return Turning(); })) << "tap " << tap;
        Release("BtnR");
        ASSERT_TRUE(WaitUntil([&] { return !Turning(); })) << "tap " << tap;
    }
    EXPECT_TRUE(dialogs_.Dialogs().empty()) << dialogs_.LastMessage();
}

TEST_F(ManualPageTest, ClosingWhileHeldStopsTheAxisAndTheReader)
{
    ASSERT_NO_FATAL_FAILURE(ShowConnected());
    Press("BtnL");
    ASSERT_TRUE(WaitUntil([&] { return Turning(); }));
    page_->Close();
    ASSERT_TRUE(WaitUntil([&] { return !Turning(); }));
    link_.Tracker().ClearRequests();
    ProcessEventsFor(700);
    EXPECT_EQ(Count(":j1\r"), 0u);
}

TEST_F(ManualPageTest, WithoutAConnectionTheButtonsDoNothingAndShowingAsksToConnect)
{
    page_->Show();
    ASSERT_EQ(popups_.size(), 1u);
    EXPECT_EQ(popups_[0].continuation, nullptr);
    EXPECT_EQ(Amount(), "---");
    EXPECT_FALSE(Control<QPushButton>("BtnReset")->isEnabled());
    Press("BtnR");
    Release("BtnR");
    EXPECT_EQ(popups_.size(), 1u);
    EXPECT_TRUE(link_.Requests().empty());

    // A connection made while the page is shown starts the reading.
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_TRUE(WaitUntil([&] { return Amount() == "0°00′"; }));
    page_->Close();
}

} // namespace
