/*
 * Tests drive a Tf_DialogX through a page harness. ShowDialog moves the popup layer onto the page
 * on top and fades it in. A button or the back key starts the fade-out, and the callback gets its
 * answer only after the layer has left: 1 for confirm and 2 for cancel in these tests. The fixture
 * opens one named page whose own key handler records every key, so a test can see whether the
 * dialog or the page took a key. The PopupHelper states Shown, Hiding and Hidden are polled with
 * WaitFor, or stepped with ManualAnimationClock to catch values in the middle of a fade.
 */
#include "app/Tf_DialogX.h"

#include "support/pages/ManualAnimationClock.h"
#include "support/pages/PageHarness.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"

#include <QCoreApplication>

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using State = app::PopupHelper::State;

// Records every result the dialog reports, in order, so a test can check both the value and that
// exactly one answer arrived.
struct Answers : app::IDialogXCallback {
    void OnDialogXResult(int result) override { results.push_back(result); }
    std::vector<int> results;
};

class DialogXTest : public testing::Test {
protected:
    DialogXTest()
    {
        page.setObjectName("Tf_Page");
        // Each key the page's own handler sees is kept, so tests can tell when the dialog takes
        // keys and when the page has them back.
        page.OnKeyUp = [this](ui::KeyUpEvent& key) { pageKeys.push_back(key.key); };
        ui.Open(page);
    }

    // The default cancel text gives the two-button row, while passing "" switches to the single
    // big confirm button.
    void ShowAndWait(const std::string& cancelText = "Cancel")
    {
        dialog.ShowDialog("Delete", "Delete the profile?", "Delete", cancelText, answers);
        // An ASSERT inside a void helper only returns from the helper, but a failure still marks
        // the test failed.
        ASSERT_TRUE(ui.WaitFor([&] { return dialog.Popup().GetState() == State::Shown; }));
    }

    bool WaitHidden()
    {
        return ui.WaitFor([&] { return dialog.Popup().GetState() == State::Hidden; });
    }

    pages::PageHarness ui;
    ui::Form page;
    std::vector<int> pageKeys;
    app::Tf_DialogX dialog;
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

TEST_F(DialogXTest, TheLayerFadesInOverTheTopPageAndTheAnswerComesAfterItLeft)
{
    // Right after ShowDialog the layer is already on the page, sized to it, and starts at opacity
    // 0.5. It reaches 1.0 only once the state is Shown.
    dialog.ShowDialog("Delete", "Delete the profile?", "Delete", "Cancel", answers);
    EXPECT_EQ(dialog.LayPopup->parentWidget(), &page);
    EXPECT_EQ(dialog.LayPopup->size(), page.size());
    EXPECT_DOUBLE_EQ(dialog.Popup().LayerOpacity(), 0.5);
    EXPECT_EQ(ui.Text("LbPrompt"), "Delete the profile?");
    EXPECT_TRUE(ui.Visible("BtnCancel"));
    EXPECT_FALSE(ui.Visible("BtnConfirmBig"));
    ASSERT_TRUE(ui.WaitFor([&] { return dialog.Popup().GetState() == State::Shown; }));
    EXPECT_DOUBLE_EQ(dialog.Popup().LayerOpacity(), 1.0);

    ui.Click("BtnConfirm");
    // The answer is held back while Hiding. Results stays empty until Hidden, then holds 1 for
    // confirm, and the layer is back under the dialog with its opacity at 0.5 again.
    EXPECT_EQ(dialog.Popup().GetState(), State::Hiding);
    EXPECT_TRUE(answers->results.empty());
    ASSERT_TRUE(WaitHidden());
    EXPECT_EQ(answers->results, std::vector<int>{1});
    EXPECT_EQ(dialog.LayPopup->parentWidget(), &dialog);
    EXPECT_DOUBLE_EQ(dialog.Popup().LayerOpacity(), 0.5);
}

TEST_F(DialogXTest, WithoutACancelTextOneButtonTakesTheRow)
{
    ShowAndWait("");
    EXPECT_TRUE(ui.Visible("BtnConfirmBig"));
    EXPECT_FALSE(ui.Visible("BtnConfirm"));
    EXPECT_FALSE(ui.Visible("BtnCancel"));
    EXPECT_EQ(ui.Text("BtnConfirmBig"), "Delete");
    ui.Click("BtnConfirmBig");
    ASSERT_TRUE(WaitHidden());
    EXPECT_EQ(answers->results, std::vector<int>{1});
}

TEST_F(DialogXTest, TheBackKeyCancelsOnlyOnceTheLayerIsInAndThePageGetsItsKeysBack)
{
    dialog.ShowDialog("Delete", "Delete the profile?", "Delete", "Cancel", answers);
    // During the fade-in the page's own handler still takes the key.
    ui.PressBack();
    // Back pressed during the fade-in reached the page. Once Shown, back is taken by the dialog,
    // so pageKeys stays at one entry and the answer is 2, cancel.
    EXPECT_EQ(pageKeys, std::vector<int>{ui::kKeyHardwareBack});
    ASSERT_TRUE(ui.WaitFor([&] { return dialog.Popup().GetState() == State::Shown; }));
    ui.PressBack();
    EXPECT_EQ(pageKeys.size(), 1u);
    EXPECT_EQ(dialog.Popup().GetState(), State::Hiding);
    // Hiding has begun: the page's handler is back.
    ui.PressKey(Qt::Key_A);
    EXPECT_EQ(pageKeys.size(), 2u);
    ASSERT_TRUE(WaitHidden());
    EXPECT_EQ(answers->results, std::vector<int>{2});
}

TEST_F(DialogXTest, APressDuringTheFadeInReversesFromTheOpacityReached)
{
    pages::ManualAnimationClock clock;
    dialog.ShowDialog("Delete", "Delete the profile?", "Delete", "Cancel", answers);
    // The manual clock steps the fade-in until the opacity passes 0.6. The cancel press then turns
    // the fade around from there, so the animation's stop value lies between 0.6 and 1.0 and
    // matches the current opacity.
    ASSERT_TRUE(clock.AdvanceUntil([&] { return dialog.Popup().LayerOpacity() > 0.6; }));
    ui.Click("BtnCancel");
    const double reached = dialog.Popup().Animation().StopValue();
    EXPECT_GT(reached, 0.6);
    EXPECT_LT(reached, 1.0);
    EXPECT_NEAR(dialog.Popup().LayerOpacity(), reached, 1e-9);
    EXPECT_EQ(dialog.Popup().GetState(), State::Hiding);
    // The last press while hiding counts; nothing new starts.
    ui.Click("BtnConfirm");
    EXPECT_EQ(dialog.Popup().GetState(), State::Hiding);
    ASSERT_TRUE(clock.AdvanceUntil([&] { return dialog.Popup().GetState() == State::Hidden; }));
    // Cancel was pressed first, but the later Confirm press while hiding replaced the answer, so
    // the result is 1.
    EXPECT_EQ(answers->results, std::vector<int>{1});
}

TEST_F(DialogXTest, ShowingAgainWhileAwayChangesTextsAndCallbackButAnimatesNothing)
{
    ShowAndWait();
    // While Shown, a second ShowDialog only swaps texts and buttons; the state stays Shown and no
    // animation starts.
    dialog.ShowDialog("Other", "Other prompt", "OK", "", answers);
    EXPECT_EQ(dialog.Popup().GetState(), State::Shown);
    EXPECT_EQ(ui.Text("LbTitle"), "Other");
    ui.Click("BtnConfirmBig");
    auto later = std::make_shared<Answers>();
    // A ShowDialog during Hiding starts nothing but swaps the callback, so later receives the
    // confirm answer and answers receives none. The extra 50 ms of events show that no new fade-in
    // began.
    dialog.ShowDialog("Third", "Third prompt", "OK", "Cancel", later);
    EXPECT_EQ(dialog.Popup().GetState(), State::Hiding);
    ASSERT_TRUE(WaitHidden());
    EXPECT_TRUE(answers->results.empty());
    EXPECT_EQ(later->results, std::vector<int>{1});
    pages::ProcessEventsFor(50);
    EXPECT_EQ(dialog.Popup().GetState(), State::Hidden);
}

TEST_F(DialogXTest, ThePanelTakesMostOfANarrowPageAndAtMost500)
{
    struct Case {
        int pageWidth, panelWidth;
    };
    // Worked cases: a 500-wide page gives a 411-wide panel, and a 700-wide page is held to 500.
    for (const Case& c : {Case{500, 411}, Case{700, 500}}) {
        SCOPED_TRACE(c.pageWidth);
        ui::GetMainWindow().resize(c.pageWidth, 860);
        // processEvents lets the resize reach the page before ShowDialog sizes the layer from it.
        QCoreApplication::processEvents();
        dialog.ShowDialog("Delete", "Delete the profile?", "Delete", "Cancel", answers);
        EXPECT_EQ(dialog.LayPopupContent->width(), c.panelWidth);
        ui.Click("BtnCancel");
        ASSERT_TRUE(WaitHidden());
    }
}

TEST_F(DialogXTest, OnceInTheLayerFollowsThePagesSize)
{
    ShowAndWait();
    ui::GetMainWindow().resize(400, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.LayPopup->size(), page.size());
}

TEST(DialogX, APageDestroyedWhileTheLayerAnimatesIsNeverTouchedAgain)
{
    // The body runs twice: once destroying the page during the fade-in, and once after Shown.
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        pages::PageHarness ui;
        auto page = std::make_unique<ui::Form>();
        ui.Open(*page);
        app::Tf_DialogX dialog;
        auto answers = std::make_shared<Answers>();
        dialog.ShowDialog("Delete", "Delete the profile?", "Delete", "Cancel", answers);
        if (shown) {
            ASSERT_TRUE(ui.WaitFor([&] { return dialog.Popup().GetState() == State::Shown; }));
        }
        // Destroying the page at once moves the layer back to the dialog, sets Hidden and answers
        // cancel (2). The 400 ms of events that follow check that no pending animation step
        // touches the freed page.
        page.reset();
        EXPECT_EQ(dialog.LayPopup->parentWidget(), &dialog);
        EXPECT_EQ(dialog.Popup().GetState(), State::Hidden);
        EXPECT_EQ(answers->results, std::vector<int>{2});
        pages::ProcessEventsFor(400);
        // The dialog still works, on the page now on top.
        dialog.ShowDialog("Again", "Again?", "OK", "", answers);
        // A new ShowDialog lands on whichever page the harness now shows.
        EXPECT_EQ(dialog.LayPopup->parentWidget(), ui.Shown());
    }
}

} // namespace
