// How the program pages look where it matters, measured on the rendered pixels: derived values
// (drawn disabled, not editable) readable by day and at night, a locked ticked box apart from
// one the user may change, and the profile list's edit-mode boxes seen and finger-sized.

#include "programs/Tf_ParamsAP.h"
#include "programs/Tf_ParamsATL.h"

#include "programs/ProfileStore.h"
#include "programs/ProgramPageFixture.h"
#include "ui/ListBox.h"
#include "ui/StyleSheets.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidgetItem>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

double Linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QRgb c)
{
    return 0.2126 * Linear(qRed(c)) + 0.7152 * Linear(qGreen(c)) + 0.0722 * Linear(qBlue(c));
}

// The contrast ratio of two colours, 1 to 21.
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text on its ground: the ground is the area's most frequent colour, the text the pixel
// farthest from it.
struct Ink {
    QRgb ground = 0;
    QRgb text = 0;
    double Ratio() const { return Contrast(text, ground); }
};

Ink MeasureInk(const QImage& image)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    Ink ink;
    ink.ground = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
                     ->first;
    ink.text = ink.ground;
    for (const auto& [colour, count] : counts)
        if (Contrast(colour, ink.ground) > ink.Ratio())
            ink.text = colour;
    return ink;
}

// What the window shows of a control, inset so that a box's frame is left out.
QImage Shot(QWidget* control, int inset)
{
    QWidget* page = control->window();
    const QRect area(control->mapTo(page, QPoint(0, 0)), control->size());
    return page->grab(area.adjusted(inset, inset, -inset, -inset)).toImage();
}

// The colour in the middle of a check box's indicator.
QRgb IndicatorFill(QCheckBox* box)
{
    const QImage image = box->window()->grab().toImage();
    const QPoint centre = box->mapTo(box->window(), box->rect().center());
    return image.pixel(centre);
}

class ProgramPagesLookTest : public ProgramPageFixture, public testing::WithParamInterface<ui::Style> {
protected:
    void SetUp() override
    {
        ProgramPageFixture::SetUp();
        SetLocationSaved(true);
        ui::ApplyStyle(GetParam());
    }
    void TearDown() override
    {
        ui::ApplyStyle(ui::Style::Day);
        ProgramPageFixture::TearDown();
        ap_.reset();
        atl_.reset();
    }

    bool Night() const { return GetParam() == ui::Style::Night; }

    // Derived values: at least 4.5:1 by day; at night a dim red, readable, below the text red.
    void ExpectReadableDerived(const Ink& ink, const char* what) const
    {
        SCOPED_TRACE(what);
        if (!Night()) {
            EXPECT_GE(ink.Ratio(), 4.5);
            return;
        }
        EXPECT_GE(ink.Ratio(), 2.0);
        EXPECT_LE(std::max(qGreen(ink.text), qBlue(ink.text)), 0x20);
        EXPECT_LE(qRed(ink.text), 0xB0);
    }

    std::unique_ptr<Tf_ParamsAP> ap_;
    std::unique_ptr<Tf_ParamsATL> atl_;
};

TEST_P(ProgramPagesLookTest, DerivedValuesAreReadable)
{
    ap_ = std::make_unique<Tf_ParamsAP>();
    ap_->Open();
    ExpectReadableDerived(MeasureInk(Shot(ui.Find("lbSessionLength"), 0)), "required time");

    ap_->Close();
    atl_ = std::make_unique<Tf_ParamsATL>();
    atl_->Open();
    ui.SetChecked("cbShootTime", true);
    ui.SetNumber("sbShootTimeHr", 2);
    ASSERT_FALSE(ui.Enabled("sbVideoTime"));
    ExpectReadableDerived(MeasureInk(Shot(ui.Find("sbVideoTime"), 4)), "derived row");
}

TEST_P(ProgramPagesLookTest, ALockedTickedBoxIsNotTakenForOneThatCanBeChanged)
{
    ap_ = std::make_unique<Tf_ParamsAP>();
    ap_->Open();
    auto* pictures = ui.Find<QCheckBox>("cbPictures");
    ASSERT_TRUE(pictures->isChecked());
    const QRgb open = IndicatorFill(pictures);
    ap_->SetEditable(false);
    const QRgb locked = IndicatorFill(pictures);
    pictures->setChecked(false);
    const QRgb lockedUnticked = IndicatorFill(pictures);
    EXPECT_GE(Contrast(open, locked), 1.5);
    EXPECT_NE(locked, lockedUnticked);
}

TEST_P(ProgramPagesLookTest, TheProfileListsEditModeBoxesAreSeenAndFingerSized)
{
    for (const char* name : {"Vega", "Orion"})
        profiles::SaveProfile("p.aph", name, false, [](profiles::ProfileFields&) {});
    ap_ = std::make_unique<Tf_ParamsAP>();
    ap_->Open();
    ui.Click("btEdit");
    auto* list = ui.Find<ui::ListBox>("lvProfiles");
    list->SetChecked(list->item(0), true);
    const QImage rows = list->viewport()->grab().toImage();
    const QRgb ground = MeasureInk(rows).ground;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row == 0 ? "ticked" : "unticked");
        // The box comes first in the row: the leftmost column that stands out from the
        // ground is its left edge, as tall as the box.
        const QRect item = list->visualItemRect(list->item(row));
        const auto standsOut = [&](int x, int y) { return Contrast(rows.pixel(x, y), ground) >= 1.5; };
        int edge = -1;
        for (int x = item.left(); x <= item.right() && edge < 0; ++x)
            for (int y = item.top(); y <= item.bottom() && edge < 0; ++y)
                if (standsOut(x, y))
                    edge = x;
        ASSERT_GE(edge, 0) << "nothing seen";
        int tall = 0;
        for (int y = item.top(); y <= item.bottom(); ++y)
            tall += standsOut(edge, y) || standsOut(edge + 1, y) ? 1 : 0;
        EXPECT_GE(tall, 24);
        EXPECT_LT(edge - item.left(), 30);
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, ProgramPagesLookTest, testing::Values(ui::Style::Day, ui::Style::Night),
                         [](const testing::TestParamInfo<ui::Style>& info) {
                             return info.param == ui::Style::Day ? "Day" : "Night";
                         });

} // namespace
