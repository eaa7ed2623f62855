// How the list's rows look in the day and the night style: every row's text starts where the
// headers' does, and a row whose detail lies under its text keeps its separator below the
// detail, so that each detail belongs to its own row.

#include "ui/ListBox.h"
#include "ui/StyleSheets.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace {

int Distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Text stands out from its fill; a separator may be faint (at night a shade above black).
bool Differs(const QColor& a, const QColor& b) { return Distance(a, b) > 60; }
bool Faintly(const QColor& a, const QColor& b) { return Distance(a, b) > 12; }

// The first column, from the left, where the band holds something other than its fill.
std::optional<int> FirstInk(const QImage& image, const QRect& band)
{
    const QColor fill = image.pixelColor(band.left() + 2, band.center().y());
    for (int x = band.left() + 2; x < band.right(); ++x)
        for (int y = band.top() + 2; y < band.bottom() - 1; ++y)
            if (Differs(image.pixelColor(x, y), fill))
                return x;
    return std::nullopt;
}

// The lines of a band that are drawn across (nearly) its whole width in a colour of their own.
std::vector<int> LinesAcross(const QImage& image, const QRect& band, const QColor& fill)
{
    std::vector<int> lines;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        int marked = 0;
        for (int x = band.left(); x <= band.right(); ++x)
            marked += Faintly(image.pixelColor(x, y), fill);
        if (marked > band.width() * 9 / 10)
            lines.push_back(y - band.top());
    }
    return lines;
}

class ListBoxLooks : public testing::TestWithParam<ui::Style> {
protected:
    void TearDown() override { ui::ApplyStyle(ui::Style::Day); }
};

TEST_P(ListBoxLooks, RowsStartWhereTheHeadersDo)
{
    ui::ApplyStyle(GetParam());
    ui::ListBox list;
    list.AddGroupHeader("Count");
    list.AddItem("All", "12");
    list.AddItem("Failed", "3");
    list.resize(320, 200);
    list.show();
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    const auto header = FirstInk(image, list.visualItemRect(list.item(0)));
    ASSERT_TRUE(header.has_value());
    for (int row : {1, 2}) {
        const auto text = FirstInk(image, list.visualItemRect(list.item(row)));
        ASSERT_TRUE(text.has_value()) << row;
        EXPECT_NEAR(*text, *header, 1) << "row " << row;
    }
}

TEST_P(ListBoxLooks, ADetailBelowItsTextLiesAboveTheRowsSeparator)
{
    ui::ApplyStyle(GetParam());
    ui::ListBox list;
    list.SetDetailPlace(ui::ListBox::DetailPlace::Bottom);
    list.SetItemHeight(52);
    list.AddItem("Orion-7", "192.168.4.1");
    list.AddItem("Kelvane-1234", "192.168.4.40");
    list.setFocusPolicy(Qt::NoFocus); // as the connect popup's list: no current-row frame
    list.setCurrentRow(-1);
    list.resize(320, 200);
    list.show();
    QApplication::processEvents();
    const QImage image = list.viewport()->grab().toImage();
    const QRect row = list.visualItemRect(list.item(0));
    const QColor fill = image.pixelColor(row.right() - 2, row.top() + 2);
    // Nothing is drawn across the row between its text and its detail: at most a separator on
    // its last line.
    for (int line : LinesAcross(image, row, fill))
        EXPECT_EQ(line, row.height() - 1);
}

INSTANTIATE_TEST_SUITE_P(Styles, ListBoxLooks, testing::Values(ui::Style::Day, ui::Style::Night),
                         [](const auto& info) { return info.param == ui::Style::Day ? "Day" : "Night"; });

} // namespace
