/*
 * Runs ConfirmRunTask and RunGuarded against the fake tracker and checks what reached it and what
 * the core holds afterwards. Each GuardedRunCase holds two parts. The first is the setup: how the
 * connect popup ends, a program already running, injected faults, a dropped connection and the
 * answer to the question. The second is the expected result: the tracker's program byte, toasts,
 * events, connection, the app-disconnect write, the stored modes and the stale flag. The test sets
 * the tracker up, calls ConfirmRunTask, then fires the popup continuation and the dialog's onClose
 * in that order before reading the core. The detail tests cover the start tick arithmetic, the
 * question's wording and translation, the continuation handed to RunGuarded, and a second request
 * made while the popup is open.
 */
#include "CoreFixture.h"

#include "engine/QuorManager.h"
#include "foundation/Translate.h"

#include <map>
#include <optional>

// The guarded run against the fake tracker: ConfirmRunTask through the connect popup, the
// status check, the in-progress question and the start, proven by what reached the tracker
// and what the core holds afterwards.

namespace {

// Sentinel compared in place of a mode when GetParams or GetStatus returns null.
constexpr int kNone = -1;

// The program the user starts: a Long-Exposure Time-lapse of 20 frames, 10 s apart.
TaskParams NewRecord(bool wifiOffOnStart)
{
    // Every case starts this same record, so any difference in outcome comes from the tracker and
    // popup setup, not from the request.
    TaskParams t;
    t.mode = kShootingLongTimeLapse;
    t.wifiOffOnStart = wifiOffOnStart ? 1 : 0;
    t.period = 10.0;
    t.basePeriod = 10.0;
    t.count = 20;
    t.exposure = 8.0;
    t.rate = 0.001;
    return t;
}

// The test connects before the run only for NotShown. For the other values it leaves the core
// unconnected, connects inside the popup only for Connects, and passes kConnectCancelled to the
// continuation only for Cancelled; the others get kConnectDone.
enum class Popup {
    NotShown,           // connected before: no popup
    Connects,           // the user connects in it
    Cancelled,          // the user cancels it
    DoneWithoutConnect, // it reports 0, but no connection stands any more
};

// Cases use designated initializers, which must name fields in declaration order, so a new field's
// position fixes where cases may set it. The defaults after "What follows" describe a run that
// changes nothing: tracker program 0, no toasts or events, disconnected, no stored params or
// status, not stale.
struct GuardedRunCase {
    std::string name;
    Popup popup;
    // Passed as the kind to RunOnTracker with count 50 and 30000; 0 starts nothing.
    uint8_t running = 0; // kind of the program the tracker runs (count 50, 3 done)
    // Setting this to 50, the count, is what makes the running program finished in the no-question
    // case.
    int32_t runningDone = 3;
    bool statusReadFails = false;
    bool trackerBusy = false; // its program byte never clears, so the start fails
    bool wifiOffOnStart = false;
    bool dropWhileAsking = false; // the connection goes while the question is open
    // Empty means the test expects no question dialog at all; otherwise exactly one dialog, closed
    // with this result.
    std::optional<app::ModalResult> answer = {};
    // What follows.
    uint8_t trackerProgram = 0;
    std::vector<std::string> toasts = {};
    std::vector<std::string> events = {};
    bool connectedAfter = false;
    bool appDisconnectWritten = false;
    int storedParamsMode = kNone;
    int storedStatusMode = kNone;
    // When true the test also requires the stored status to show 0 done and GetDoneCount to return
    // false.
    bool stale = false;
};

// Lets gtest print a failing parameter by its name.
std::ostream& operator<<(std::ostream& out, const GuardedRunCase& c)
{
    return out << c.name;
}

class GuardedRunTest : public CoreFixture, public testing::WithParamInterface<GuardedRunCase> {};

// The new program runs on the tracker and the core shows it started: its record, its mode
// with 0 done as a stale status, the connection kept.
GuardedRunCase StartsTheNewProgram(GuardedRunCase c)
{
    c.trackerProgram = kShootingLongTimeLapse;
    c.events = {"status", "status"};
    c.connectedAfter = true;
    c.storedParamsMode = kShootingLongTimeLapse;
    c.storedStatusMode = kShootingLongTimeLapse;
    c.stale = true;
    return c;
}

// Failing cases spell out only the expectations that differ from the defaults; toast and event
// strings are compared literally and in order.
const GuardedRunCase kCases[] = {
    StartsTheNewProgram({.name = "connected, nothing runs: started at once", .popup = Popup::NotShown}),
    StartsTheNewProgram({.name = "not connected, the user connects in the popup", .popup = Popup::Connects}),
    {.name = "not connected, the popup is cancelled", .popup = Popup::Cancelled},
    {.name = "the popup reports success but no connection stands",
     .popup = Popup::DoneWithoutConnect,
     .toasts = {"Failed to check status"}},
    {.name = "the status read fails",
     .popup = Popup::NotShown,
     .statusReadFails = true,
     .toasts = {"Failed to check status"},
     .events = {"connection"},
     .appDisconnectWritten = true},
    StartsTheNewProgram({.name = "a program is active and the user confirms",
                         .popup = Popup::NotShown,
                         .running = 1,
                         .answer = app::ModalResult::Ok}),
    {.name = "a program is active and the user cancels",
     .popup = Popup::NotShown,
     .running = 1,
     .answer = app::ModalResult::Cancel,
     .trackerProgram = 1,
     .events = {"status"},
     .connectedAfter = true,
     .storedParamsMode = 1,
     .storedStatusMode = 1},
    StartsTheNewProgram({.name = "a finite program with all frames done is not active: no question",
                         .popup = Popup::NotShown,
                         .running = 1,
                         .runningDone = 50}),
    {.name = "the start fails",
     .popup = Popup::NotShown,
     .trackerBusy = true,
     .toasts = {"Failed to run task"},
     .events = {"status", "connection"},
     .appDisconnectWritten = true,
     .storedStatusMode = 0},
    {.name = "the record switches the WiFi off at start",
     .popup = Popup::NotShown,
     .wifiOffOnStart = true,
     .trackerProgram = 3,
     .events = {"status", "connection", "status"},
     .appDisconnectWritten = true,
     .storedParamsMode = 3,
     .storedStatusMode = 3,
     .stale = true},
    {.name = "the connection goes while the question is open",
     .popup = Popup::NotShown,
     .running = 1,
     .dropWhileAsking = true,
     .answer = app::ModalResult::Ok,
     .trackerProgram = 1,
     .toasts = {"Failed to run task"},
     .events = {"status", "connection"},
     .appDisconnectWritten = true,
     .storedParamsMode = 1,
     .storedStatusMode = 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, GuardedRunTest, testing::ValuesIn(kCases));

TEST_P(GuardedRunTest, ReachesTheTrackerAndTheCoreAsExpected)
{
    const GuardedRunCase& c = GetParam();
    // Connecting first means ConfirmRunTask finds a connection and shows no popup; otherwise the
    // popup is opened.
    if (c.popup == Popup::NotShown) {
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    if (c.running != 0)
        RunOnTracker(c.running, 50, 30000, c.runningDone);
    // The refusal is queued before the run so it hits the status read that ConfirmRunTask makes.
    if (c.statusReadFails)
        link_.Tracker().AddFault(fake::Fault::Refuse("n1"));
    if (c.trackerBusy)
        link_.Tracker().WithDevice([](fake::FakeDevice& d) { d.Memory().Poke(fake::addr::kProgramCommand, 2); });

    ConfirmRunTask(NewRecord(c.wifiOffOnStart));

    if (c.popup == Popup::NotShown) {
        EXPECT_TRUE(popups_.empty());
    } else {
        ASSERT_EQ(popups_.size(), 1u);
        // The connection must exist before the continuation runs. DoneWithoutConnect sends
        // kConnectDone with no connection, which yields the status toast.
        if (c.popup == Popup::Connects) {
            ASSERT_NO_FATAL_FAILURE(Connect());
        }
        popups_[0].continuation(popups_[0].user,
                                c.popup == Popup::Cancelled ? app::kConnectCancelled : app::kConnectDone);
    }
    ASSERT_EQ(dialogs_.size(), c.answer ? 1u : 0u);
    if (c.answer) {
        // Dropping the connection after the question opens but before it closes tests that an Ok
        // answer still cannot start anything.
        if (c.dropWhileAsking)
            GetAppCore().Disconnect(true, false);
        dialogs_[0].onClose(*c.answer);
    }

    AppCore& core = GetAppCore();
    EXPECT_EQ(TrackerProgram(), c.trackerProgram);
    EXPECT_EQ(toasts_, c.toasts);
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(core.Connection() != nullptr, c.connectedAfter);
    EXPECT_EQ(AppDisconnectWritten(), c.appDisconnectWritten);
    EXPECT_EQ(core.GetParams() ? core.GetParams()->mode : kNone, c.storedParamsMode);
    EXPECT_EQ(core.GetStatus() ? core.GetStatus()->mode : kNone, c.storedStatusMode);
    EXPECT_EQ(core.statusStale, c.stale);
    // A stale status must carry 0 done, and the core must refuse to report a done count from it.
    if (c.stale) {
        EXPECT_EQ(core.GetStatus()->done, 0);
        int32_t done = 0;
        EXPECT_FALSE(core.GetDoneCount(done));
    }
}

class GuardedRunDetailTest : public CoreFixture {};

TEST_F(GuardedRunDetailTest, TheStartTickIsNowPlus500InThirtyTwoBits)
{
    // The second pass uses a clock past 32 bits. It is truncated to 0xFFFFFF00, and adding 500
    // wraps modulo 2^32 to 244, both in the stored startTick and in the four little-endian bytes
    // at offset 76 of the device memory.
    for (const int64_t now : {kStartMs, int64_t{0x1FFFFFF00}}) {
        SCOPED_TRACE(now);
        ASSERT_NO_FATAL_FAILURE(Connect());
        nowMs_ = now;
        ConfirmRunTask(NewRecord(false));
        const uint32_t expected = static_cast<uint32_t>(now) + 500u;
        ASSERT_NE(GetAppCore().GetParams(), nullptr);
        EXPECT_EQ(static_cast<uint32_t>(GetAppCore().GetParams()->startTick), expected);
        EXPECT_EQ(link_.Tracker().WithDevice([](fake::FakeDevice& d) { return d.Memory().PeekLE(76, 4); }), expected);
        // Resets the core and restores the clock, then stops the device program, so the second
        // pass connects and starts from scratch.
        GetAppCore().ResetForTests();
        GetAppCore().SetClock([this] { return nowMs_; });
        link_.Tracker().WithDevice([](fake::FakeDevice& d) { d.StartProgram(0); });
    }
}

TEST_F(GuardedRunDetailTest, TheQuestionNamesTheRunningProgramAndThenTheRequest)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    RunOnTracker(kShootingAstrophotography, 50, 30000, 3);
    // The status names another program than the parameters read back: the parameters count.
    link_.Tracker().WithDevice([](fake::FakeDevice& d) { d.Memory().Poke(fake::addr::kProgramKind, 4); });
    ConfirmRunTask(NewRecord(false));
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].title, "Astro Time-lapse");
    // The message joins the "in progress" sentence and the request question with one space; both
    // are separate translatable texts.
    EXPECT_EQ(dialogs_[0].message, "Astro Time-lapse is in progress. Run a new Long-Exposure Time-lapse?");
    EXPECT_EQ(dialogs_[0].proceedText, "Run");
    EXPECT_EQ(dialogs_[0].cancelText, "Cancel");
}

TEST_F(GuardedRunDetailTest, TextsAreShownTranslated)
{
    // std::less<> lets find take the string_view directly; texts without an entry are returned
    // unchanged by the translator.
    const std::map<std::string, std::string, std::less<>> german = {
        {"Astrophotography", "Astrofotografie"},
        {"Long-Exposure Time-lapse", "Langzeit-Zeitraffer"},
        {"%s is in progress.", "%s läuft."},
        {"Run a new %s?", "Neu starten: %s?"},
        {"Failed to check status", "Status nicht lesbar"},
    };
    SetTranslator([&](std::string_view text) {
        auto found = german.find(text);
        return found == german.end() ? std::string(text) : found->second;
    });
    ASSERT_NO_FATAL_FAILURE(Connect());
    RunOnTracker(kShootingAstrophotography, 50, 30000, 3);
    ConfirmRunTask(NewRecord(false));
    // The first request leaves its question open. The refused status read makes the second request
    // toast instead of opening a second dialog, so dialogs_ stays at one.
    link_.Tracker().AddFault(fake::Fault::Refuse("n1"));
    ConfirmRunTask(NewRecord(false));
    // The translator is cleared before the checks, so the assertions prove the texts were
    // translated when they were made.
    SetTranslator({});

    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].title, "Astrofotografie");
    EXPECT_EQ(dialogs_[0].message, "Astrofotografie läuft. Neu starten: Langzeit-Zeitraffer?");
    EXPECT_EQ(toasts_, (std::vector<std::string>{"Status nicht lesbar"}));
}

// A stand-in for a page's guarded action.
struct Answers {
    std::vector<std::string> calls;
    static void Record(void* user, bool connected, bool proceed)
    {
        static_cast<Answers*>(user)->calls.push_back(std::string(connected ? "connected" : "not connected") +
                                                     (proceed ? ", proceed" : ", stop"));
    }
};

TEST_F(GuardedRunDetailTest, AStopAsksWithItsOwnQuestionAndTellsTheContinuation)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    // Count 0 with 3 done is still treated as in progress, unlike the finite program with all
    // frames done.
    RunOnTracker(kShootingRegularTimeLapse, 0, 10000, 3);
    Answers answers;
    RunGuarded("Proceed to stop?", "Stop", &Answers::Record, &answers);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].message, "Regular-Exposure Time-lapse is in progress. Proceed to stop?");
    EXPECT_EQ(dialogs_[0].proceedText, "Stop");
    // The continuation is not called while the question is open, only from onClose.
    EXPECT_TRUE(answers.calls.empty());
    dialogs_[0].onClose(app::ModalResult::Ok);
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"connected, proceed"}));

    // A failed status read calls the continuation at once with not connected and stop, and adds no
    // dialog.
    link_.Tracker().AddFault(fake::Fault::Refuse("n1"));
    RunGuarded("Proceed to stop?", "Stop", &Answers::Record, &answers);
    EXPECT_EQ(answers.calls, (std::vector<std::string>{"connected, proceed", "not connected, stop"}));
    EXPECT_EQ(dialogs_.size(), 1u);
}

TEST_F(GuardedRunDetailTest, ASecondRequestWhileThePopupIsOpenIsTheOneChecked)
{
    Answers first;
    Answers second;
    // Both requests are made while disconnected, so each opens a popup and popups_ holds two.
    RunGuarded("first?", "Run", &Answers::Record, &first);
    RunGuarded("second?", "Stop", &Answers::Record, &second);
    ASSERT_EQ(popups_.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(Connect());
    RunOnTracker(kShootingAstrophotography, 50, 30000, 3);
    // The popup keeps one continuation: it calls the latest one once when it hides.
    popups_.back().continuation(popups_.back().user, app::kConnectDone);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].message, "Astrophotography is in progress. second?");
    dialogs_[0].onClose(app::ModalResult::Ok);
    // The first request's continuation is never called, not even with a stop.
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(second.calls, (std::vector<std::string>{"connected, proceed"}));
}

} // namespace
