/*
 * Checks the page harness against DemoPage, a small form whose button shows a toast, whose combo
 * box copies the chosen item into its label, and which closes on the hardware back key. The
 * harness opens pages over its own main form and finds controls by object name, with an optional
 * frame path. It acts on them as a user would and collects toasts and dialogs. Each test gets a
 * fresh harness and page from the fixture.
 */
#include "support/pages/PageHarness.h"

#include "app/FormsMan.h"
#include "app/Toaster.h"
#include "app/MessageDlgX.h"
#include "ui/EventBoundary.h"
#include "ui/Form.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A small page whose handlers show what the user did.
class DemoPage : public ui::Form {
public:
    DemoPage()
    {
        // The harness finds the page and its controls by these object names.
        setObjectName("Tf_Demo");
        auto* layout = new QVBoxLayout(this);
        // The casts give the initializer list a single element type.
        for (QWidget* w : {static_cast<QWidget*>(lbTitle), static_cast<QWidget*>(cbObject), static_cast<QWidget*>(BtRun),
                           static_cast<QWidget*>(footer)})
            layout->addWidget(w);
        lbTitle->setObjectName("lbTitle");
        cbObject->setObjectName("cbObject");
        cbObject->addItems({"Sidereal", "Lunar", "Custom"});
        BtRun->setObjectName("BtRun");
        BtRun->setText("Run");
        footer->setObjectName("fr_StatusFooter");
        // The footer gets a layout so a test can add a second BtRun to it.
        new QVBoxLayout(footer);
        ui::Connect(BtRun, &QPushButton::clicked, this, [] { app::ShowToast("Failed to run task"); });
        // activated is emitted for the user's choice, so the label changes only if Pick acts like
        // a user and not like a programmatic index change.
        ui::Connect(cbObject, &QComboBox::activated, this, [this](int index) { lbTitle->setText(cbObject->itemText(index)); });
        OnKeyUp = [this](ui::KeyUpEvent& key) {
            if (key.key == ui::kKeyHardwareBack)
                Close();
        };
    }

    // The members are parented to the form, so the form owns and deletes them.
    QLabel* lbTitle = new QLabel("Demo", this);
    QComboBox* cbObject = new QComboBox(this);
    QPushButton* BtRun = new QPushButton(this);
    QFrame* footer = new QFrame(this);
};

class PageHarnessTest : public testing::Test {
protected:
    pages::PageHarness ui;
    DemoPage page;
};

TEST_F(PageHarnessTest, ClickBtRunExpectTheToast)
{
    ui.Open(page);
    EXPECT_EQ(ui.Shown(), &page);
    EXPECT_EQ(ui.Toast(), "");
    ui.Click("BtRun");
    EXPECT_EQ(ui.Toast(), "Failed to run task");
    // The toast clears itself later, and WaitForToast("") waits for that.
    EXPECT_TRUE(ui.WaitForToast(""));
}

TEST_F(PageHarnessTest, PickingAnItemActsAsTheUsersChoice)
{
    ui.Open(page);
    ui.Pick("cbObject", "Lunar");
    EXPECT_EQ(ui.Text("lbTitle"), "Lunar");
    EXPECT_EQ(ui.CurrentIndex("cbObject"), 1);
    EXPECT_EQ(ui.Items("cbObject"), (std::vector<std::string>{"Sidereal", "Lunar", "Custom"}));
    // Picking an item the combo box does not hold throws.
    EXPECT_THROW(ui.Pick("cbObject", "Solar"), pages::HarnessError);
}

TEST_F(PageHarnessTest, TheBackKeyReachesThePageAndClosesIt)
{
    ui.Open(page);
    ui.PressBack();
    EXPECT_NE(ui.Shown(), &page);
    // Closing the page leaves the harness's own main form shown.
    EXPECT_EQ(ui.Shown()->objectName(), "HarnessMain");
}

TEST_F(PageHarnessTest, NamesAreFoundOnTheShownPageAndAFramePathPicksOneOfTwins)
{
    // The twin gets the same name as the page's button, so a bare "BtRun" matches two visible
    // controls. The frame path chooses the footer's copy, and the bare name works again once the
    // footer is hidden.
    auto* twin = new QPushButton("Status", page.footer);
    twin->setObjectName("BtRun");
    page.footer->layout()->addWidget(twin);
    ui.Open(page);
    EXPECT_THROW(ui.Find("BtRun2"), pages::HarnessError);
    // BtRun is the page's and the footer's: the visible twins need the frame's name.
    EXPECT_EQ(ui.Text("fr_StatusFooter/BtRun"), "Status");
    page.footer->hide();
    EXPECT_EQ(ui.Text("BtRun"), "Run");
    page.footer->show();
    EXPECT_THROW(ui.Text("BtRun"), pages::HarnessError);
}

TEST_F(PageHarnessTest, AControlUnderAnOverlayIsNotHit)
{
    ui.Open(page);
    // The overlay covers the whole page, so the click lands on it and no toast appears. A disabled
    // button makes the harness throw instead.
    auto* overlay = new QWidget(&page);
    overlay->setGeometry(page.rect());
    overlay->show();
    overlay->raise();
    ui.Click("BtRun");
    EXPECT_EQ(ui.Toast(), "");
    page.BtRun->setEnabled(false);
    delete overlay;
    EXPECT_THROW(ui.Click("BtRun"), pages::HarnessError);
}

TEST_F(PageHarnessTest, DialogsWaitForTheTestsAnswer)
{
    ui.Open(page);
    int result = 0;
    // Empty title and proceed texts are allowed; the test expects Ok to convert to 1.
    app::MessageDlgX_Proceed("", "Stop the program?", "", "Cancel", [&](ui::ModalResult r) { result = static_cast<int>(r); });
    ASSERT_TRUE(ui.Dialogs().HasOpen());
    EXPECT_EQ(ui.Dialogs().LastMessage(), "Stop the program?");
    ui.Dialogs().Answer(ui::ModalResult::Ok);
    EXPECT_EQ(result, 1);
}

TEST(PageHarness, APageShownAsTheMainFormIsCoveredWithItsOwnCloseHandler)
{
    pages::PageHarness ui;
    ui::Form menu;
    std::vector<bool> covering;
    // Records whether the forms manager reports covering each time the main form's close handler
    // runs. Opening the page over it calls the handler once with covering true, and back returns
    // to the menu.
    menu.OnClose = [&](ui::CloseAction&) { covering.push_back(app::GetFormsMan().IsCovering()); };
    ui.ShowMain(menu);
    DemoPage page;
    ui.Open(page);
    EXPECT_EQ(covering, std::vector<bool>{true});
    ui.PressBack();
    EXPECT_EQ(ui.Shown(), &menu);
}

// A harness that clicked and was destroyed leaves nothing behind: the next one starts on
// HarnessMain with no toast, and the page is hidden.
TEST(PageHarness, EachTestStartsOnTheBlankMainFormWithNoPageOpen)
{
    DemoPage page;
    {
        pages::PageHarness ui;
        ui.Open(page);
        ui.Click("BtRun");
    }
    pages::PageHarness ui;
    EXPECT_EQ(ui.Shown()->objectName(), "HarnessMain");
    EXPECT_EQ(ui.Toast(), "");
    EXPECT_FALSE(page.isVisible());
}

} // namespace
