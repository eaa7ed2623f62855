// A program run end to end: the main menu connects to the fake tracker, the task runner starts
// a short program on it, the fake's time runs fast (as fake-tracker --speed makes it), and the
// finish timer's read of the tracker puts the finish notice into the menu's footer.

#include "ScreenFixture.h"

#include "engine/QuorManager.h"
#include "screens/Tf_Main.h"
#include "ui/Timer.h"

#include <memory>
#include <regex>

namespace {

class FinishNoticeRunTest : public PageFixture {};

TEST_F(FinishNoticeRunTest, TheFooterShowsTheProgramFinishedWithTheTime)
{
    StartFake();
    Fake().SetTimeSpeed(100);
    std::unique_ptr<Tf_Main> menu(CreateMainForm());
    ui.ShowMain(*menu);
    // The menu's first showing connects silently over the stored serial port.
    ASSERT_TRUE(ui.WaitFor([] { return Connected() && Idle(); }));

    TaskParams record{.mode = kShootingRegularTimeLapse, .period = 1, .basePeriod = 1, .count = 3};
    record.exposure = 0.5;
    ConfirmRunTask(record);
    // Three cycles of 1 s and the 1 s grace on the program's clock, less what the start's
    // writes took beyond the start's 500 ms lead.
    const ui::Timer* timer = GetAppCore().FinishTimer();
    ASSERT_TRUE(timer && timer->Enabled());
    EXPECT_LE(timer->Interval(), 4000u);
    EXPECT_GE(timer->Interval(), 1000u);

    ASSERT_TRUE(ui.WaitFor([&] { return !timer->Enabled(); }));
    EXPECT_EQ(Fake().WithDevice([](fake::FakeDevice& d) { return d.PhotosTaken(); }), 3);
    const std::string notice = ui.Text("fr_StatusFooter/lbMessage");
    EXPECT_TRUE(std::regex_match(
        notice, std::regex(R"(Regular-Exposure Time-lapse finished \((1[0-2]|[1-9]):[0-5]\d:[0-5]\d [AP]M\))")))
        << notice;
    EXPECT_TRUE(ui.Visible("fr_StatusFooter/lbMessage"));
}

} // namespace
