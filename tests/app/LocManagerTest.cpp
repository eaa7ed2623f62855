/*
 * Checks the location manager against the shared site record and the settings store. The fixture
 * puts the site at fixed values and counts change messages from the default message bus. The tests
 * check that stored settings load into the site on Init, that setters write both the site and the
 * settings without sending a message, and that only the site's own change event produces one. The
 * destructor removes the subscription, so counts from one test do not reach the next.
 */
#include "AppSettingsFixture.h"

#include "app/LocManager.h"
#include "app/MessageBus.h"

#include "astro/CLocation.h"
#include "foundation/KVStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using app::CLocManager;
using app::GetLocManager;
using app::MessageBus;

namespace {

class LocManagerTest : public AppSettingsFixture {
protected:
    LocManagerTest()
    {
        CLocation* site = GetLocation();
        site->longitude = 0.0;
        site->latitude = 0.0;
        site->altitude = 0.0;
        // The 10 degrees is the value the setter test expects to survive SetTemperatureSetting,
        // which writes only the settings.
        site->temperature = 10.0;
        // The lambda captures this, so the destructor must unsubscribe before the fixture is gone.
        subscription_ = MessageBus::Default().Subscribe<CLocManager::ChangedMessage>(
            [this](const CLocManager::ChangedMessage&) { ++messages; });
    }
    ~LocManagerTest() override { MessageBus::Default().Unsubscribe(subscription_); }

    // Number of ChangedMessage deliveries seen since this fixture was built.
    int messages = 0;

private:
    MessageBus::SubscriptionId subscription_;
};

} // namespace

// Init attaches a listener for the life of the process, so one test covers it.
TEST_F(LocManagerTest, InitLoadsTheStoredSiteAndEachSiteChangeSendsOneMessage)
{
    {
        // The store is saved and goes out of scope before Init runs, so Init finds the values
        // already in the settings file.
        KVStore store(false);
        store.SetDouble("loc.long", 0.5);
        store.SetDouble("loc.lat", -0.25);
        store.SetDouble("loc.alt", 1200.0);
        store.SetDouble("loc.temp_cel", -3.5);
        store.Save();
    }
    // Loading the stored site sends no message, which the next check confirms.
    GetLocManager().Init();
    EXPECT_EQ(messages, 0);
    const CLocation* site = GetLocation();
    EXPECT_EQ(site->longitude, 0.5);
    EXPECT_EQ(site->latitude, -0.25);
    EXPECT_EQ(site->altitude, 1200.0);
    EXPECT_EQ(site->temperature, -3.5);
    // The stored latitude of -0.25 is south of the equator.
    EXPECT_FALSE(GetLocManager().IsNorthern());

    // The location page's save: the setters, then one firing of the site's change event.
    GetLocManager().SetLatitude(0.8);
    GetLocManager().SetLongitude(-0.1);
    GetLocManager().SetAltitude(30.0);
    GetLocManager().SetLocationSet(true);
    // Four setters in a row still send nothing; only the site's change event counts.
    EXPECT_EQ(messages, 0);
    // Each NotifyChanged call gives exactly one message, even with no change in between: 0, then
    // 1, then 2.
    GetLocation()->NotifyChanged(nullptr);
    EXPECT_EQ(messages, 1);
    GetLocation()->NotifyChanged(nullptr);
    EXPECT_EQ(messages, 2);
}

TEST_F(LocManagerTest, FirstStartWithoutSettingsGivesTheDefaults)
{
    // With no settings file the manager reports sensor on, location not set and fixed time off,
    // and latitude 0 reads as northern. Reading these defaults must not create Settings.txt.
    CLocManager manager;
    EXPECT_TRUE(manager.GetUseSensor());
    EXPECT_FALSE(manager.IsLocationSet());
    EXPECT_FALSE(manager.GetFixedTime());
    EXPECT_TRUE(manager.IsNorthern());
    EXPECT_FALSE(std::filesystem::exists(dir.File("Settings.txt")));
}

TEST_F(LocManagerTest, SettersWriteTheSiteAndThenTheSettingsAndSendNothing)
{
    CLocManager manager;
    manager.SetLatitude(0.7);
    manager.SetLongitude(-1.25);
    manager.SetAltitude(850.5);
    EXPECT_EQ(manager.GetLatitude(), 0.7);
    EXPECT_EQ(manager.GetLongitude(), -1.25);
    EXPECT_EQ(manager.GetAltitude(), 850.5);
    EXPECT_EQ(KVStore::LoadDouble("loc.lat", 0), 0.7);
    EXPECT_EQ(KVStore::LoadDouble("loc.long", 0), -1.25);
    EXPECT_EQ(KVStore::LoadDouble("loc.alt", 0), 850.5);
    EXPECT_EQ(messages, 0);

    // The temperature setting is stored only; the site keeps its value.
    manager.SetTemperatureSetting(25.0);
    EXPECT_EQ(KVStore::LoadDouble("loc.temp_cel", 0), 25.0);
    EXPECT_EQ(GetLocation()->temperature, 10.0);

    // The site holds the new value even when the settings cannot be written.
    KVStore::DefaultFileName = dir.File("missing-folder/Settings.txt");
    manager.SetLatitude(-0.3);
    EXPECT_EQ(manager.GetLatitude(), -0.3);
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing-folder")));
}

TEST_F(LocManagerTest, FlagsAndHemisphere)
{
    CLocManager manager;
    manager.SetUseSensor(false);
    EXPECT_FALSE(manager.GetUseSensor());
    manager.SetLocationSet(true);
    EXPECT_TRUE(manager.IsLocationSet());
    manager.SetFixedTime(true);
    EXPECT_TRUE(manager.GetFixedTime());

    // The file is replaced behind the manager, and the getters read it again. A number 5 and the
    // strings "1" and "0" all come back as the defaults, true for the sensor and false for
    // location set. The earlier SetUseSensor(false) is gone with the old file.
    WriteFileBytes(dir.File("Settings.txt"), R"({"loc.use_sensor":5,"loc.set":"1"})");
    EXPECT_TRUE(manager.GetUseSensor());
    EXPECT_FALSE(manager.IsLocationSet());
    WriteFileBytes(dir.File("Settings.txt"), R"({"loc.use_sensor":"0"})");
    EXPECT_TRUE(manager.GetUseSensor());

    const struct {
        double latitude;
        bool northern;
    } cases[] = {{0.0, true}, {-0.0, true}, {0.5, true}, {-0.0001, false}, {std::nan(""), false}};
    for (const auto& c : cases) {
        // The site is written directly, and IsNorthern reads it on each call.
        GetLocation()->latitude = c.latitude;
        EXPECT_EQ(manager.IsNorthern(), c.northern) << c.latitude;
    }
}
