// What the main menu does for the device pages: its settings button, and the location page's
// part of the start-up (hidden altitude rows, one background read of the sensor).

#include "ScreenFixture.h"
#include "ui/FakeLocationSource.h"

#include "app/LocManager.h"
#include "foundation/KVStore.h"
#include "screens/Tf_Location.h"
#include "screens/Tf_Main.h"
#include "screens/Tf_Settings.h"
#include "screens/Tfr_StatusFooter.h"
#include "ui/Timer.h"

#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The menu is the program's first main form, as at start-up: each test runs in a process of
// its own.
class MainMenuDevicePagesTest : public TrackerFixture {
protected:
    void SetUp() override
    {
        TrackerFixture::SetUp();
        app::GetFormsMan();
    }

    pages::TempProgramFolder folder;
};

TEST_F(MainMenuDevicePagesTest, SettingsOpensOverTheMenuAndClearsTheFooterMessage)
{
    FakeLocationSources noSensor(/*noSource=*/true);
    std::unique_ptr<Tf_Main> menu(CreateMainForm());
    menu->Show();
    ASSERT_TRUE(pages::WaitUntil([] { return Idle(); }));
    PostFooterMsg("Astrophotography finished");

    ASSERT_TRUE(menu->btSettings->isVisible());
    QTest::mouseClick(menu->btSettings, Qt::LeftButton);
    EXPECT_EQ(app::GetFormsMan().TopForm(), GetSettingsForm());
    EXPECT_EQ(GetFooterMsg(), "");
    EXPECT_FALSE(GetSettingsForm()->fr_StatusFooter->layMessage->isVisible());

    GetSettingsForm()->Close();
    EXPECT_EQ(app::GetFormsMan().TopForm(), menu.get());
}

TEST_F(MainMenuDevicePagesTest, StartUpReadsTheSensorOnceInTheBackgroundWithTheAltitudeRowsHidden)
{
    FakeLocationSources sources;
    app::GetLocManager().SetUseSensor(true);
    std::unique_ptr<Tf_Main> menu(CreateMainForm());
    EXPECT_FALSE(Tf_Location::AltitudeRowsShown());
    Tf_Location* location = GetLocationForm();
    ASSERT_TRUE(location->TmOneShotBackground->Enabled());
    EXPECT_FALSE(location->isVisible());

    sources.Last()->Report(51.5, -0.125, 35);
    EXPECT_FALSE(location->TmOneShotBackground->Enabled());
    EXPECT_EQ(KVStore::LoadInt("loc.set", 0), 1);
    EXPECT_DOUBLE_EQ(app::GetLocManager().GetLatitude(), 51.5 * 3.141592653589793 / 180);
}

} // namespace
