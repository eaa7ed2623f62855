/*
 * Checks how forms share the one main window. Before each test the fixture makes main the window's
 * main form and shows it; after each test it hides the window. Showing another form makes it the
 * visible form, fires its OnShow once, hides the previous form and gives the new one the window's
 * size. Closing goes through OnClose, which receives Hide and may change it. Closing the window
 * first closes the form on show, and closes the window itself only once the main form is the one
 * closed.
 */
#include "ui/Form.h"

#include "ui/MainWindow.h"

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FormTest : public testing::Test {
protected:
    void SetUp() override
    {
        window.SetMainForm(&main);
        main.Show();
    }
    void TearDown() override { window.hide(); }

    ui::MainWindow& window = ui::GetMainWindow();
    ui::Form main;
    ui::Form page;
};

TEST_F(FormTest, TheWindowOpensInPortraitAndShowsOnePageAtATime)
{
    EXPECT_LT(window.width(), window.height());
    EXPECT_EQ(window.VisibleForm(), &main);
    int shows = 0;
    page.OnShow = [&] { ++shows; };
    page.Show();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(window.VisibleForm(), &page);
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_EQ(page.size(), window.size());
}

TEST_F(FormTest, ClosingHidesAPageUnlessItsHandlerSaysNone)
{
    page.Show();
    ui::CloseAction chosen = ui::CloseAction::None;
    page.OnClose = [&](ui::CloseAction& action) {
        EXPECT_EQ(action, ui::CloseAction::Hide);
        action = chosen;
    };
    // chosen is still None here, so the handler turns the default Hide into None and the page
    // stays shown.
    page.Close();
    EXPECT_TRUE(page.Visible());
    chosen = ui::CloseAction::Hide;
    page.Close();
    EXPECT_FALSE(page.Visible());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(FormTest, ClosingTheMainFormClosesTheWindowAndClosingTheWindowClosesTheShownPage)
{
    std::vector<std::string> closed;
    main.OnClose = [&](ui::CloseAction&) { closed.push_back("main"); };
    page.OnClose = [&](ui::CloseAction&) {
        closed.push_back("page");
        main.Show(); // as the navigator does: the page below comes back
    };
    page.Show();
    window.close(); // the window's close button
    EXPECT_EQ(closed, (std::vector<std::string>{"page"}));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.VisibleForm(), &main);
    // Now main is on show, so this close reaches main's handler, and because main is the window's
    // main form the window goes away too.
    window.close();
    EXPECT_EQ(closed, (std::vector<std::string>{"page", "main"}));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(FormTest, KeyUpReachesThePageWithEscapeAsTheBackKey)
{
    std::vector<int> keys;
    main.OnKeyUp = [&](ui::KeyUpEvent& e) { keys.push_back(e.key); };
    main.setFocus();
    QTest::keyRelease(&main, Qt::Key_Escape);
    QTest::keyRelease(&main, Qt::Key_A);
    // Escape arrives as ui::kKeyHardwareBack, while any other key keeps its Qt code.
    EXPECT_EQ(keys, (std::vector<int>{ui::kKeyHardwareBack, Qt::Key_A}));
}

TEST_F(FormTest, TheWindowTitleIsTheShownPagesCaption)
{
    main.SetCaption("Main menu");
    page.SetCaption("Settings");
    EXPECT_EQ(window.windowTitle().toStdString(), "Main menu");
    page.Show();
    EXPECT_EQ(window.windowTitle().toStdString(), "Settings");
}

} // namespace
