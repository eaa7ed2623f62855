/*
 * Tests the location page against the settings file and a fake location sensor. Typed degrees,
 * minutes, seconds and hemisphere are saved as radians when the page closes, and a stored site is
 * shown back rounded to the second. Sensor readings are saved only when valid, whether they arrive
 * on the open page or in the one-shot background read. The fixture counts site-change
 * notifications through a listener on the shared location and starts each test from a stored site
 * of 0.5 and 0.25 rad at 100 m, with the altitude rows hidden. Tear-down undoes what a test may
 * have changed on the page's timer and sensor.
 */
#include "screens/Tf_Location.h"

#include "DevicePageFixture.h"
#include "ui/FakeLocationSource.h"

#include "app/LocManager.h"
#include "astro/CLocation.h"
#include "foundation/KVStore.h"
#include "ui/AniIndicator.h"
#include "ui/LocationSensor.h"
#include "ui/NumberBox.h"
#include "ui/Switch.h"
#include "ui/Timer.h"

#include <QLabel>
#include <QToolButton>

#include <cmath>

namespace {

// Radians per degree; the expected values are built from it, so one second of arc, 1/3600 * kDeg,
// is about 4.848e-6 rad.
constexpr double kDeg = 3.141592653589793 / 180;

class LocationTest : public DevicePageTest {
protected:
    void SetUp() override
    {
        DevicePageTest::SetUp();
        // The id is kept so that tear-down can remove the listener; the lambda captures this, so
        // it must not outlive the fixture.
        listener_ = GetLocation()->AddListener([this](CLocation*) { ++siteChanges_; });
        // Hidden by default; the typing test turns the rows on so that an altitude can be entered.
        Tf_Location::ShowAltitudeRows(false);
        // A known site, so that tests where nothing is saved can check that latitude 0.5 is still
        // stored.
        StoreSite(0.5, 0.25, 100);
    }

    void TearDown() override
    {
        GetLocation()->RemoveListener(listener_);
        // The background-read test shortens the interval to 50 ms; restoring 20000 keeps that from
        // reaching the next test.
        page_->TmOneShotBackground->SetEnabled(false);
        page_->TmOneShotBackground->SetInterval(20000);
        page_->LocSensor->SetActive(false);
        DevicePageTest::TearDown();
    }

    static void StoreSite(double latitude, double longitude, double altitude)
    {
        app::CLocManager& site = app::GetLocManager();
        site.SetLatitude(latitude);
        site.SetLongitude(longitude);
        site.SetAltitude(altitude);
    }

    static void UseSensor(bool use) { app::GetLocManager().SetUseSensor(use); }

    // What the settings file holds now.
    static double Stored(const char* key) { return KVStore::LoadDouble(key, -999); }
    // Like Stored, -999 stands for a missing key, a value no case expects, so an unsaved key fails
    // the check instead of passing on a default.
    static int StoredInt(const char* key) { return KVStore::LoadInt(key, -999); }


    // Initialised when the fixture is constructed, which is before SetUp runs.
    Tf_Location* page_ = GetLocationForm();
    int siteChanges_ = 0;
    int listener_ = 0;
};

TEST_F(LocationTest, TypedDegreesMinutesAndSecondsAreSavedWithTheirHemisphere)
{
    struct Case {
        int latD, latM, latS;
        bool north;
        int lonD, lonM, lonS;
        bool west;
        int altitude;
        double latitude;  // radians
        double longitude; // radians, West positive
    };
    // First case: 45°30′ South is -45.5 * π/180 = -0.79412481, and 10° East is -0.17453293 because
    // West counts positive. The third case checks one second North and the altitude box's lower
    // bound of -1000.
    const Case cases[] = {
        {45, 30, 0, false, 10, 0, 0, false, 0, -0.79412481, -0.17453293},
        {89, 59, 59, true, 179, 59, 59, true, 8848, (89 + 59 / 60.0 + 59 / 3600.0) * kDeg,
         (179 + 59 / 60.0 + 59 / 3600.0) * kDeg},
        {0, 0, 1, true, 0, 0, 0, true, -1000, 1 / 3600.0 * kDeg, 0},
    };
    UseSensor(false);
    Tf_Location::ShowAltitudeRows(true); // so that a user can type an altitude
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latD << " " << c.lonD);
        ui.Open(*page_);
        ASSERT_TRUE(page_->layManual->isVisible());
        ui.SetNumber("EdLatD", c.latD);
        ui.SetNumber("EdLatM", c.latM);
        ui.SetNumber("EdLatS", c.latS);
        ui.Click(c.north ? "BtnLatN" : "BtnLatS");
        ui.SetNumber("EdLonD", c.lonD);
        ui.SetNumber("EdLonM", c.lonM);
        ui.SetNumber("EdLonS", c.lonS);
        ui.Click(c.west ? "BtnLonW" : "BtnLonE");
        ui.SetNumber("EdAltMeters", c.altitude);
        // Taken just before the close, so that each save must raise exactly one notification.
        const int changes = siteChanges_;
        ui.Click("btBack");
        EXPECT_NEAR(Stored("loc.lat"), c.latitude, 1e-8);
        EXPECT_NEAR(Stored("loc.long"), c.longitude, 1e-8);
        EXPECT_EQ(Stored("loc.alt"), c.altitude);
        EXPECT_EQ(StoredInt("loc.set"), 1);
        EXPECT_EQ(StoredInt("loc.use_sensor"), 0);
        EXPECT_NEAR(app::GetLocManager().GetLatitude(), c.latitude, 1e-8);
        EXPECT_EQ(siteChanges_, changes + 1);
    }
}

TEST_F(LocationTest, TheBoxesHoldOnlyTheirRange)
{
    struct Limit {
        ui::NumberBox* box;
        int min, max;
    };
    const Limit limits[] = {
        {page_->EdLatD, 0, 89}, {page_->EdLatM, 0, 59},  {page_->EdLatS, 0, 59},         {page_->EdLonD, 0, 179},
        {page_->EdLonM, 0, 59}, {page_->EdLonS, 0, 59}, {page_->EdAltMeters, -1000, 8848},
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(l.box->objectName().toStdString());
        l.box->SetValue(l.max + 1);
        EXPECT_EQ(l.box->Value(), l.max);
        l.box->SetValue(l.min - 1);
        EXPECT_EQ(l.box->Value(), l.min);
        // 12.7 becomes 13, which shows the box rounds to the nearest whole number rather than
        // truncating.
        l.box->SetValue(12.7); // whole numbers only
        EXPECT_EQ(l.box->Value(), 13);
    }
}

TEST_F(LocationTest, TheStoredSiteIsShownToTheSecondAndSavedAgainAsShown)
{
    struct Case {
        double latitude, longitude;
        int latD, latM, latS;
        bool north;
        int lonD, lonM, lonS;
        bool west;
    };
    // Zero is shown as North and West. In the second case, 56.6″ rounds to 57, while 59.7″ rounds
    // to 60 and carries, giving 98°8′0″; its negative longitude is East.
    const Case cases[] = {
        {0, 0, 0, 0, 0, true, 0, 0, 0, true}, // zero is North and West
        {(12 + 34 / 60.0 + 56.6 / 3600) * kDeg, -(98 + 7 / 60.0 + 59.7 / 3600) * kDeg, 12, 34, 57, true, 98, 8, 0, false},
        {-33.5 * kDeg, 151.25 * kDeg, 33, 30, 0, false, 151, 15, 0, true},
    };
    UseSensor(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latD << " " << c.lonD);
        StoreSite(c.latitude, c.longitude, 0);
        ui.Open(*page_);
        EXPECT_EQ(page_->EdLatD->Value(), c.latD);
        EXPECT_EQ(page_->EdLatM->Value(), c.latM);
        EXPECT_EQ(page_->EdLatS->Value(), c.latS);
        EXPECT_EQ(page_->BtnLatN->isChecked(), c.north);
        EXPECT_EQ(page_->BtnLatS->isChecked(), !c.north);
        EXPECT_EQ(page_->EdLonD->Value(), c.lonD);
        EXPECT_EQ(page_->EdLonM->Value(), c.lonM);
        EXPECT_EQ(page_->EdLonS->Value(), c.lonS);
        EXPECT_EQ(page_->BtnLonW->isChecked(), c.west);
        EXPECT_EQ(page_->BtnLonE->isChecked(), !c.west);
        ui.Click("btBack");
        // The close saves the shown, rounded values again, so the stored latitude must match them
        // to 1e-12 rather than the site stored before.
        const double shownLatitude = (c.latD + c.latM / 60.0 + c.latS / 3600.0) * (c.north ? 1 : -1) * kDeg;
        EXPECT_NEAR(Stored("loc.lat"), shownLatitude, 1e-12);
    }
}

TEST_F(LocationTest, AnActiveSensorShowsItsReadingAndTheCloseSavesIt)
{
    FakeLocationSources sources;
    UseSensor(true);
    ui.Open(*page_);
    ASSERT_TRUE(page_->layGps->isVisible());
    EXPECT_FALSE(page_->layManual->isVisible());
    EXPECT_EQ(page_->lbGpsStatus->text(), "No Signal");
    EXPECT_TRUE(ui.Visible("SpinnerGpsWaiting"));
    EXPECT_FALSE(page_->layReading->isVisible());

    // Latitude -33.5 is shown as 33°30′S and saved as -33.5 * π/180 = -0.58468530; longitude 10.0
    // is East and is saved as -0.17453293.
    sources.Last()->Report(-33.5, 10.0); // no altitude: 0 is saved
    EXPECT_FALSE(page_->tbGpsStatus->isVisible());
    EXPECT_TRUE(page_->layReading->isVisible());
    EXPECT_EQ(page_->lbGpsLat->text(), QString::fromUtf8("33°30′S"));
    EXPECT_EQ(page_->lbGpsLong->text(), QString::fromUtf8("10°00′E"));
    EXPECT_FALSE(page_->tbGpsAlt->isVisible());

    ui.Click("btBack");
    EXPECT_NEAR(Stored("loc.lat"), -0.58468530, 1e-8);
    EXPECT_NEAR(Stored("loc.long"), -0.17453293, 1e-8);
    EXPECT_EQ(Stored("loc.alt"), 0);
    EXPECT_EQ(StoredInt("loc.set"), 1);
    EXPECT_EQ(StoredInt("loc.use_sensor"), 1);
    EXPECT_FALSE(page_->LocSensor->Active());
}

TEST_F(LocationTest, WithoutAValidReadingTheCloseTurnsTheSensorOffAndKeepsTheSite)
{
    struct Case {
        const char* name;
        bool noSource;
        QGeoPositionInfoSource::PositioningMethods methods;
        bool report;
        const char* status;
        bool spinner;
    };
    const auto all = QGeoPositionInfoSource::AllPositioningMethods;
    // Four ways of having no valid reading. In each, the close sets use_sensor to 0, keeps
    // latitude 0.5 and sends no notification.
    const Case cases[] = {
        {"no sensor on the machine", true, all, false, "No Location Sensor", false},
        // A location service without any source: its wait could never end.
        {"a source that can position by no means", false, QGeoPositionInfoSource::NoPositioningMethods, false,
         "No Location Sensor", false},
        {"a sensor without a fix", false, all, false, "No Signal", true},
        {"a fix without longitude", false, all, true, "No Signal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLocationSources sources(c.noSource);
        sources.methods = c.methods;
        UseSensor(true);
        // Stored again on each pass, because a case that saved anything would otherwise change the
        // starting site of the next one.
        StoreSite(0.5, 0.25, 100);
        ui.Open(*page_);
        if (c.report)
            sources.Last()->Report(48.0, qQNaN());
        EXPECT_EQ(page_->lbGpsStatus->text(), c.status);
        EXPECT_EQ(page_->SpinnerGpsWaiting->isVisible(), c.spinner);
        const int changes = siteChanges_;
        ui.Click("btBack");
        EXPECT_EQ(StoredInt("loc.use_sensor"), 0);
        EXPECT_EQ(Stored("loc.lat"), 0.5);
        EXPECT_EQ(siteChanges_, changes);
    }
}

TEST_F(LocationTest, TheBackgroundReadSavesTheFirstValidReadingOnce)
{
    FakeLocationSources sources;
    UseSensor(true);
    page_->StartBackgroundRead();
    ASSERT_TRUE(page_->TmOneShotBackground->Enabled());
    EXPECT_EQ(page_->TmOneShotBackground->Interval(), 20000u);
    // The NaN longitude makes this reading invalid, so the timer keeps running and no toast
    // appears.
    sources.Last()->Report(47.0, qQNaN()); // not valid: the read goes on
    EXPECT_TRUE(page_->TmOneShotBackground->Enabled());
    EXPECT_EQ(ui.Toast(), "");

    sources.Last()->Report(47.25, -122.5, 80);
    EXPECT_FALSE(page_->TmOneShotBackground->Enabled());
    EXPECT_FALSE(page_->LocSensor->Active());
    EXPECT_EQ(ui.Toast(), "Location Updated");
    EXPECT_NEAR(Stored("loc.lat"), 47.25 * kDeg, 1e-12);
    // Longitude -122.5 is West, so it is saved as +122.5 degrees in radians.
    EXPECT_NEAR(Stored("loc.long"), 122.5 * kDeg, 1e-12);
    EXPECT_EQ(Stored("loc.alt"), 80);
    EXPECT_EQ(siteChanges_, 1);
}

TEST_F(LocationTest, TheBackgroundReadGivesUpWithAToast)
{
    {
        // The block ends this fake before a working one is created for the timed-out read below.
        FakeLocationSources none(/*noSource=*/true);
        UseSensor(true);
        page_->StartBackgroundRead();
        EXPECT_FALSE(page_->TmOneShotBackground->Enabled());
        EXPECT_EQ(ui.Toast(), "Cannot read location sensor");
    }
    FakeLocationSources sources;
    // Tear-down restores the 20000 ms interval.
    page_->TmOneShotBackground->SetInterval(50); // the 20 s limit, shortened
    page_->StartBackgroundRead();
    ASSERT_TRUE(page_->TmOneShotBackground->Enabled());
    // The timer's expiry ends the read: the sensor is turned off and the toast is shown, while the
    // stored site and the notification count stay as they were.
    ASSERT_TRUE(pages::WaitUntil([&] { return !page_->TmOneShotBackground->Enabled(); }));
    EXPECT_FALSE(page_->LocSensor->Active());
    EXPECT_EQ(ui.Toast(), "Cannot read location sensor");
    EXPECT_EQ(Stored("loc.lat"), 0.5);
    EXPECT_EQ(siteChanges_, 0);

    // With the sensor not in use there is no background read at all.
    UseSensor(false);
    page_->StartBackgroundRead();
    EXPECT_FALSE(page_->TmOneShotBackground->Enabled());
    EXPECT_FALSE(page_->LocSensor->Active());
}

TEST_F(LocationTest, OpeningThePageTakesOverARunningBackgroundRead)
{
    FakeLocationSources sources;
    UseSensor(true);
    page_->StartBackgroundRead();
    ASSERT_TRUE(page_->TmOneShotBackground->Enabled());
    ui.Open(*page_);
    // Opening the page stops the background timer but keeps the sensor active, so the reading goes
    // to the page instead of being saved with a toast.
    EXPECT_FALSE(page_->TmOneShotBackground->Enabled());
    EXPECT_TRUE(page_->LocSensor->Active());
    sources.Last()->Report(10.0, 20.0);
    EXPECT_TRUE(page_->layReading->isVisible());
    EXPECT_EQ(ui.Toast(), "");
    EXPECT_EQ(siteChanges_, 0); // nothing is saved before the page closes
}

TEST_F(LocationTest, TheAltitudeRowsStayHidden)
{
    FakeLocationSources sources;
    UseSensor(false);
    ui.Open(*page_);
    EXPECT_FALSE(page_->tbManualAlt->isVisible());
    // Switching the sensor on from the page creates the source that Last() then reports through.
    ui.Toggle("SwcLocationGps");
    sources.Last()->Report(10.0, 20.0, 300);
    EXPECT_TRUE(page_->layReading->isVisible());
    EXPECT_FALSE(page_->tbGpsAlt->isVisible());
    ui.Click("btBack");
    // The altitude row is hidden, yet the reading's 300 m is still saved.
    EXPECT_EQ(Stored("loc.alt"), 300); // read and saved all the same
}

} // namespace
