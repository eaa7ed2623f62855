#include "app/NightManager.h"
#include "app/UIStyler.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using app::GetNightManager;
using app::UIStyler;

namespace {

// The colour at the middle of the widget as it paints itself.
QRgb CentreColour(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2) | 0xFF000000u;
}

QRgb EdgeColour(QWidget& widget)
{
    return widget.grab().toImage().pixel(0, 0) | 0xFF000000u;
}

// A styled panel with the application's sheet giving every frame a red outline and blue fill.
class UIStylerTest : public testing::Test {
protected:
    UIStylerTest()
    {
        qApp->setStyleSheet("QFrame { background-color: #0000FF; border: 3px solid #FF0000; }");
        GetNightManager().night = false;
        window.resize(120, 80);
        panel = new QFrame(&window);
        panel->setGeometry(0, 0, 120, 80);
    }
    ~UIStylerTest() override
    {
        qApp->setStyleSheet(QString());
        GetNightManager().night = false;
    }

    // A style switch as the night manager makes it: flag first, then the new sheet.
    void SwitchTo(bool night, const char* sheet)
    {
        GetNightManager().night = night;
        qApp->setStyleSheet(sheet);
    }

    QWidget window;
    QFrame* panel = nullptr;
    int bannerStyle = -5;
};

} // namespace

TEST_F(UIStylerTest, ARegisteredPanelTakesItsShadeOfEachStyleAndNoOutline)
{
    UIStyler::RegisterPanel(bannerStyle, panel, 1);
    EXPECT_EQ(bannerStyle, 1);
    EXPECT_EQ(CentreColour(*panel), 0xFFE4E4E4u);
    EXPECT_EQ(EdgeColour(*panel), 0xFFE4E4E4u);

    SwitchTo(true, "QFrame { background-color: #00FF00; border: 3px solid #FF0000; }");
    EXPECT_EQ(CentreColour(*panel), 0xFF050505u);
    EXPECT_EQ(EdgeColour(*panel), 0xFF050505u);

    SwitchTo(false, "QFrame { background-color: #0000FF; border: 3px solid #FF0000; }");
    EXPECT_EQ(CentreColour(*panel), 0xFFE4E4E4u);
}

TEST_F(UIStylerTest, EachStyleValueHasItsOwnShadesAndChildrenKeepTheirs)
{
    auto* child = new QLabel("x", panel);
    child->setGeometry(10, 10, 30, 30);
    const struct {
        int style;
        QRgb day;
        QRgb night;
    } cases[] = {{0, 0xFFFFFFFF, 0xFF0A0A0A}, {2, 0xFFC4C4C4, 0xFF1C1C1C}};
    for (const auto& c : cases) {
        UIStyler::RegisterPanel(bannerStyle, panel, c.style);
        EXPECT_EQ(CentreColour(*panel), c.day) << c.style;
        SwitchTo(true, "QFrame { background-color: #0000FF; border: 3px solid #FF0000; }");
        EXPECT_EQ(CentreColour(*panel), c.night) << c.style;
        SwitchTo(false, "QFrame { background-color: #0000FF; border: 3px solid #FF0000; }");
    }
    // The label is a frame as well, but the panel's sheet is not its sheet.
    EXPECT_EQ(CentreColour(*child), 0xFF0000FFu);
}

TEST_F(UIStylerTest, AnUnknownStyleValueDropsTheOutlineAndKeepsTheFill)
{
    UIStyler::RegisterPanel(bannerStyle, panel, 7);
    EXPECT_EQ(CentreColour(*panel), 0xFF0000FFu);
    EXPECT_EQ(EdgeColour(*panel), 0xFF0000FFu);
}

TEST_F(UIStylerTest, ASenderThatIsNoPanelIsLeftAlone)
{
    QWidget plain;
    int value = 1;
    UIStyler::ApplyPanelStyle(value, &plain);
    EXPECT_TRUE(plain.styleSheet().isEmpty());
    UIStyler::ApplyPanelStyle(value, nullptr);
}
