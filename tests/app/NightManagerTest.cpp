/*
 * Checks the night-mode decision and the manager that applies it, under a fixed clock. The fixture
 * forces the UTC time zone and replaces the system tick source with FixedTicks, so SetClock picks
 * the hour. IsNightDue is checked as a pure function of a mode and a sun-up query. The manager is
 * checked for its first-start mode, how it stores the mode, that it re-evaluates only on Refresh,
 * SetMode or a location change message, and its mode names.
 */
#include "AppSettingsFixture.h"

#include "app/AppCore.h"
#include "app/LocManager.h"
#include "app/MessageBus.h"
#include "app/NightManager.h"

#include "astro/AstroTime.h"
#include "astro/CLocation.h"
#include "foundation/KVStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using app::IsNightDue;
using app::NightManager;

namespace {

// 2026-03-20 at the given UTC hour: at longitude 0, latitude 0 the sun rises near 06:05 and
// sets near 18:10.
int64_t g_now = 0;
int64_t FixedTicks() { return g_now; }
// Seconds at the start of the test day plus the hour, scaled to ticks. For example, SetClock(23)
// gives (1773964800 + 82800) * kTicksPerSecond.
void SetClock(int hourUtc) { g_now = (INT64_C(1773964800) + hourUtc * 3600) * kTicksPerSecond; }

class NightManagerTest : public AppSettingsFixture {
protected:
    NightManagerTest()
    {
        // With TZ forced to UTC, local-time conversions match the UTC hours of SetClock. The
        // destructor unsets it again.
        setenv("TZ", "UTC", 1);
        tzset();
        GetLocation()->latitude = 0.0;
        GetLocation()->longitude = 0.0;
        SetClock(12);
        // The previous source is kept so the destructor can put it back.
        previous_ = SetSystemTicksSource(FixedTicks);
    }
    ~NightManagerTest() override
    {
        SetSystemTicksSource(previous_);
        unsetenv("TZ");
        tzset();
    }

private:
    SystemTicksSource previous_ = nullptr;
};

} // namespace

TEST(NightDecision, ByModeAndSun)
{
    const struct {
        int32_t mode;
        bool sunUp;
        bool night;
    } cases[] = {
        {0, true, false}, {0, false, false}, // off
        {1, true, true},  {1, false, true},  // on
        {2, true, false}, {2, false, true},  // automatic follows the sun
        {3, true, true},  {-1, true, true},  // outside the modes: on
    };
    for (const auto& c : cases) {
        int asked = 0;
        // The sun query runs exactly once in mode 2 and never in any other mode. Modes outside 0
        // to 2 act as on.
        const bool night = IsNightDue(c.mode, [&] { ++asked; return c.sunUp; });
        EXPECT_EQ(night, c.night) << "mode " << c.mode << " sun up " << c.sunUp;
        EXPECT_EQ(asked, c.mode == 2 ? 1 : 0) << "mode " << c.mode;
    }
}

TEST_F(NightManagerTest, FirstStartIsAutomaticAndFollowsTheSunAtTheSite)
{
    NightManager manager;
    EXPECT_EQ(manager.GetMode(), 2);
    manager.Init();
    EXPECT_FALSE(manager.IsNight());

    SetClock(23);
    // Moving the clock alone leaves IsNight unchanged until Refresh.
    EXPECT_FALSE(manager.IsNight()); // no timer: only an evaluation switches
    manager.Refresh();
    EXPECT_TRUE(manager.IsNight());

    // Half a world further west it is afternoon there.
    GetLocation()->longitude = 3.14159;
    manager.Refresh();
    EXPECT_FALSE(manager.IsNight());
}

TEST_F(NightManagerTest, SetModeStoresTheModeOrOffAndEvaluates)
{
    NightManager manager;
    manager.SetMode(1);
    EXPECT_TRUE(manager.IsNight());
    EXPECT_EQ(KVStore::LoadInt("night_mode", -9), 1);

    // Mode 1 is set first so the switch to off can be seen. Both out-of-range values store 0 and
    // evaluate as off.
    for (const int outOfRange : {-1, 7}) {
        manager.SetMode(1);
        manager.SetMode(outOfRange);
        EXPECT_EQ(KVStore::LoadInt("night_mode", -9), 0) << outOfRange;
        EXPECT_FALSE(manager.IsNight()) << outOfRange;
    }

    // At 02 UTC at longitude 0 the sun is down, so automatic gives night.
    SetClock(2);
    manager.SetMode(2);
    EXPECT_TRUE(manager.IsNight());
    manager.SetMode(0);
    EXPECT_FALSE(manager.IsNight());
}

TEST_F(NightManagerTest, AStoredModeOutsideTheRangeMeansNightAndReadsBackUnchanged)
{
    // A 3 written straight into the store is read back as is, and Refresh treats it as on. SetMode
    // with such a value stores 0 instead.
    KVStore::StoreInt("night_mode", 3);
    NightManager manager;
    manager.Refresh();
    EXPECT_TRUE(manager.IsNight());
    EXPECT_EQ(manager.GetMode(), 3);
}

TEST_F(NightManagerTest, ModeNamesAreTranslated)
{
    NightManager manager;
    // The stale entry shows that FillModeNames replaces the list rather than appending to it.
    std::vector<std::string> names{"stale"};
    manager.FillModeNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Off", "On", "Auto"}));
}

TEST_F(NightManagerTest, AChangedSiteReEvaluatesThroughTheCore)
{
    // The core is created first; the test relies on it passing the location change message on to
    // the night manager.
    GetAppCore();
    app::NightManager& manager = app::GetNightManager();
    manager.SetMode(2);
    ASSERT_FALSE(manager.IsNight());

    // Midnight at the site once the site moves half a world east.
    GetLocation()->longitude = -3.14159;
    // Moving the site alone does not re-evaluate; the ChangedMessage sent next does.
    EXPECT_FALSE(manager.IsNight());
    app::MessageBus::Default().Send(app::CLocManager::ChangedMessage{});
    EXPECT_TRUE(manager.IsNight());
    // The shared manager is left off for later tests.
    manager.SetMode(0);
}
