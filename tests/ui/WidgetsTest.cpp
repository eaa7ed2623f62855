/*
 * Tests the small custom widgets on a page driven through PageHarness. Add creates each widget as
 * a named child in the page's layout. Show opens the page, so the tests call it after their Adds,
 * and the harness then reaches each control by its object name. Tag and Opacity are tested on bare
 * objects, where each reads a default until it is set.
 */
#include "support/pages/PageHarness.h"
#include "ui/AniIndicator.h"
#include "ui/ButtonGroup.h"
#include "ui/ClickLabel.h"
#include "ui/Form.h"
#include "ui/ListBox.h"
#include "ui/Opacity.h"
#include "ui/PasswordEdit.h"
#include "ui/Switch.h"
#include "ui/Tag.h"

#include <QAction>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A shown page holding one of each widget.
class WidgetsTest : public testing::Test {
protected:
    template <class W>
    W* Add(const char* name)
    {
        auto* widget = new W(&page);
        widget->setObjectName(name);
        layout->addWidget(widget);
        return widget;
    }

    void Show() { ui.Open(page); }

    pages::PageHarness ui;
    ui::Form page;
    QVBoxLayout* layout = new QVBoxLayout(&page);
};

TEST_F(WidgetsTest, ASwitchTogglesOnATapAndReportsAChangeMadeByCodeToo)
{
    auto* sw = Add<ui::Switch>("SwcLocationGps");
    Show();
    QSignalSpy toggled(sw, &ui::Switch::toggled);
    ui.Toggle("SwcLocationGps");
    EXPECT_TRUE(ui.Checked("SwcLocationGps"));
    sw->SetChecked(false);
    EXPECT_FALSE(sw->IsChecked());
    EXPECT_EQ(toggled.count(), 2);
    sw->setEnabled(false);
    // A disabled switch cannot be toggled, so the harness throws HarnessError instead of flipping
    // it.
    EXPECT_THROW(ui.Toggle("SwcLocationGps"), pages::HarnessError);
}

TEST_F(WidgetsTest, AClickableLabelReportsATap)
{
    auto* label = Add<ui::ClickLabel>("lbHelp");
    label->setText("Help");
    Show();
    QSignalSpy clicked(label, &ui::ClickLabel::clicked);
    ui.Click("lbHelp");
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(WidgetsTest, ButtonsOfOneGroupStayPressedOneAtATimeAndGroupsAreApart)
{
    auto* north = Add<QToolButton>("btNorth");
    auto* south = Add<QToolButton>("btSouth");
    auto* east = Add<QToolButton>("BtnLonE");
    // Groups are joined by name, so north and south share one group while east sits in another.
    // Checking south therefore unchecks north but leaves east alone.
    ui::JoinButtonGroup(north, "hemisphere");
    ui::JoinButtonGroup(south, "hemisphere");
    ui::JoinButtonGroup(east, "LonWE");
    north->setChecked(true);
    east->setChecked(true);
    Show();
    ui.Click("btSouth");
    EXPECT_TRUE(ui.Checked("btSouth"));
    EXPECT_FALSE(ui.Checked("btNorth"));
    EXPECT_TRUE(ui.Checked("BtnLonE"));
    // Tapping the pressed one keeps it pressed.
    ui.Click("btSouth");
    EXPECT_TRUE(ui.Checked("btSouth"));
    // Looked up by name, the hemisphere group holds exactly the two buttons that joined it.
    EXPECT_EQ(ui::FindButtonGroup(north, "hemisphere")->buttons().size(), 2);
}

TEST_F(WidgetsTest, TheSpinnerTurnsOnlyWhileVisibleAndEnabled)
{
    auto* spinner = Add<ui::AniIndicator>("AniIndicator");
    Show();
    EXPECT_TRUE(spinner->Spinning());
    const int step = spinner->Step();
    // Step advances only while the spinner turns, so waiting for it to change shows that the
    // animation really runs and not just the flag.
    ASSERT_TRUE(ui.WaitFor([&] { return spinner->Step() != step; }));
    spinner->setEnabled(false);
    EXPECT_FALSE(spinner->Spinning());
    spinner->setEnabled(true);
    spinner->hide();
    EXPECT_FALSE(spinner->Spinning());
    spinner->show();
    EXPECT_TRUE(spinner->Spinning());
}

TEST_F(WidgetsTest, AListShowsDetailsHeadersAndCheckMarksThePageSets)
{
    auto* list = Add<ui::ListBox>("ListBox1");
    list->AddGroupHeader("Count", "ListBoxGroupHeader1");
    list->AddItem("All", "12", "LsiCmdCount");
    list->AddItem("Failed", "0", "LsiCmdFailed");
    Show();
    QSignalSpy clicked(list, &QListWidget::itemClicked);
    QSignalSpy checks(list, &ui::ListBox::checkChanged);

    EXPECT_EQ(ui.Items("ListBox1"), (std::vector<std::string>{"Count", "All", "Failed"}));
    EXPECT_EQ(ui.Detail("ListBox1", "LsiCmdCount"), "12");
    // SetDetail is static and works on an item found by its name; the harness then finds the same
    // row by its text.
    ui::ListBox::SetDetail(list->ItemByName("LsiCmdFailed"), "3");
    EXPECT_EQ(ui.Detail("ListBox1", "Failed"), "3");
    EXPECT_TRUE(ui::ListBox::IsGroupHeader(list->ItemByName("ListBoxGroupHeader1")));
    EXPECT_FALSE(list->ItemByName("ListBoxGroupHeader1")->flags() & Qt::ItemIsSelectable);

    ui.PickItem("ListBox1", "Failed");
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<QListWidgetItem*>(), list->ItemByName("LsiCmdFailed"));

    // A tap in edit mode reaches the page and changes no mark by itself.
    list->SetShowCheckboxes(true);
    ui.PickItem("ListBox1", "All");
    // With the boxes shown, the tap still emits itemClicked for the page, and the mark changes
    // only through SetChecked.
    EXPECT_FALSE(ui.ItemChecked("ListBox1", "All"));
    list->SetChecked(list->ItemByName("LsiCmdCount"), true);
    EXPECT_EQ(checks.count(), 1);
    EXPECT_EQ(list->ItemByName("LsiCmdCount")->checkState(), Qt::Checked);
    // Hidden boxes keep their marks.
    list->SetShowCheckboxes(false);
    // Hiding the boxes removes the check-state data from the item so that no box is drawn, while
    // the list still reports the mark it keeps.
    EXPECT_FALSE(list->ItemByName("LsiCmdCount")->data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(ui.ItemChecked("ListBox1", "All"));
    list->SetShowCheckboxes(true);
    EXPECT_EQ(list->ItemByName("LsiCmdCount")->checkState(), Qt::Checked);
}

TEST_F(WidgetsTest, APasswordShowsAsDotsUntilTheEyeIsTapped)
{
    auto* edit = Add<ui::PasswordEdit>("edApPass");
    Show();
    ui.Type("edApPass", "secret-12");
    EXPECT_EQ(ui.Text("edApPass"), "secret-12");
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // In password mode displayText is masked, so it differs from the real text.
    EXPECT_NE(edit->displayText(), edit->text());
    edit->RevealAction()->trigger();
    EXPECT_TRUE(edit->Revealed());
    EXPECT_EQ(edit->displayText(), edit->text());
    edit->RevealAction()->trigger();
    EXPECT_FALSE(edit->Revealed());
}

TEST(Tag, IsZeroUntilSetAndKeepsWhatIsSet)
{
    QObject control;
    EXPECT_EQ(ui::Tag(&control), 0);
    ui::SetTag(&control, -1);
    EXPECT_EQ(ui::Tag(&control), -1);
}

TEST(Opacity, IsOneUntilSetAndFollowsWhatIsSet)
{
    QWidget control;
    EXPECT_EQ(ui::Opacity(&control), 1.0);
    // 0.01f is a float, so the value read back matches only to within 1e-6.
    ui::SetOpacity(&control, 0.01f);
    EXPECT_NEAR(ui::Opacity(&control), 0.01, 1e-6);
    ui::SetOpacity(&control, 1.0);
    EXPECT_EQ(ui::Opacity(&control), 1.0);
    // Back at full opacity, no graphics effect is left on the widget.
    EXPECT_EQ(control.graphicsEffect(), nullptr);
}

} // namespace
