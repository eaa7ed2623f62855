#include "ui/StrayClicks.h"

#include "support/pages/PageHarness.h"
#include "ui/Form.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A page that is one big button: two such pages have their buttons in the same place.
class ButtonPage : public ui::Form {
public:
    explicit ButtonPage(const char* name)
    {
        button->setObjectName(name);
        button->setMinimumHeight(200);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, this, [this] {
            ++clicks;
            if (onClick)
                onClick();
        });
    }

    QPushButton* button = new QPushButton("Button", this);
    int clicks = 0;
    std::function<void()> onClick;
};

// A page with Run under a dialog whose Done closes it: Done and Run share their place.
class StrayClicksTest : public testing::Test {
protected:
    StrayClicksTest()
    {
        dialog.onClick = [this] { dialog.Close(); };
        ui.Open(page);
        ui.Open(dialog);
    }

    pages::PageHarness ui;
    ButtonPage page{"btRun"};
    ButtonPage dialog{"btDone"};
};

TEST_F(StrayClicksTest, TheSecondClickOfADoubleClickThatClosedTheDialogReachesNothing)
{
    ui.DoubleClick("btDone");
    EXPECT_EQ(dialog.clicks, 1);
    EXPECT_EQ(ui.Shown(), &page);
    EXPECT_EQ(page.clicks, 0);
    EXPECT_FALSE(page.button->isDown());

    // A click of its own reaches Run at once.
    ui.Click("btRun");
    EXPECT_EQ(page.clicks, 1);
}

TEST_F(StrayClicksTest, ADoubleClickOnAControlThatStaysReachesItTwice)
{
    dialog.Close();
    ui.DoubleClick("btRun");
    EXPECT_EQ(page.clicks, 2);
}

TEST_F(StrayClicksTest, AStrayDoubleClickWhoseReleaseNeverCameDoesNotHoldBackTheNextClick)
{
    ui.Click("btDone");
    ASSERT_EQ(ui.Shown(), &page);
    // The second press alone, its release lost on the way.
    QTest::mouseDClick(page.button, Qt::LeftButton);
    EXPECT_EQ(page.clicks, 0);
    ui.Click("btRun");
    EXPECT_EQ(page.clicks, 1);
}

} // namespace
