/*
 * Checks two small frames on a page opened in the harness. Tfr_Clicker is a row whose tap area
 * shows a highlight while pressed and emits clicked for a left-button tap. Tfr_ErrNumBox is a
 * number box framed by a red border that stays until the page hides it. The fixture names the
 * frames so the harness can reach their inner parts by frame path.
 */
#include "app/Tfr_Clicker.h"
#include "app/Tfr_ErrNumBox.h"
#include "support/pages/PageHarness.h"
#include "ui/ClickArea.h"
#include "ui/Form.h"
#include "ui/NumberBox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A settings page with two rows and a number box frame.
class SmallFramesTest : public testing::Test {
protected:
    SmallFramesTest()
    {
        location->setObjectName("frLocation");
        location->lbTb->setText("Location");
        help->setObjectName("frHelp");
        speed->setObjectName("sbSpeedDph");
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(location);
        layout->addWidget(help);
        layout->addWidget(speed);
        layout->addStretch();
        ui.Open(page);
    }

    pages::PageHarness ui;
    ui::Form page;
    app::Tfr_Clicker* location = new app::Tfr_Clicker(&page);
    app::Tfr_Clicker* help = new app::Tfr_Clicker(&page);
    app::Tfr_ErrNumBox* speed = new app::Tfr_ErrNumBox(&page);
};

TEST_F(SmallFramesTest, ATapOnARowShowsTheHighlightWhilePressedAndReachesThePage)
{
    // The spy counts clicked signals from the row's tap area.
    QSignalSpy tapped(location->rectClick, &ui::ClickArea::clicked);
    // Title, detail and arrow lie under the tap area: a press on any of them lands on it.
    for (const char* part : {"frLocation/lbTb", "frLocation/lbDetail", "frLocation/btn", "frLocation"}) {
        SCOPED_TRACE(part);
        ui.Press(part);
        EXPECT_TRUE(ui.Visible("frLocation/rect"));
        ui.Release(part);
        EXPECT_FALSE(ui.Visible("frLocation/rect"));
    }
    ui.Click("frLocation");
    // Four press and release pairs from the loop plus one Click make 5 taps.
    EXPECT_EQ(tapped.count(), 5);
    // The other row's highlight stays hidden throughout.
    EXPECT_FALSE(ui.Visible("frHelp/rect"));
}

TEST_F(SmallFramesTest, MovingOffTheRowTakesTheHighlightAndNoTapFollows)
{
    QSignalSpy tapped(location->rectClick, &ui::ClickArea::clicked);
    ui.Press("frLocation");
    QEvent leave(QEvent::Leave);
    // Leaving the tap area during a press hides the highlight, and the release that follows emits
    // no clicked.
    QCoreApplication::sendEvent(location->rectClick, &leave);
    EXPECT_FALSE(ui.Visible("frLocation/rect"));
    QTest::mouseRelease(location->rectClick, Qt::LeftButton);
    EXPECT_FALSE(ui.Visible("frLocation/rect"));
    EXPECT_EQ(tapped.count(), 0);
}

TEST_F(SmallFramesTest, ASecondaryButtonPressShowsTheHighlightButIsNoTap)
{
    QSignalSpy tapped(location->rectClick, &ui::ClickArea::clicked);
    // A right-button press shows the highlight and its release hides it, but clicked is not
    // emitted.
    QTest::mousePress(location->rectClick, Qt::RightButton);
    EXPECT_TRUE(ui.Visible("frLocation/rect"));
    QTest::mouseRelease(location->rectClick, Qt::RightButton);
    EXPECT_FALSE(ui.Visible("frLocation/rect"));
    EXPECT_EQ(tapped.count(), 0);
}

TEST_F(SmallFramesTest, AHiddenRowTakesNoTaps)
{
    help->hide();
    // The harness throws for a hidden row rather than tapping it.
    EXPECT_THROW(ui.Click("frHelp"), pages::HarnessError);
}

TEST_F(SmallFramesTest, TheNumberBoxFrameShowsItsRedBorderUntilThePageDecides)
{
    // The frame starts with its border shown, the value 5 and a maximum of 999999.
    EXPECT_TRUE(ui.Visible("sbSpeedDph/rectErr"));
    EXPECT_EQ(ui.Value("sbSpeedDph/numbox"), 5);
    EXPECT_EQ(speed->numbox->Max(), 999999);
    // The red shows around the box: the box lies inside it with a margin.
    const QRect box = speed->numbox->geometry();
    // The border fills the frame, and the box sits 5 pixels in from the left and 8 from the top.
    EXPECT_EQ(speed->rectErr->geometry(), speed->rect());
    EXPECT_EQ(box.left(), 5);
    EXPECT_EQ(box.top(), 8);
    ui.SetNumber("sbSpeedDph/numbox", "900");
    // Entering a number does not hide the border; once the page hides it, new numbers leave it
    // hidden.
    EXPECT_TRUE(ui.Visible("sbSpeedDph/rectErr"));
    speed->rectErr->hide();
    ui.SetNumber("sbSpeedDph/numbox", "60");
    EXPECT_FALSE(ui.Visible("sbSpeedDph/rectErr"));
    EXPECT_EQ(ui.Value("sbSpeedDph/numbox"), 60);
}

} // namespace
