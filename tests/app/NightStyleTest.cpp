/*
 * Checks the night style sheet by rendering one page that holds each kind of control in several
 * states and measuring its pixels. Measure grabs a widget's image and records the brightest red
 * and the brightest green or blue channel. The whole page must stay under a limit on both, and
 * each control alone must reach a minimum red so it can be seen. The day style is put back at the
 * end because the style applies to the whole application.
 */
#include "ui/StyleSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Maximum channel values over every pixel of a grab.
struct Brightness {
    int red = 0;
    int greenOrBlue = 0;
};

// Maxima rather than averages, so a single bright pixel anywhere is enough to fail the limits.
Brightness Measure(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    Brightness b;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            b.red = std::max(b.red, c.red());
            b.greenOrBlue = std::max({b.greenOrBlue, c.green(), c.blue()});
        }
    }
    return b;
}

} // namespace

// Every kind of control the pages use, in every state they show: each is seen (its red rises
// above the black) and none is bright (no green or blue, no glaring red).
TEST(NightStyle, EveryControlKindIsDimRedOnBlack)
{
    ui::ApplyStyle(ui::Style::Night);
    QWidget page;
    // The layout is built on the page, and addWidget reparents each control to the page, so the
    // page's destruction frees them all.
    auto* layout = new QVBoxLayout(&page);
    std::vector<std::pair<const char*, QWidget*>> controls;
    // The name goes with each control so a failure says which one was too dark.
    const auto add = [&](const char* name, QWidget* w) {
        layout->addWidget(w);
        controls.emplace_back(name, w);
    };
    add("label", new QLabel("Label"));
    add("button", new QPushButton("Button"));
    // Disabled, checked, selected and partly filled states are added because the style can colour
    // each state differently.
    auto* disabled = new QPushButton("Disabled");
    disabled->setEnabled(false);
    add("disabled button", disabled);
    auto* checked = new QToolButton;
    checked->setText("Checked");
    checked->setCheckable(true);
    checked->setChecked(true);
    add("checked tool button", checked);
    auto* box = new QCheckBox("Check");
    box->setChecked(true);
    add("check box", box);
    add("radio button", new QRadioButton("Radio"));
    add("line edit", new QLineEdit("Text"));
    auto* spin = new QSpinBox;
    spin->setValue(5);
    add("spin box", spin);
    auto* combo = new QComboBox;
    combo->addItem("Item");
    add("combo box", combo);
    auto* list = new QListWidget;
    list->addItems({"First", "Second", "Third"});
    list->setCurrentRow(1);
    // Fixed heights keep the tall controls small so the whole column fits the 1100-pixel page.
    list->setFixedHeight(90);
    add("list", list);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    add("slider", slider);
    auto* progress = new QProgressBar;
    progress->setValue(60);
    add("progress bar", progress);
    auto* tabs = new QTabBar;
    tabs->addTab("One");
    tabs->addTab("Two");
    add("tab bar", tabs);
    auto* group = new QGroupBox("Group");
    group->setFixedHeight(40);
    add("group box", group);
    auto* browser = new QTextBrowser;
    browser->setHtml("<h3>Help</h3><p>Text</p>");
    browser->setFixedHeight(80);
    add("text browser", browser);
    auto* scroll = new QScrollArea;
    // The label is taller than its 60-pixel scroll area, so the area has content to scroll.
    auto* tall = new QLabel("Tall content");
    tall->setAlignment(Qt::AlignBottom);
    tall->resize(200, 400);
    scroll->setWidget(tall);
    scroll->setFixedHeight(60);
    add("scroll area", scroll);
    page.resize(300, 1100);
    // Showing the page and running pending events lets layout and style take effect before
    // anything is grabbed.
    page.show();
    QApplication::processEvents();

    const Brightness whole = Measure(page);
    EXPECT_LE(whole.greenOrBlue, 0x40);
    EXPECT_LE(whole.red, 0xE0);
    for (const auto& [name, widget] : controls)
        EXPECT_GE(Measure(*widget).red, 0x40) << name << " cannot be seen";
    ui::ApplyStyle(ui::Style::Day);
}
