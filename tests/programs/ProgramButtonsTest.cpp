/*
 * Checks that attaching the program pages shows the Astrophotography button on the main form. The
 * page it opens keeps the footer notice, and when opened again it shows the exposure typed before
 * going back, held by the automatic profile.
 */
#include "programs/ProgramButtons.h"

#include "app/FooterMsg.h"
#include "programs/ProgramPageFixture.h"
#include "programs/Tf_ParamsAP.h"
#include "screens/Tf_Main.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ProgramButtonsTest : public ProgramPageFixture {};

TEST_F(ProgramButtonsTest, TheAstrophotographyButtonShowsAndOpensItsPageWithTheAutomaticProfile)
{
    std::unique_ptr<Tf_Main> menu(CreateMainForm());
    EXPECT_TRUE(menu->btParamsAP->isHidden());
    AttachProgramPages(*menu);
    EXPECT_FALSE(menu->btParamsAP->isHidden());
    PostFooterMsg("Astrophotography finished (9:41:07 PM)");

    menu->btParamsAP->click();
    ASSERT_EQ(ui.Shown(), GetParamsAPForm());
    // Unlike the polar clock and the settings, a program page keeps the footer's notice.
    EXPECT_EQ(GetFooterMsg(), "Astrophotography finished (9:41:07 PM)");
    PostFooterMsg("");
    ui.SetNumber("sbExposure", 42);
    ui.Click("btBack");
    EXPECT_EQ(ui.Shown(), menu.get());

    menu->btParamsAP->click();
    EXPECT_EQ(ui.Value("sbExposure"), 42);
    ui.Click("btBack");
}

} // namespace
