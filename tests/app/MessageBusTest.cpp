/*
 * Checks the message bus on private instances. It covers delivery order for each message type,
 * sends made from inside a subscriber, subscription changes during a delivery, and sends with no
 * subscriber or with one that throws.
 */
#include "app/MessageBus.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Two message types, each with its own list of subscribers on the bus.
struct Outer {};
struct Inner {
    int value = 0;
};

TEST(MessageBus, DeliversInSubscriptionOrderAndNestedSendsWhole)
{
    app::MessageBus bus;
    std::vector<std::string> log;
    bus.Subscribe<Outer>([&](const Outer&) {
        log.push_back("outer 1");
        // This nested send reaches every Inner subscriber before this handler goes on.
        bus.Send(Inner{7});
        log.push_back("outer 1 after nested");
    });
    bus.Subscribe<Inner>([&](const Inner& m) { log.push_back("inner a " + std::to_string(m.value)); });
    bus.Subscribe<Outer>([&](const Outer&) { log.push_back("outer 2"); });
    bus.Subscribe<Inner>([&](const Inner& m) { log.push_back("inner b " + std::to_string(m.value)); });

    bus.Send(Outer{});

    EXPECT_EQ(log, (std::vector<std::string>{"outer 1", "inner a 7", "inner b 7", "outer 1 after nested", "outer 2"}));
}

TEST(MessageBus, ChangesDuringADeliveryTakeEffectAsTheyShould)
{
    app::MessageBus bus;
    std::vector<std::string> log;
    app::MessageBus::SubscriptionId second = 0;
    bus.Subscribe<Outer>([&](const Outer&) {
        log.push_back("first");
        // The removal takes effect at once, so second is skipped in this same delivery. The
        // subscriber added here waits for the next send.
        bus.Unsubscribe(second);
        bus.Subscribe<Outer>([&](const Outer&) { log.push_back("late"); });
    });
    second = bus.Subscribe<Outer>([&](const Outer&) { log.push_back("second"); });

    bus.Send(Outer{});
    EXPECT_EQ(log, (std::vector<std::string>{"first"})); // removed one skipped, added one waits

    log.clear();
    bus.Send(Outer{});
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
    // Each Outer delivery adds one "late" subscriber. After two sends that leaves first plus two
    // late ones, 3 in all, with second removed.
    EXPECT_EQ(bus.SubscriberCount<Outer>(), 3);
}

TEST(MessageBus, SelfUnsubscribeNoSubscriberAndAThrowingSubscriber)
{
    app::MessageBus bus;
    bus.Send(Inner{}); // nobody listens: nothing happens

    int calls = 0;
    app::MessageBus::SubscriptionId self = 0;
    self = bus.Subscribe<Inner>([&](const Inner&) {
        ++calls;
        // A subscriber may remove itself, so the second send finds nobody. Removing an id that is
        // already gone has no effect.
        bus.Unsubscribe(self);
    });
    bus.Send(Inner{});
    bus.Send(Inner{});
    EXPECT_EQ(calls, 1);
    bus.Unsubscribe(self); // already gone: harmless

    bool laterCalled = false;
    bus.Subscribe<Outer>([](const Outer&) { throw std::runtime_error("boom"); });
    bus.Subscribe<Outer>([&](const Outer&) { laterCalled = true; });
    // The exception leaves Send and stops delivery, so the subscriber after the thrower does not
    // run.
    EXPECT_THROW(bus.Send(Outer{}), std::runtime_error);
    EXPECT_FALSE(laterCalled);
}

} // namespace
