/*
 * Each test pins the clock and the time zone so that sidereal time, the time label and the star
 * places always come out the same. SetUp installs FixedTicks as the system tick source and sets TZ
 * to UTC; TearDown restores both and zeroes the global site. Tests that need a site save it
 * through the location manager before opening the form. Draw calls the frame's paint handler on a
 * RecordingCanvas, and the tests compare the recorded shapes with points that At computes from
 * design-unit radii. The light tests read the tracker writes and the popups that the CoreFixture
 * members keep.
 */
#include "screens/Tf_PolarScope.h"
#include "screens/Tfr_PolarScope.h"

#include "app/LocManager.h"
#include "astro/AstroFormat.h"
#include "astro/AstroFrames.h"
#include "astro/AstroTime.h"
#include "astro/CLocation.h"
#include "astro/SkyHelpers.h"
#include "engine/CoreFixture.h"
#include "screens/Tf_Location.h"
#include "support/pages/PageHarness.h"
#include "support/pages/RecordingCanvas.h"
#include "ui/Timer.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>

// The polar clock at a fixed time: what it draws on the test canvas for a northern and a
// southern site, its texts, its timer, and the light buttons' writes to the tracker.

namespace {

using Kind = pages::RecordingCanvas::Kind;

// 2023-11-14 22:13:20 UTC, unless a test sets another.
constexpr int64_t kFixedTicks = 1700000000LL * kTicksPerSecond;
// 2000-01-01 12:00 UTC, the epoch of the star places.
constexpr int64_t kJ2000Ticks = 946728000LL * kTicksPerSecond;
// SetUp resets this to kFixedTicks for every test. A test may move it before opening the form, as
// the southern test does with the J2000 instant.
std::atomic<int64_t> fixedTicks{kFixedTicks};
// Installed as the system tick source, so every clock read during a test returns the current value
// of fixedTicks.
int64_t FixedTicks() { return fixedTicks; }

constexpr double kDegree = kPi / 180;
// The paint box's design size. The dial centre is (160, 110.5), and half the height, 110.5, is the
// pixel radius that the tests fit each view's design extent to.
constexpr double kPaintWidth = 320;
constexpr double kPaintHeight = 221;

QPointF At(double r, double a)
{
    // The angle runs clockwise from the top, and screen y grows downward, so the cosine is
    // subtracted. For example, At(10, 0) is (160, 100.5) and At(10, pi/2) is (170, 110.5).
    return {kPaintWidth / 2 + r * std::sin(a), kPaintHeight / 2 - r * std::cos(a)};
}

// Centre and radius of a circle's bounds.
QPointF Centre(const QRectF& bounds) { return bounds.center(); }
// Uses only the width, so it holds for circles, whose bounds are square.
double Radius(const QRectF& bounds) { return bounds.width() / 2; }

void ExpectNear(const QPointF& actual, const QPointF& wanted, const char* what)
{
    // A tolerance of 1e-6 pixels: the expected points come from the same formulas, so only
    // rounding may differ.
    EXPECT_NEAR(actual.x(), wanted.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), wanted.y(), 1e-6) << what;
}

// Builds on CoreFixture, whose link_, popups_, Connect and Ops the tests below use.
class PolarScopeTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Set before the source is installed, so a time that an earlier test moved does not leak
        // into this one.
        fixedTicks = kFixedTicks;
        // The previous source is kept so TearDown can put it back.
        previousClock_ = SetSystemTicksSource(&FixedTicks);
        const char* tz = std::getenv("TZ");
        previousTz_ = tz ? tz : "";
        // An unset TZ is told apart from an empty one, so TearDown can unset it again instead of
        // setting it to an empty string.
        hadTz_ = tz != nullptr;
        // With TZ as UTC0 and tzset called, local time equals UTC, so kFixedTicks shows as 10:13PM
        // in LbTime.
        setenv("TZ", "UTC0", 1);
        tzset();
    }

    void TearDown() override
    {
        SetSystemTicksSource(previousClock_);
        if (hadTz_)
            setenv("TZ", previousTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        // Clears the global site so that the next test starts without the coordinates saved here.
        GetLocation()->latitude = 0.0;
        GetLocation()->longitude = 0.0;
        CoreFixture::TearDown();
    }

    // A saved site, in degrees (longitude positive West).
    void SaveSite(double latitude, double longitude)
    {
        // Takes degrees and stores radians. Longitude is positive West, so -11.5 is a site 11.5
        // degrees East.
        app::GetLocManager().SetLatitude(latitude * kDegree);
        app::GetLocManager().SetLongitude(longitude * kDegree);
        // Without this flag the form sends the user to the location page, as the test without a
        // saved location shows.
        app::GetLocManager().SetLocationSet(true);
    }

    // What the clock draws on a paint box of the design size.
    pages::RecordingCanvas Draw()
    {
        // The canvas has the design size, so At's centre matches the one the form paints around.
        pages::RecordingCanvas canvas(QSizeF(kPaintWidth, kPaintHeight));
        // Calls the paint handler directly, so the test does not depend on a repaint being
        // scheduled.
        GetPolarScopeForm()->Frame()->PaintBoxPaint(canvas);
        return canvas;
    }

    // Keeps only ops of kind 'w', the memory writes, so that reads made along the way do not
    // disturb the comparisons.
    std::vector<MemoryOp> Writes()
    {
        std::vector<MemoryOp> writes;
        for (const MemoryOp& op : Ops())
            if (op.kind == 'w')
                writes.push_back(op);
        return writes;
    }

    pages::PageHarness ui;

private:
    SystemTicksSource previousClock_ = nullptr;
    std::string previousTz_;
    bool hadTz_ = false;
};

TEST_F(PolarScopeTest, TheTitleBarCarriesItsNames)
{
    SaveSite(48.1, -11.5);
    ui.Open(*GetPolarScopeForm());
    EXPECT_EQ(GetPolarScopeForm()->objectName(), "f_PolarScope");
    // The slash paths name children of the tool bar tbTool.
    EXPECT_TRUE(ui.Visible("tbTool"));
    EXPECT_TRUE(ui.Visible("tbTool/lbTitle"));
    EXPECT_TRUE(ui.Visible("tbTool/btnLocation"));
}

TEST_F(PolarScopeTest, NorthernDialPlacesThePoleStarAtItsClockAngle)
{
    SaveSite(48.1, -11.5);
    ui.Open(*GetPolarScopeForm());
    // A northern latitude checks the north button and shows the pole star layout.
    EXPECT_TRUE(ui.Checked("btNorth"));
    EXPECT_TRUE(ui.Visible("LayPosPolaris"));
    EXPECT_FALSE(ui.Visible("LayPosOctans"));
    // LbLat shows the longitude: -11.5 degrees West reads as 11°30′E.
    EXPECT_EQ(ui.Text("LbLat"), "11°30′E");
    EXPECT_EQ(ui.Text("LbTime"), "10:13PM");
    // The expected label and dot angle come from the same library call, not from a fixed number.
    const double clockAngle = PolarisClockAngle();
    EXPECT_EQ(ui.Text("lbPClock"), FormatPolarClock(clockAngle));

    const pages::RecordingCanvas canvas = Draw();
    // Maps design units to pixels as 110.5 over 484. For example, the outer circle's 345 units
    // become about 78.77 pixels.
    const double s = 110.5 / 484;
    const auto circles = canvas.CallsOf(Kind::Ellipse);
    ASSERT_EQ(circles.size(), 3u);
    // Three concentric circles, listed outermost first.
    const double radii[] = {345, 328, 311};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(Radius(circles[i].bounds), radii[i] * s, 1e-9);
        ExpectNear(Centre(circles[i].bounds), At(0, 0), "circle");
    }
    EXPECT_EQ(circles[0].thickness, 1.5); // 6 s is thinner than the least pen
    // The outer circle is stroked in red.
    EXPECT_EQ(circles[0].stroke, QColor(0xFF, 0x10, 0x10));

    // Four lines from the centre to the main ticks, two for each of the other 68 ticks.
    const auto lines = canvas.CallsOf(Kind::Line);
    EXPECT_EQ(lines.size(), 4u + 68u * 2u);
    // The first main tick runs straight up to 405 design units, which is about (160, 18.04) on the
    // canvas.
    ExpectNear(lines[0].to, At(405 * s, 0), "main tick");

    // The hour labels read 0 at the top, 3 on the right, 6 at the bottom and 9 on the left.
    const auto texts = canvas.CallsOf(Kind::Text);
    ASSERT_EQ(texts.size(), 4u);
    const char* labels[] = {"0", "3", "6", "9"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(texts[k].text, labels[k]);
        // The label centres sit 420 design units out, a quarter turn apart clockwise from the top.
        ExpectNear(Centre(texts[k].bounds), At(420 * s, k * kPi / 2), labels[k]);
        EXPECT_NEAR(texts[k].fontSize, 45 * s, 1e-9);
    }
    const auto arcs = canvas.CallsOf(Kind::Arc);
    ASSERT_EQ(arcs.size(), 12u);
    for (size_t k = 0; k < arcs.size(); ++k) {
        // Integer division groups the arcs in threes: arcs 0 to 2 start at -3 degrees, arcs 3 to 5
        // at 87, and so on. Each arc sweeps 6 degrees centred on a quarter mark.
        EXPECT_NEAR(arcs[k].startAngle, 90.0 * (k / 3) - 3, 1e-9);
        EXPECT_EQ(arcs[k].sweepAngle, 6);
    }

    // The pole star's dot on the middle circle at the library's clock angle.
    const auto dots = canvas.CallsOf(Kind::FilledEllipse);
    ASSERT_EQ(dots.size(), 1u);
    // The single filled dot sits on the middle circle, 328 units out.
    ExpectNear(Centre(dots[0].bounds), At(328 * s, clockAngle), "pole star");
    EXPECT_NEAR(Radius(dots[0].bounds), 12 * s, 1e-9);
    EXPECT_EQ(dots[0].fill, QColor(0x60, 0x60, 0x60));
}

TEST_F(PolarScopeTest, SouthernViewDrawsOctansAboutThePole)
{
    // At the J2000 instant, precession moves the stars almost nothing, so the distances checked
    // below can be stated directly.
    fixedTicks = kJ2000Ticks;
    // A southern latitude selects the south view. -151.2 degrees West reads as 151°12′E.
    SaveSite(-33.9, -151.2);
    ui.Open(*GetPolarScopeForm());
    EXPECT_TRUE(ui.Checked("btSouth"));
    EXPECT_FALSE(ui.Visible("LayPosPolaris"));
    EXPECT_TRUE(ui.Visible("LayPosOctans"));
    EXPECT_EQ(ui.Text("LbLat"), "151°12′E");

    const pages::RecordingCanvas canvas = Draw();
    // The south view fits 1600 design units into the 110.5-pixel radius.
    const double s = 110.5 / 1600;
    const auto ellipses = canvas.CallsOf(Kind::Ellipse);
    // Two circles, then one outline for each of the four stars.
    ASSERT_EQ(ellipses.size(), 2u + 4u);
    EXPECT_NEAR(Radius(ellipses[0].bounds), 328 * s, 1e-9);
    EXPECT_NEAR(Radius(ellipses[1].bounds), 1500 * s, 1e-9);
    const auto dots = canvas.CallsOf(Kind::FilledEllipse);
    ASSERT_EQ(dots.size(), 4u);
    // The south view draws three lines.
    EXPECT_EQ(canvas.CallsOf(Kind::Line).size(), 3u);

    // Each star at its place of date: angle lst - ra + pi, 28000 design units a radian from the pole.
    const double stars[4][2] = {{6.143820766407838, -1.5268513602980849},
                                {5.958241361484325, -1.5501742920552213},
                                {5.536155298505147, -1.5525823616092924},
                                {4.951433638060963, -1.529021386334731}};
    // Dot radii in design units, in the same order as the star table.
    const double dotRadii[] = {19, 10, 14, 19};
    const double lst = LocalSiderealTime();
    for (int k = 0; k < 4; ++k) {
        const U_ASTRO_COORD ofDate = PrecessStar(stars[k][0], stars[k][1], 0, 0);
        // pi/2 + b is the distance from the south pole. For the first star, 1.5708 - 1.5269 =
        // 0.0439 rad × 28000 is about 1230 design units, the value checked below.
        const QPointF where = At((kPi / 2 + ofDate.b) * 28000 * s, lst - ofDate.a + kPi);
        ExpectNear(Centre(dots[k].bounds), where, "star");
        EXPECT_NEAR(Radius(dots[k].bounds), dotRadii[k] * s, 1e-9);
        // Each dot also gets a stroked ellipse with identical bounds.
        EXPECT_EQ(ellipses[2 + k].bounds, dots[k].bounds); // outlined with the pen
    }
    // At J2000 sigma Octantis (the third) lies 1.0436 degrees from the pole, the first 2.52.
    const auto designDistance = [&](const QRectF& dot) {
        // Divides the pixel distance from the centre by s to get back to design units.
        return std::hypot(Centre(dot).x() - kPaintWidth / 2, Centre(dot).y() - kPaintHeight / 2) / s;
    };
    // 1.0436 degrees is 0.01821 rad, which at 28000 units a radian is about 510 design units,
    // within 2.
    EXPECT_NEAR(designDistance(dots[2].bounds), 1.0436 * kDegree * 28000, 2);
    EXPECT_NEAR(designDistance(dots[0].bounds), 1230, 5);

    // The other view follows a tap at once.
    ui.Click("btNorth");
    EXPECT_TRUE(ui.Visible("LayPosPolaris"));
    EXPECT_FALSE(ui.Visible("LayPosOctans"));
    // After the tap, the north dial draws its four hour labels again.
    EXPECT_EQ(Draw().CallsOf(Kind::Text).size(), 4u);
}

TEST_F(PolarScopeTest, TheClockStopsWhileCoveredAndStartsAgainOnReturn)
{
    SaveSite(48.1, -11.5);
    ui.Open(*GetPolarScopeForm());
    // A reference to the frame's own timer, read again after each page change.
    const ui::Timer& timer = GetPolarScopeForm()->Frame()->Timer();
    EXPECT_TRUE(timer.Enabled());
    // The clock ticks once a second.
    EXPECT_EQ(timer.Interval(), 1000u);

    ui.Click("btnLocation");
    EXPECT_EQ(ui.Shown(), GetLocationForm());
    // The location page covers the form, and the timer stops.
    EXPECT_FALSE(timer.Enabled());
    ui.Click("btBack");
    EXPECT_EQ(ui.Shown(), GetPolarScopeForm());
    // Returning to the form restarts the timer.
    EXPECT_TRUE(timer.Enabled());
    ui.Click("btBack");
    // Leaving the form stops the timer again.
    EXPECT_FALSE(timer.Enabled());
}

TEST_F(PolarScopeTest, WithoutASavedLocationTheUserIsSentToTheLocationPage)
{
    // No site is saved here, so the form raises the location message instead of starting its
    // clock.
    ui.Open(*GetPolarScopeForm());
    EXPECT_EQ(ui.Dialogs().LastMessage(), "Please check location settings.");
    // The timer stays off while the message waits for an answer.
    EXPECT_FALSE(GetPolarScopeForm()->Frame()->Timer().Enabled());
    ui.Dialogs().Answer(ui::ModalResult::Ok);
    // Answering OK opens the location page.
    EXPECT_EQ(ui.Shown(), GetLocationForm());
}

TEST_F(PolarScopeTest, LightButtonsWriteTheTrackersLightTriggers)
{
    SaveSite(48.1, -11.5);
    // Connecting before the form opens enables the light controls.
    ASSERT_NO_FATAL_FAILURE(Connect());
    ui.Open(*GetPolarScopeForm());
    EXPECT_TRUE(ui.Enabled("LayLightInner"));
    // Clears the requests made while opening, so only the click's writes remain.
    link_.Tracker().ClearRequests();

    ui.Click("btLightOn");
    // Exactly one write, the value 1 to the light-on trigger.
    EXPECT_EQ(Writes(), (std::vector<MemoryOp>{{'w', fake::addr::kLightOn, 1}}));
    // The fake device records the trigger as the light being on.
    EXPECT_TRUE(link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Memory().Events().lightOn; }));
    link_.Tracker().ClearRequests();
    ui.Click("btLightOff");
    // Light off writes 1 to its own trigger address, and the fake device turns its light flag off.
    EXPECT_EQ(Writes(), (std::vector<MemoryOp>{{'w', fake::addr::kLightOff, 1}}));
    EXPECT_FALSE(link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Memory().Events().lightOn; }));
}

TEST_F(PolarScopeTest, LightWithoutAConnectionAsksToConnectFirst)
{
    SaveSite(48.1, -11.5);
    ui.Open(*GetPolarScopeForm());

    ui.Click("btLightOff");
    // Without a connection, the click raises a connect popup instead of writing.
    ASSERT_EQ(popups_.size(), 1u);
    // Cancelling the connect drops the click: no request reaches the link.
    popups_[0].continuation(popups_[0].user, app::kConnectCancelled);
    EXPECT_TRUE(link_.Requests().empty());

    ui.Click("btLightOn");
    ASSERT_EQ(popups_.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Once connected, answering the popup with done carries out the pending light-on write.
    popups_[1].continuation(popups_[1].user, app::kConnectDone);
    EXPECT_EQ(Writes(), (std::vector<MemoryOp>{{'w', fake::addr::kLightOn, 1}}));
}

TEST_F(PolarScopeTest, ALightRequestWithoutAnswerDisconnects)
{
    SaveSite(48.1, -11.5);
    // A short timeout makes the unanswered request fail quickly.
    link_.SetTimeoutMs(test_times::kLostReplyTimeoutMs);
    ASSERT_NO_FATAL_FAILURE(Connect());
    ui.Open(*GetPolarScopeForm());
    // A silent fault makes the tracker stop answering.
    link_.Tracker().AddFault(fake::Fault::Silent());
    ui.Click("btLightOn");
    // The failed request drops the connection and shows a toast.
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
    EXPECT_TRUE(ui.WaitForToast("Communication error"));
}

} // namespace
