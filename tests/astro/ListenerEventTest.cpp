/*
 * Pins down ListenerEvent's behaviour through what listeners record. Ids count up and are never
 * refilled, listeners fire in id order, each gets its own copy of the value, and changes made
 * during a firing apply from the next one. Nested firing throws unless the event allows it. The
 * file ends with the CLocation singleton's start values and listener hookup.
 */
#include "astro/CLocation.h"
#include "astro/ListenerEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the text of any Exception that f throws, or a marker string when f returns normally, so
// error messages can be compared with EXPECT_EQ.
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.what();
    }
    return "<no exception>";
}

} // namespace

TEST(ListenerEvent, IdsGrowAndFiringFollowsIdOrder)
{
    ListenerEvent<int> event;
    std::vector<int> calls;
    auto record = [&](int tag) { return [&calls, tag](int) { calls.push_back(tag); }; };
    EXPECT_EQ(event.Add(record(0)), 0);
    EXPECT_EQ(event.Add(record(1)), 1);
    EXPECT_EQ(event.Add(record(2)), 2);
    event.Remove(1);
    // Id 1 is gone, yet the next id is 3 rather than 1.
    EXPECT_EQ(event.Add(record(3)), 3);
    event.Fire(7);
    EXPECT_EQ(calls, (std::vector<int>{0, 2, 3}));

    // A second removal of the same id throws, and the firing after it shows the other listeners
    // untouched.
    EXPECT_EQ(MessageOf([&] { event.Remove(1); }), "No matching listener");
    calls.clear();
    event.Fire(7);
    EXPECT_EQ(calls, (std::vector<int>{0, 2, 3}));
}

TEST(ListenerEvent, EveryListenerGetsTheValueAsFired)
{
    ListenerEvent<std::string> event;
    std::vector<std::string> seen;
    event.Add([&](std::string s) {
        // This edits only the listener's own copy, so the second listener still sees "site".
        s += "-changed";
        seen.push_back(s);
    });
    event.Add([&](std::string s) { seen.push_back(s); });
    event.Fire("site");
    EXPECT_EQ(seen, (std::vector<std::string>{"site-changed", "site"}));
}

TEST(ListenerEvent, ChangesDuringAFiringTakeEffectAtTheNext)
{
    ListenerEvent<int> event;
    std::vector<std::string> calls;
    int addedId = -1;
    int victimId = -1;
    event.Add([&](int) {
        calls.push_back("first");
        if (addedId < 0)
            addedId = event.Add([&](int) { calls.push_back("added"); });
        if (victimId >= 0) {
            // The victim still runs in the first firing, because the removal only takes effect
            // from the next one. Setting victimId to -2 stops any further removal.
            event.Remove(victimId);
            victimId = -2;
        }
    });
    victimId = event.Add([&](int) { calls.push_back("victim"); });

    event.Fire(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "victim"}));
    calls.clear();
    event.Fire(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST(ListenerEvent, NestedFiringIsRefusedAndTheEventRecovers)
{
    ListenerEvent<int> event;
    std::vector<int> calls;
    bool refire = true;
    event.Add([&](int v) {
        calls.push_back(v);
        if (refire)
            event.Fire(v + 1);
    });
    event.Add([&](int v) { calls.push_back(100 + v); });

    // The throw escapes the outer firing before the second listener runs. The later firing runs
    // both listeners, so the event is not left marked as firing.
    EXPECT_EQ(MessageOf([&] { event.Fire(1); }), "Reentrant event");
    EXPECT_EQ(calls, (std::vector<int>{1}));

    refire = false;
    calls.clear();
    event.Fire(5);
    EXPECT_EQ(calls, (std::vector<int>{5, 105}));
}

TEST(ListenerEvent, CaughtNestedFiringLetsTheOuterOneFinish)
{
    ListenerEvent<int> event;
    std::vector<std::string> calls;
    event.Add([&](int) {
        calls.push_back("a");
        calls.push_back(MessageOf([&] { event.Fire(0); }));
    });
    event.Add([&](int) { calls.push_back("b"); });
    event.Fire(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "Reentrant event", "b"}));
}

TEST(ListenerEvent, ReentryAllowedRunsTheListenersAgain)
{
    // Built with true, the event lets each nested Fire run the listener again until v reaches 2.
    ListenerEvent<int> event(true);
    std::vector<int> calls;
    event.Add([&](int v) {
        calls.push_back(v);
        if (v < 2)
            event.Fire(v + 1);
    });
    event.Fire(0);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
}

TEST(CLocation, SingleSiteWithItsStartValues)
{
    CLocation* site = GetLocation();
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site, GetLocation());
    EXPECT_EQ(site->longitude, 0.0);
    EXPECT_EQ(site->latitude, 0.0);
    EXPECT_EQ(site->altitude, 0.0);
    EXPECT_EQ(site->temperature, 10.0);

    std::vector<CLocation*> seen;
    const int32_t id = site->AddListener([&](CLocation* p) { seen.push_back(p); });
    site->NotifyChanged(nullptr);
    site->RemoveListener(id);
    site->NotifyChanged(nullptr);
    EXPECT_EQ(seen, (std::vector<CLocation*>{nullptr}));
    // Once removed, the id is unknown, so removing it again throws.
    EXPECT_THROW(site->RemoveListener(id), Exception);
}
