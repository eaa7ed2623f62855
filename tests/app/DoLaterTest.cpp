/*
 * Tests app::DoLater, which queues a callback to run later from the Qt event loop. Each request
 * runs once, in order, with a null sender, and an exception thrown by one is reported through the
 * dialog service while the next still runs.
 */
#include "app/DoLater.h"

#include "support/pages/PageHarness.h"
#include "support/pages/TestDialogService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DoLater, EachRequestRunsOnceLaterFromTheEventLoopWithANullSender)
{
    std::vector<int> ran;
    std::vector<QObject*> senders;
    QObject someone;
    app::DoLater([&](QObject* sender) {
        ran.push_back(1);
        senders.push_back(sender);
    });
    app::DoLater([&](QObject* sender) {
        ran.push_back(2);
        senders.push_back(sender);
    });
    // Nothing runs inside the DoLater calls themselves. The extra 50 ms of events show that
    // neither request runs a second time.
    EXPECT_TRUE(ran.empty());
    ASSERT_TRUE(pages::WaitUntil([&] { return ran.size() == 2; }));
    pages::ProcessEventsFor(50);
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_EQ(senders, (std::vector<QObject*>{nullptr, nullptr}));
}

TEST(DoLater, AnEventThatRaisesStopsAtTheBoundaryAndLaterRequestsStillRun)
{
    pages::TestDialogService dialogs;
    bool after = false;
    app::DoLater([](QObject*) { throw std::runtime_error("handler failed"); });
    app::DoLater([&](QObject*) { after = true; });
    ASSERT_TRUE(pages::WaitUntil([&] { return after; }));
    // The test dialog service caught exactly one error dialog, carrying the thrown exception's
    // message.
    ASSERT_EQ(dialogs.Dialogs().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage(), "handler failed");
}

} // namespace
