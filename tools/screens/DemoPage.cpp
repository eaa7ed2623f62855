/*
 * Builds a demo page: a toolbar with a title and a back button sits above a scroll area that holds
 * a column of sample controls. Most controls are wrapped by Row into fixed-height rows with a
 * caption on the left and the control on the right; the others are added to the column directly.
 * Qt parents own every widget. The combo box and its binder are the only state the page keeps. The
 * dial sample is painted by DrawDial through the paint box's OnPaint callback.
 */
#include "DemoPage.h"

#include "app/Tfr_Clicker.h"
#include "app/Tfr_ErrNumBox.h"
#include "app/UIUtil.h"
#include "astro/AstroFormat.h"
#include "foundation/Translate.h"
#include "ui/AniIndicator.h"
#include "ui/ButtonGroup.h"
#include "ui/ClickLabel.h"
#include "ui/ListBox.h"
#include "ui/NumberBox.h"
#include "ui/PaintBox.h"
#include "ui/PasswordEdit.h"
#include "ui/Switch.h"
#include "ui/Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Shared by the rows, the toolbar and the speed box so that their heights match.
constexpr int kRowHeight = 48;

// A row of a settings list: a caption at the left and a control at the right.
QFrame* Row(QWidget* parent, const char* name, const char* caption, QWidget* control)
{
    auto* row = new QFrame(parent);
    row->setObjectName(name);
    row->setProperty("row", true);
    row->setFixedHeight(kRowHeight);
    auto* label = new QLabel(row);
    ui::SetText(label, caption);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(label, 1);
    // The row takes ownership of the control here; because the label has stretch 1, the control is
    // pushed to the right edge.
    control->setParent(row);
    layout->addWidget(control);
    return row;
}

std::string RateText(Nullable<TrackingRate> rate)
{
    // An empty Nullable is shown as the translated "Custom" entry.
    return rate.HasValue() ? FormatTrackingRate(rate.Value()) : Translate("Custom");
}

// A few rings and ticks, drawn as the polar clock draws.
void DrawDial(ui::Canvas& canvas)
{
    const QSizeF size = canvas.Size();
    const QPointF c(size.width() / 2, size.height() / 2);
    // s maps dial units to pixels, with 484 units across half of the shorter side; in a 400x200
    // box s = 100/484 ≈ 0.207, so the 345-unit ring is about 71 px in radius.
    const double s = std::min(size.width(), size.height()) / 2 / 484.0;
    // The stroke width is never thinner than 1.5 px on small boxes.
    canvas.SetStroke(QColor(0xFF, 0x10, 0x10), std::max(1.5, 6 * s));
    for (double r : {345.0, 328.0, 311.0})
        canvas.DrawEllipse(QRectF(c.x() - r * s, c.y() - r * s, 2 * r * s, 2 * r * s));
    // Steps of 6 out of 72 give 12 ticks, 30 degrees apart. The angle starts at the top and turns
    // clockwise, because y subtracts the cosine.
    for (int i = 0; i < 72; i += 6) {
        const double a = i * 2 * std::numbers::pi / 72;
        const auto at = [&](double r) { return QPointF(c.x() + r * s * std::sin(a), c.y() - r * s * std::cos(a)); };
        canvas.DrawLine(at(255), at(311));
    }
    canvas.SetFill(QColor(0x60, 0x60, 0x60));
    // The rectangle's top is 340 units above the centre and it is 24 units tall, so the dot's
    // centre is 328 units up, on the middle ring.
    canvas.FillEllipse(QRectF(c.x() - 12 * s, c.y() - 340 * s, 24 * s, 24 * s));
}

} // namespace

// The combo box is created without a parent; Row later reparents it into its row.
DemoPage::DemoPage() : cbObject_(new QComboBox)
{
    setObjectName("Tf_Demo");
    SetCaption("Widgets");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* bar = new QFrame(this);
    bar->setObjectName("tbTool");
    bar->setProperty("toolbar", true);
    bar->setFixedHeight(kRowHeight);
    auto* barLayout = new QHBoxLayout(bar);
    auto* title = new QLabel(bar);
    title->setObjectName("lbTitle");
    ui::SetText(title, "Widgets");
    title->setAlignment(Qt::AlignCenter);
    auto* back = new QToolButton(bar);
    back->setObjectName("btBack");
    ui::SetText(back, "Back");
    barLayout->addWidget(title, 1);
    barLayout->addWidget(back);
    app::AlignBackButton(back);
    page->addWidget(bar);

    auto* vsb = new QScrollArea(this);
    vsb->setObjectName("vsb");
    vsb->setWidgetResizable(true);
    vsb->setFrameShape(QFrame::NoFrame);
    // The content widget is created without a parent; setWidget at the end hands it to the scroll
    // area, and widgetResizable lets it follow the viewport's width.
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);

    auto* location = new app::Tfr_Clicker(content);
    location->setObjectName("frLocation");
    ui::SetText(location->lbTb, "Location");
    ui::SetText(location->lbDetail, "Set");
    rows->addWidget(location);

    auto* useCom = new ui::Switch;
    useCom->setObjectName("swUseCom");
    useCom->SetChecked(true);
    rows->addWidget(Row(content, "tbUseCom", "Use Serial Port", useCom));

    auto* exposure = new ui::NumberBox;
    exposure->setObjectName("sbExposure");
    exposure->SetValueType(ui::NumberBox::ValueType::Integer);
    exposure->SetMin(1);
    exposure->SetMax(999999);
    exposure->SetValue(120);
    exposure->setFixedWidth(120);
    rows->addWidget(Row(content, "tbExposure", "Exposure (s)", exposure));

    auto* speed = new app::Tfr_ErrNumBox;
    speed->setObjectName("sbSpeedDph");
    speed->numbox->SetMax(720);
    speed->numbox->SetValue(60);
    speed->setFixedSize(130, kRowHeight);
    rows->addWidget(Row(content, "tbSpeed", "Speed (Deg/Hr)", speed));

    cbObject_->setObjectName("cbObject");
    // The binder stores a Nullable<TrackingRate> for each entry and labels each one through
    // RateText.
    rates_ = std::make_unique<app::ComboBinder<Nullable<TrackingRate>>>(cbObject_, RateText);
    for (const TrackingRate& rate : {TrackingRate{0, 1}, TrackingRate{0, 0.5}, TrackingRate{1, 1}, TrackingRate{2, 1}})
        rates_->Add(rate);
    // After the four presets comes the empty value, so the box has five entries and the last is
    // "Custom".
    rates_->Add(Nullable<TrackingRate>());
    // Index 1 is the preset TrackingRate{0, 0.5}.
    cbObject_->setCurrentIndex(1);
    rows->addWidget(Row(content, "tbObject", "Tracking Rate", cbObject_));

    auto* hemispheres = new QFrame(content);
    hemispheres->setObjectName("LayHemiInner");
    hemispheres->setFixedHeight(42);
    auto* hemiLayout = new QHBoxLayout(hemispheres);
    hemiLayout->setSpacing(0);
    for (const char* name : {"btNorth", "btSouth"}) {
        auto* button = new QToolButton(hemispheres);
        button->setObjectName(name);
        button->setProperty("segmented", true);
        // The name is compared as a std::string, because comparing two const char* would compare
        // pointers.
        ui::SetText(button, name == std::string("btNorth") ? "Northern Hemisphere" : "Southern Hemisphere");
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        hemiLayout->addWidget(button);
        ui::JoinButtonGroup(button, "hemisphere");
        // Checked after the button joins the group, so only the northern button starts checked.
        button->setChecked(name == std::string("btNorth"));
    }
    rows->addWidget(hemispheres);

    auto* password = new ui::PasswordEdit;
    password->setObjectName("edApPass");
    password->setText("tracker-secret");
    password->setFixedWidth(210);
    rows->addWidget(Row(content, "tbApPass", "Password", password));

    auto* wifiOff = new QCheckBox;
    wifiOff->setObjectName("cbWifiOff");
    ui::SetText(wifiOff, "Turn off WiFi");
    rows->addWidget(Row(content, "layMiddle", "On disconnect", wifiOff));

    auto* spinner = new ui::AniIndicator;
    spinner->setObjectName("AniIndicator");
    rows->addWidget(Row(content, "tbSearch", "Searching...", spinner));

    auto* list = new ui::ListBox(content);
    list->setObjectName("ListBox1");
    list->SetItemHeight(36);
    list->AddGroupHeader(ui::Tr("Count"), "ListBoxGroupHeader1");
    list->AddItem(ui::Tr("All"), "1284", "LsiCmdCount");
    list->AddItem(ui::Tr("Failed"), "3", "LsiCmdFailed");
    list->AddGroupHeader(ui::Tr("Response Time (ms)"), "ListBoxGroupHeader2");
    list->AddItem(ui::Tr("Average"), "41", "LsiAvgResp");
    // 148 px: four item heights of 36 px plus 4.
    list->setFixedHeight(4 * 36 + 4);
    rows->addWidget(list);

    auto* help = new ui::ClickLabel(content);
    help->setObjectName("lbHelp");
    help->setProperty("link", true);
    ui::SetText(help, "Help");
    help->setAlignment(Qt::AlignCenter);
    help->setFixedHeight(36);
    rows->addWidget(help);

    auto* dial = new ui::PaintBox(content);
    dial->setObjectName("PaintBox");
    dial->setFixedHeight(200);
    // Called on every repaint with the box's canvas.
    dial->OnPaint = DrawDial;
    rows->addWidget(dial);
    // The stretch keeps the rows packed at the top when the content is shorter than the viewport.
    rows->addStretch();

    vsb->setWidget(content);
    // Stretch 1 gives the scroll area all the remaining height, while the toolbar keeps its fixed
    // height.
    page->addWidget(vsb, 1);
}
