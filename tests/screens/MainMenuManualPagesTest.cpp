// The main menu's ways to manual control (guarded: connected, and a running program confirmed
// stopped) and to the polar clock, against the fake tracker.

#include "ScreenFixture.h"

#include "app/FormsMan.h"
#include "screens/Tf_Main.h"
#include "screens/Tf_Manual.h"
#include "screens/Tf_PolarScope.h"
#include "screens/Tfr_StatusFooter.h"

#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The menu is the program's first main form, as at start-up: each test runs in a process of
// its own.
class MainMenuManualPagesTest : public TrackerFixture {
protected:
    void SetUp() override
    {
        TrackerFixture::SetUp();
        app::GetFormsMan();
        menu.reset(CreateMainForm());
        app::GetShellHooks().messageDialog = [this](const std::string&, const std::string& message,
                                                    const std::string&, const std::string&,
                                                    app::DialogCloseHandler onClose) {
            messages.push_back(message);
            answer = std::move(onClose);
        };
    }

    ui::Form* Top() const { return app::GetFormsMan().TopForm(); }

    // A tap as the user makes it: only on a shown, enabled button.
    static void Click(QToolButton* button)
    {
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    pages::TempProgramFolder folder;
    std::unique_ptr<Tf_Main> menu;
    std::vector<std::string> messages;
    app::DialogCloseHandler answer;
};

TEST_F(MainMenuManualPagesTest, ManualControlOpensWhenNothingRuns)
{
    StartFake();
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    menu->Show();
    PostFooterMsg("Astrophotography finished");

    Click(menu->btManual);
    ASSERT_TRUE(pages::WaitUntil([&] { return Top() == GetManualForm(); }));
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(menu->fr_StatusFooter->tbMessage->isVisibleTo(menu.get())); // the message went
    GetManualForm()->Close();
    EXPECT_EQ(Top(), menu.get());
}

struct RunningCase {
    const char* name;
    app::ModalResult answer;
    bool opens;
};

class MainMenuManualRunningProgramTest : public MainMenuManualPagesTest,
                                   public testing::WithParamInterface<RunningCase> {};

INSTANTIATE_TEST_SUITE_P(Answers, MainMenuManualRunningProgramTest,
                         testing::Values(RunningCase{"Ok", app::ModalResult::Ok, true},
                                         RunningCase{"Cancel", app::ModalResult::Cancel, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The menu still believes nothing runs; the guarded opening reads the tracker's status first.
TEST_P(MainMenuManualRunningProgramTest, ManualControlWhileAProgramRunsAsksToStopItFirst)
{
    StartFake();
    ASSERT_NO_FATAL_FAILURE(ConnectCore());
    Fake().WithDevice([](fake::FakeDevice& d) { d.StartProgram(2); });
    menu->Show();

    Click(menu->btManual);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Regular-Exposure Time-lapse is in progress. Proceed to stop?");
    answer(GetParam().answer);
    pages::ProcessEventsFor(100);
    EXPECT_EQ(Top(), GetParam().opens ? static_cast<ui::Form*>(GetManualForm()) : menu.get());
    if (GetParam().opens)
        GetManualForm()->Close();
}

TEST_F(MainMenuManualPagesTest, PolarClockOpensAndClearsTheFooterMessage)
{
    menu->Show();
    PostFooterMsg("Astrophotography finished");
    Click(menu->btPolarScope);
    EXPECT_EQ(Top(), GetPolarScopeForm());
    EXPECT_FALSE(menu->fr_StatusFooter->tbMessage->isVisibleTo(menu.get()));
}

} // namespace
