#include "app/UIUtil.h"

#include "support/pages/PageHarness.h"
#include "ui/Form.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A page whose rows sit in a vertical scroll box, as the settings and program pages have it.
class ScrollPage : public testing::Test {
protected:
    ScrollPage()
    {
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(vsb);
        auto* content = new QWidget;
        column = new QVBoxLayout(content);
        for (int i = 0; i < 30; ++i) {
            auto* row = new QLineEdit(content);
            row->setObjectName(QString("row%1").arg(i));
            row->setFixedHeight(48);
            column->addWidget(row);
        }
        vsb->setWidget(content);
        vsb->setWidgetResizable(true);
        ui.Open(page);
    }

    pages::PageHarness ui;
    ui::Form page;
    QScrollArea* vsb = new QScrollArea(&page);
    QVBoxLayout* column = nullptr;
};

int NotifyCalls = 0;
bool LastShown = false;
void Notify(void*, bool shown)
{
    ++NotifyCalls;
    LastShown = shown;
}

TEST_F(ScrollPage, OnADesktopTheKeyboardNeverShowsAndNothingMoves)
{
    ASSERT_FALSE(QGuiApplication::inputMethod()->isVisible());
    app::KeyboardScroller scroller;
    app::KeyboardScroller::Attach(scroller, &page, vsb, nullptr);
    ASSERT_NE(scroller.spacer, nullptr);
    EXPECT_EQ(scroller.spacer->parentWidget(), vsb->widget());
    EXPECT_EQ(column->indexOf(scroller.spacer), column->count() - 1);
    EXPECT_EQ(scroller.spacer->height(), 0);
    EXPECT_FALSE(scroller.shown);

    // Editing rows far down scrolls only as the scroll box itself does for focus; the
    // scroller adds nothing and its spacer stays empty.
    ui.Type("row25", "12");
    ui.ClearFocus();
    pages::ProcessEventsFor(50);
    EXPECT_EQ(scroller.spacer->height(), 0);
    EXPECT_FALSE(scroller.shown);

    // Attaching again replaces the first attachment: one spacer per call that passes none.
    app::KeyboardScroller::Attach(scroller, &page, vsb, scroller.spacer);
    EXPECT_EQ(vsb->widget()->findChildren<QWidget*>("KeyboardSpacer").size(), 1);
}

TEST_F(ScrollPage, AKeyboardThatShowsMakesRoomAndBringsTheFocusedRowAboveIt)
{
    app::KeyboardScroller scroller;
    scroller.notify = Notify;
    NotifyCalls = 0;
    app::KeyboardScroller::Attach(scroller, &page, vsb, nullptr);
    ui.Focus("row8");
    QLineEdit* row = page.findChild<QLineEdit*>("row8");
    const QPoint pageTop = page.mapToGlobal(QPoint(0, 0));
    // A keyboard over the lower half of the page, over the focused row.
    const int keyboardTop = page.height() / 2;
    ASSERT_GT(row->mapTo(&page, QPoint(0, row->height())).y(), keyboardTop);
    const QRect keyboard(pageTop.x(), pageTop.y() + keyboardTop, page.width(), page.height() - keyboardTop);
    scroller.OnKeyboardShown(keyboard);
    EXPECT_TRUE(scroller.shown);
    EXPECT_EQ(NotifyCalls, 1);
    EXPECT_TRUE(LastShown);
    const int boxBottom = vsb->mapTo(&page, QPoint(0, vsb->height())).y();
    EXPECT_EQ(scroller.spacer->height(), boxBottom - keyboardTop);
    // The row's lower edge lies on the keyboard's upper edge.
    EXPECT_EQ(row->mapTo(&page, QPoint(0, row->height())).y(), keyboardTop);

    // A second show without a hide changes nothing.
    const int scrolled = vsb->verticalScrollBar()->value();
    scroller.OnKeyboardShown(keyboard.translated(0, 40));
    EXPECT_EQ(vsb->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(NotifyCalls, 1);

    scroller.OnKeyboardHidden();
    EXPECT_FALSE(scroller.shown);
    EXPECT_EQ(scroller.spacer->height(), 0);
    EXPECT_EQ(NotifyCalls, 2);
    EXPECT_FALSE(LastShown);
    // A hide without a show changes nothing.
    scroller.OnKeyboardHidden();
    EXPECT_EQ(NotifyCalls, 2);
}

TEST_F(ScrollPage, AKeyboardBelowTheScrollBoxNeedsNoRoom)
{
    app::KeyboardScroller scroller;
    app::KeyboardScroller::Attach(scroller, &page, vsb, nullptr);
    const QPoint pageTop = page.mapToGlobal(QPoint(0, 0));
    scroller.OnKeyboardShown(QRect(pageTop.x(), pageTop.y() + page.height() + 10, page.width(), 300));
    EXPECT_EQ(scroller.spacer->height(), 0);
}

// A column of fixed-height rows in a parent of fixed height.
class Column : public testing::Test {
protected:
    Column()
    {
        parent.setFixedHeight(100);
        for (QWidget* row : {&first, &optional, &last}) {
            row->setParent(&parent);
            row->setFixedHeight(30);
            layout->addWidget(row);
        }
        optional.hide();
        layout->removeWidget(&optional);
        layout->addWidget(&optional);
    }

    QWidget parent;
    QVBoxLayout* layout = new QVBoxLayout(&parent);
    QWidget first, optional, last;
};

TEST_F(Column, ShowControlBelowPutsTheRowAfterItsAnchorAndResizesTheParentOnlyOnAChange)
{
    app::ShowControlBelow(&optional, &first, true, true);
    EXPECT_EQ(layout->indexOf(&optional), 1);
    EXPECT_FALSE(optional.isHidden());
    EXPECT_EQ(parent.height(), 130);
    // Already visible: placed again, the parent stays.
    app::ShowControlBelow(&optional, &first, true, true);
    EXPECT_EQ(parent.height(), 130);
    app::ShowControlBelow(&optional, &first, false, true);
    EXPECT_TRUE(optional.isHidden());
    EXPECT_EQ(parent.height(), 100);
    // Without resizing the parent keeps its height.
    app::ShowControlBelow(&optional, &first, true, false);
    EXPECT_EQ(parent.height(), 100);
}

TEST_F(Column, ShowControlBelowAHiddenAnchorOrNoneAndWithoutAParent)
{
    first.hide();
    app::ShowControlBelow(&optional, &first, true, false);
    EXPECT_EQ(layout->indexOf(&optional), 1);
    app::ShowControlBelow(&optional, nullptr, true, false);
    EXPECT_EQ(layout->indexOf(&optional), 0);
    QWidget alone;
    app::ShowControlBelow(&alone, nullptr, false, true);
    EXPECT_TRUE(alone.isHidden());
}

TEST(UIUtil, TheBackButtonGoesToTheLeftEndOfItsBarAndEditsAskForNumbers)
{
    QWidget bar;
    auto* layout = new QHBoxLayout(&bar);
    auto* title = new QLabel("Settings", &bar);
    auto* back = new QPushButton("Back", &bar);
    layout->addWidget(title);
    layout->addWidget(back);
    app::AlignBackButton(back);
    EXPECT_EQ(layout->indexOf(back), 0);
    EXPECT_EQ(layout->itemAt(0)->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    QPushButton loose("Back");
    app::AlignBackButton(&loose); // no bar: nothing to do

    QLineEdit edit;
    app::SetNumericKeyboard(&edit);
    EXPECT_TRUE(edit.inputMethodHints() & Qt::ImhPreferNumbers);
}

} // namespace
