/*
 * Draws a polar-alignment clock for the site's hemisphere and keeps the rows beside it up to date.
 * Two exclusive buttons choose the northern or southern view. A one-second timer, running between
 * Start and Stop, repaints the paint box and refreshes the longitude, local time and Polaris clock
 * rows. The northern view draws a ring reticle with Polaris's dot at PolarisClockAngle. The
 * southern view draws the Octans figure, precessed and turned by local sidereal time. Start first
 * requires a set location; style-change messages recolour the labels and repaint.
 */
#include "screens/Tfr_PolarScope.h"

#include "app/FormsMan.h"
#include "app/LocManager.h"
#include "app/MessageBus.h"
#include "app/MessageDlgX.h"
#include "app/TStyleChangedMessage.h"
#include "astro/AstroFormat.h"
#include "astro/AstroFrames.h"
#include "astro/AstroTime.h"
#include "astro/SkyHelpers.h"
#include "screens/ScreenControls.h"
#include "screens/Tf_Location.h"
#include "ui/Canvas.h"
#include "ui/PaintBox.h"
#include "ui/EventBoundary.h"
#include "ui/StyleSheets.h"
#include "ui/Texts.h"
#include "ui/Timer.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

namespace {

// Design divisors of the two views: the drawing's design units per half of the shorter side.
constexpr double kNorthDivisor = 484.0;
constexpr double kSouthDivisor = 1600.0;
// Design units per radian of distance from the south pole.
constexpr double kSouthRadiusPerRadian = 28000.0;

struct OctansStar {
    double ra2000;  // rad
    double dec2000; // rad
    double dotRadius;
};

// The figure drawn about the south pole, joined in this order; the third is sigma Octantis.
constexpr std::array<OctansStar, 4> kOctans = {{
    {6.143820766407838, -1.5268513602980849, 19},
    {5.958241361484325, -1.5501742920552213, 10},
    {5.536155298505147, -1.5525823616092924, 14},
    {4.951433638060963, -1.529021386334731, 19},
}};

struct Shades {
    QColor ink;     // pen, fill and labels
    QColor poleDot; // the pole star's dot
    QColor starDot; // the Octans dots, outlined in ink
};

// The day style draws as the clock's own colours; the night style keeps everything in its dim
// red on black, with no bright dot.
Shades CurrentShades()
{
    if (ui::CurrentStyle() == ui::Style::Night)
        return {QColor(0xB0, 0x14, 0x14), QColor(0xE0, 0x30, 0x30), QColor(0, 0, 0)};
    return {QColor(0xFF, 0x10, 0x10), QColor(0x60, 0x60, 0x60), QColor(0xF4, 0xF4, 0xF4)};
}

// The point at radius r and angle a: angle 0 straight up, growing clockwise.
QPointF At(double cx, double cy, double r, double a) { return {cx + r * std::sin(a), cy - r * std::cos(a)}; }

QRectF Circle(const QPointF& centre, double r) { return {centre.x() - r, centre.y() - r, 2 * r, 2 * r}; }

// Hours and minutes of the local time that the astronomy clock reads now.
double LocalClockHours()
{
    // Seconds are dropped, so 14:45:50 gives 14.75.
    const std::time_t seconds = static_cast<std::time_t>(GetUnixSeconds());
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_hour + local.tm_min / 60.0;
}

// Adds a caption row to the column and returns its value label, or nullptr when valueName is null.
QLabel* AddRow(QVBoxLayout* column, QWidget* parent, const char* rowName, const char* captionName,
               const char* caption, const char* valueName)
{
    auto* row = new QWidget(parent);
    row->setObjectName(rowName);
    row->setMinimumHeight(32);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    auto* captionLabel = new QLabel(row);
    captionLabel->setObjectName(captionName);
    QFont captionFont = captionLabel->font();
    captionFont.setPixelSize(18);
    captionLabel->setFont(captionFont);
    ui::SetText(captionLabel, caption);
    layout->addWidget(captionLabel);
    QLabel* value = nullptr;
    // A row made without a value name shows only its caption.
    if (valueName) {
        value = new QLabel(row);
        value->setObjectName(valueName);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(140);
        QFont valueFont = value->font();
        valueFont.setPixelSize(22);
        valueFont.setBold(true);
        value->setFont(valueFont);
        layout->addWidget(value);
    }
    column->addWidget(row);
    return value;
}

} // namespace

// The timer ticks once a second while Start has enabled it.
Tfr_PolarScope::Tfr_PolarScope(QWidget* parent) : QWidget(parent), TimerPScope_(std::make_unique<ui::Timer>())
{
    setObjectName("fr_PolarScope");
    TimerPScope_->setObjectName("TimerPScope");
    TimerPScope_->SetInterval(1000);
    TimerPScope_->OnTimer = [this] { ui::RunHandler([this] { TimerPScopeTimer(); }); };

    auto* Layout1 = new QWidget(this);
    Layout1->setObjectName("Layout1");
    auto* hemi = new QHBoxLayout(Layout1);
    hemi->setContentsMargins(5, 5, 5, 0);
    hemi->setSpacing(0);
    auto makeHemisphere = [&](const char* name, const char* text) {
        QToolButton* button = MakeWideButton(Layout1, name, 40, 11);
        button->setCheckable(true);
        ui::SetText(button, text);
        hemi->addWidget(button);
        return button;
    };
    btNorth_ = makeHemisphere("btNorth", "Northern Hemisphere");
    btSouth_ = makeHemisphere("btSouth", "Southern Hemisphere");
    auto* hemisphere = new QButtonGroup(this);
    hemisphere->setExclusive(true);
    hemisphere->addButton(btNorth_);
    hemisphere->addButton(btSouth_);
    // North is the default until Start picks the site's hemisphere.
    btNorth_->setChecked(true);

    auto* LayCenter = new QWidget(this);
    LayCenter->setObjectName("LayCenter");
    auto* centre = new QVBoxLayout(LayCenter);
    centre->setContentsMargins(0, 4, 0, 0);
    centre->setSpacing(0);
    LbLat_ = AddRow(centre, LayCenter, "LayLong", "LabelLat", "Local longitude", "LbLat");
    LbLat_->setText("W0°0′");
    LbTime_ = AddRow(centre, LayCenter, "LayTime", "LabelTime", "Local time", "LbTime");
    LbTime_->setText("12:00 am");
    lbPClock_ = AddRow(centre, LayCenter, "LayPosPolaris", "LbPPos", "Polaris Position", "lbPClock");
    lbPClock_->setText("00:00");
    AddRow(centre, LayCenter, "LayPosOctans", "LbOctPos", "Octans Position", nullptr);
    // AddRow returns only the value labels, so the two position rows are found by objectName to
    // toggle between views.
    LayPosPolaris_ = LayCenter->findChild<QWidget*>("LayPosPolaris");
    LayPosOctans_ = LayCenter->findChild<QWidget*>("LayPosOctans");
    // Starts hidden to match the northern default.
    LayPosOctans_->setVisible(false);
    PaintBox_ = new ui::PaintBox(LayCenter);
    PaintBox_->setObjectName("PaintBox");
    PaintBox_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    PaintBox_->OnPaint = [this](ui::Canvas& canvas) { PaintBoxPaint(canvas); };
    centre->addWidget(PaintBox_);

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(Layout1);
    frame->addWidget(LayCenter);

    for (QToolButton* button : {btNorth_, btSouth_})
        ui::Connect(button, &QToolButton::clicked, this, [this] { btNorthSouthClick(); });
    ShadeLabels();
    // The subscription captures this, which is why the destructor unsubscribes.
    styleSubscription_ = app::MessageBus::Default().Subscribe<app::TStyleChangedMessage>(
        [this](const app::TStyleChangedMessage&) {
            ShadeLabels();
            PaintBox_->update();
        });
}

Tfr_PolarScope::~Tfr_PolarScope() { app::MessageBus::Default().Unsubscribe(styleSubscription_); }

void Tfr_PolarScope::Start()
{
    app::CLocManager& location = app::GetLocManager();
    // Without a set location, the timer is not started and closing the prompt opens the location
    // page.
    if (!location.IsLocationSet()) {
        app::MessageDlgX_Proceed("Polar Clock Utility", "Please check location settings.", "OK", "",
                                 [this](ui::ModalResult) { OnLocationPromptClosed(); });
        return;
    }
    TimerPScope_->SetEnabled(true);
    // The view follows the site before the first refresh, so that its rows match it at once.
    (location.IsNorthern() ? btNorth_ : btSouth_)->setChecked(true);
    // Refreshed at once, so the rows and drawing do not wait for the first one-second tick.
    TimerPScopeTimer();
}

void Tfr_PolarScope::Stop() { TimerPScope_->SetEnabled(false); }

void Tfr_PolarScope::OnLocationPromptClosed() { app::GetFormsMan().OpenForm(GetLocationForm()); }

void Tfr_PolarScope::TimerPScopeTimer()
{
    PaintBox_->update();
    const bool north = btNorth_->isChecked();
    // Only the row for the chosen hemisphere's pole star is shown.
    LayPosOctans_->setVisible(!north);
    LayPosPolaris_->setVisible(north);
    lbPClock_->setText(QString::fromStdString(FormatPolarClock(PolarisClockAngle())));
    LbLat_->setText(QString::fromStdString(FormatLongitude(app::GetLocManager().GetLongitude())));
    LbTime_->setText(QString::fromStdString(FormatClockTime(false, LocalClockHours())));
}

void Tfr_PolarScope::btNorthSouthClick() { TimerPScopeTimer(); }

void Tfr_PolarScope::PaintBoxPaint(ui::Canvas& canvas)
{
    const bool north = btNorth_->isChecked();
    const double width = canvas.Size().width();
    const double height = canvas.Size().height();
    // s turns design units into pixels. For a 400 × 300 box in the north view, min(200, 150) / 484
    // ≈ 0.31, so the 345 ring is about 107 px and the labels at 420 about 130 px, inside the 150
    // px half height. In the south view, 150 / 1600 ≈ 0.094 puts the 1500 ring near 141 px.
    const double s = std::min(width / 2, height / 2) / (north ? kNorthDivisor : kSouthDivisor);
    const Shades shades = CurrentShades();
    // The pen never goes below 1.5 px; at s ≈ 0.31, 6s ≈ 1.86 is used instead.
    canvas.SetStroke(shades.ink, std::max(1.5, 6 * s));
    canvas.SetFill(shades.ink);
    canvas.SetFontSize(45 * s);
    if (north)
        DrawNorth(canvas, width / 2, height / 2, s);
    else
        DrawSouth(canvas, width / 2, height / 2, s);
}

void Tfr_PolarScope::DrawNorth(ui::Canvas& canvas, double cx, double cy, double s)
{
    const QPointF centre(cx, cy);
    for (double r : {345.0, 328.0, 311.0})
        canvas.DrawEllipse(Circle(centre, r * s));
    // There are 72 ticks, each 5 degrees apart. i = 0, 18, 36 and 54 are the four main spokes,
    // labelled i / 6 (0, 3, 6, 9). The other multiples of 6 get long ticks and the rest short
    // ones.
    for (int i = 0; i < 72; ++i) {
        const double a = i * kTwoPi / 72;
        auto tick = [&](double from, double to) { canvas.DrawLine(At(cx, cy, from * s, a), At(cx, cy, to * s, a)); };
        if (i % 18 == 0) {
            canvas.DrawLine(centre, At(cx, cy, 405 * s, a));
            const QString label = QString::number(i / 6);
            const QSizeF size = canvas.TextSize(label);
            const QPointF at = At(cx, cy, 420 * s, a);
            // The text rectangle is centred on the point at radius 420 beyond the spoke's end.
            canvas.FillText(QRectF(at.x() - size.width() / 2, at.y() - size.height() / 2, size.width(), size.height()),
                            label, Qt::AlignLeft | Qt::AlignVCenter);
            // One group of arcs at each main tick.
            const double degrees = a * 180 / kPi;
            for (double r : {337.0, 320.0, 303.0})
                canvas.DrawArc(centre, QSizeF(r * s, r * s), degrees - 3, 6);
        } else if (i % 6 == 0) {
            tick(255, 311);
            tick(401, 345);
        } else {
            tick(294, 311);
            tick(362, 345);
        }
    }
    // The pole dot sits on the middle ring at the same angle the Polaris row shows.
    canvas.SetFill(CurrentShades().poleDot);
    canvas.FillEllipse(Circle(At(cx, cy, 328 * s, PolarisClockAngle()), 12 * s));
}

void Tfr_PolarScope::DrawSouth(ui::Canvas& canvas, double cx, double cy, double s)
{
    const QPointF centre(cx, cy);
    for (double r : {328.0, 1500.0})
        canvas.DrawEllipse(Circle(centre, r * s));
    // The local sidereal time sets the figure's turn, so it moves through the night with each
    // repaint.
    const double lst = LocalSiderealTime();
    std::array<QPointF, kOctans.size()> points;
    for (size_t k = 0; k < kOctans.size(); ++k) {
        const U_ASTRO_COORD ofDate = PrecessStar(kOctans[k].ra2000, kOctans[k].dec2000, 0, 0);
        // Distance from the south pole in radians is π/2 + declination. For example, a declination
        // of −π/2 + 0.05 gives 0.05 × 28000 = 1400 units, just inside the 1500 ring. The angle is
        // the star's hour angle turned by π.
        points[k] = At(cx, cy, (kPi / 2 + ofDate.b) * kSouthRadiusPerRadian * s, lst - ofDate.a + kPi);
    }
    // The stars are joined in table order as an open path; the last is not joined back to the
    // first.
    for (size_t k = 0; k + 1 < points.size(); ++k)
        canvas.DrawLine(points[k], points[k + 1]);
    canvas.SetFill(CurrentShades().starDot);
    // Each dot is filled with starDot and then outlined with the ink pen set in PaintBoxPaint.
    for (size_t k = 0; k < points.size(); ++k) {
        const QRectF dot = Circle(points[k], kOctans[k].dotRadius * s);
        canvas.FillEllipse(dot);
        canvas.DrawEllipse(dot);
    }
}

void Tfr_PolarScope::ShadeLabels()
{
    // Every QLabel under the panel, captions and values alike, gets the current ink colour.
    const QString sheet = QString("color: %1;").arg(CurrentShades().ink.name());
    for (QLabel* label : findChildren<QLabel*>())
        label->setStyleSheet(sheet);
}
