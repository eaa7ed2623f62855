/*
 * Tests switching between the day and night style sheets. ApplyStyle sets both the current style
 * and the sheet of the whole application, so TearDown goes back to Day for the tests that follow.
 * The night test renders a page of common widgets and requires every pixel's green and blue to
 * stay below 80, leaving only red to carry brightness.
 */
#include "ui/StyleSheets.h"

#include "ui/Form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class StyleTest : public testing::Test {
protected:
    void TearDown() override { ui::ApplyStyle(ui::Style::Day); }
};

TEST_F(StyleTest, SwitchingSetsTheApplicationsSheet)
{
    // Day is expected before any switch, whether at startup or after another test's TearDown.
    EXPECT_EQ(ui::CurrentStyle(), ui::Style::Day);
    EXPECT_EQ(qApp->styleSheet(), ui::StyleSheetText(ui::Style::Day));
    ui::ApplyStyle(ui::Style::Night);
    EXPECT_EQ(ui::CurrentStyle(), ui::Style::Night);
    EXPECT_EQ(qApp->styleSheet(), ui::StyleSheetText(ui::Style::Night));
    EXPECT_NE(ui::StyleSheetText(ui::Style::Night), ui::StyleSheetText(ui::Style::Day));
}

TEST_F(StyleTest, TheNightStyleHasNoBrightSpot)
{
    ui::ApplyStyle(ui::Style::Night);
    ui::Form page;
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(new QLabel("Label"));
    layout->addWidget(new QPushButton("Button"));
    auto* disabled = new QPushButton("Disabled");
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    layout->addWidget(new QLineEdit("Text"));
    auto* combo = new QComboBox;
    combo->addItem("Item");
    layout->addWidget(combo);
    layout->addWidget(new QCheckBox("Check"));
    page.resize(300, 300);
    const QImage image = page.grab().toImage();
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            brightest = std::max({brightest, c.green(), c.blue()});
        }
    }
    // Red alone: green and blue stay near black everywhere.
    EXPECT_LT(brightest, 80);
}

} // namespace
