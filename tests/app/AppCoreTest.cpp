/*
 * Drives the global AppCore directly. The fixture resets it, fixes its clock to nowMs_, and
 * records each status and connection message from the default MessageBus in events_. Tests can
 * therefore check both the stored state and what was announced. Store sets the parameters, or
 * none, and then a status of the same mode, so each case starts from a single stored pair.
 */
#include "app/AppCore.h"
#include "app/MessageBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The core's records, messages and texts; the tracker-facing parts (disconnect, status reads,
// the guarded run, the finish notice) are tested with the task runner against the fake tracker.

namespace {

class AppCoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        GetAppCore().ResetForTests();
        GetAppCore().SetClock([this] { return nowMs_; });
        app::MessageBus& bus = app::MessageBus::Default();
        ids_ = {
            bus.Subscribe<QuorStatusChangedMessage>([this](const auto&) { events_.push_back("status"); }),
            bus.Subscribe<QuorConnectionChangedMessage>([this](const auto&) { events_.push_back("connection"); }),
        };
    }
    void TearDown() override
    {
        for (int id : ids_)
            app::MessageBus::Default().Unsubscribe(id);
        GetAppCore().ResetForTests();
    }

    static void Store(int32_t mode, int32_t done, bool withParams, int32_t count)
    {
        GetAppCore().SetParams(withParams ? std::make_unique<TaskParams>(TaskParams{.mode = mode, .count = count})
                                          : nullptr);
        GetAppCore().SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = mode, .done = done}));
    }

    // Wider than 32 bits, so the tick check shows that only the low 32 bits are kept: 0x7654321087
    // stamps as 0x54321087.
    int64_t nowMs_ = 0x7654321087;
    std::vector<std::string> events_;
    std::vector<int> ids_;
};

TEST_F(AppCoreTest, StoringAStatusStampsItsTickClearsStaleAndAlwaysSendsTheMessage)
{
    AppCore& core = GetAppCore();
    core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = 1, .count = 10}));
    EXPECT_TRUE(events_.empty()) << "parameters alone send nothing";

    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 1, .done = 4}));
    EXPECT_EQ(core.GetStatusTick(), 0x54321087u);
    int32_t done = -1;
    EXPECT_TRUE(core.GetDoneCount(done));
    EXPECT_EQ(done, 4);

    // A program start edits the stored status in place and marks it stale.
    TaskStatus& edited = core.EditStatus();
    edited.done = 0;
    // EditStatus hands back the stored object itself, so edits through it change what GetStatus
    // returns.
    EXPECT_EQ(&edited, core.GetStatus());
    EXPECT_TRUE(core.statusStale);
    done = -1;
    // A stale status makes GetDoneCount return false and leaves its out value untouched, -1 here.
    EXPECT_FALSE(core.GetDoneCount(done));
    EXPECT_EQ(done, -1);

    nowMs_ += 5000;
    core.SetStatus(nullptr);
    EXPECT_EQ(core.GetStatus(), nullptr);
    EXPECT_EQ(core.GetStatusTick(), 0x54321087u) << "a null status keeps the old tick";
    // Storing any status, null included, clears the stale mark that EditStatus set.
    EXPECT_FALSE(core.statusStale);
    EXPECT_FALSE(core.GetDoneCount(done));
    // One message per SetStatus, the null one included; neither SetParams call nor EditStatus
    // added any.
    EXPECT_EQ(events_, (std::vector<std::string>{"status", "status"}));
}

TEST_F(AppCoreTest, ATaskIsActiveWhileAProgramRunsWithFramesLeft)
{
    // Per the rows, a task is active when the mode is not 0 and either the count is 0, no
    // parameters are stored, or done is still below count. For example, done 10 of count 10 is
    // inactive, while done 99999 with count 0 is still active.
    struct Case {
        const char* what;
        int32_t mode;
        int32_t done;
        bool withParams;
        int32_t count;
        bool active;
    } const cases[] = {
        {"no program", 0, 0, true, 10, false},
        {"unlimited, whatever was done", 2, 99999, true, 0, true},
        {"frames left", 2, 9, true, 10, true},
        {"all frames done", 2, 10, true, 10, false},
        {"more done than asked", 2, 11, true, 10, false},
        {"a program without known parameters", 3, 5, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.mode, c.done, c.withParams, c.count);
        EXPECT_EQ(GetAppCore().IsTaskActive(), c.active);
    }
    // With no status stored nothing is active, whatever parameters remain from the last case.
    GetAppCore().SetStatus(nullptr);
    EXPECT_FALSE(GetAppCore().IsTaskActive());
}

TEST_F(AppCoreTest, ATaskIsDoneOnlyByAFreshCountEqualToTheRequestedOne)
{
    AppCore& core = GetAppCore();
    // Done needs a fresh status, stored parameters, a non-zero count and done equal to that count;
    // each following line breaks one of these.
    Store(1, 10, true, 10);
    EXPECT_TRUE(core.IsTaskDone());
    core.EditStatus();
    EXPECT_FALSE(core.IsTaskDone()) << "a stale count says nothing";
    Store(1, 9, true, 10);
    EXPECT_FALSE(core.IsTaskDone());
    Store(1, 0, true, 0);
    EXPECT_FALSE(core.IsTaskDone()) << "unlimited";
    Store(1, 10, false, 0);
    EXPECT_FALSE(core.IsTaskDone()) << "no parameters";
}

TEST_F(AppCoreTest, ConnectionStateIsAnnouncedOnEverySet)
{
    AppCore& core = GetAppCore();
    core.SetConnectionState(ConnectionState::Searching);
    // Setting the same state twice still sends two messages, so listeners cannot treat a message
    // as a change.
    core.SetConnectionState(ConnectionState::Searching);
    EXPECT_EQ(core.GetConnectionState(), ConnectionState::Searching);
    EXPECT_EQ(events_, (std::vector<std::string>{"connection", "connection"}));
    EXPECT_EQ(core.Connection(), nullptr);
}

TEST_F(AppCoreTest, AttachingAConnectionEndsTheConnectStateFirst)
{
    AppCore& core = GetAppCore();
    core.SetConnectionState(ConnectionState::Connecting);
    events_.clear();
    bool idleSeen = false;
    // The probe runs while the message is delivered, proving that the state is already Idle and
    // the connection attached by the time listeners hear it.
    const int id = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>([&](const auto&) {
        idleSeen = GetAppCore().GetConnectionState() == ConnectionState::Idle && GetAppCore().Connection();
    });
    core.AttachConnection(std::make_unique<CMC_Quor>());
    app::MessageBus::Default().Unsubscribe(id);
    EXPECT_TRUE(idleSeen);
    // Attaching sends one connection message, not one for leaving Connecting and another for the
    // attach.
    EXPECT_EQ(events_, (std::vector<std::string>{"connection"}));
    // Never connected: dropping it sends nothing to a tracker.
    core.Disconnect(false, false);
    EXPECT_EQ(core.Connection(), nullptr);
}

TEST_F(AppCoreTest, VersionAndEditionTexts)
{
    AppCore& core = GetAppCore();
    EXPECT_EQ(core.VersionText(), "1.5.0");
    struct Case {
        char code;
        const char* model;
        const char* title;
    } const cases[] = {
        {'K', "Kelvane", "Kelvane Console"},
        {'B', "Brisolt", "Brisolt App"},
        {'T', "Tarnquil", "Tarnquil Console"},
        {'X', "", ""},
    };
    // Kelvane is the edition left by ResetForTests, before the loop overwrites it.
    EXPECT_EQ(core.editionCode, EditionCode::Kelvane);
    for (const Case& c : cases) {
        // Any char is cast to EditionCode; the unknown 'X' yields empty model and title rather
        // than an error.
        core.editionCode = static_cast<EditionCode>(c.code);
        EXPECT_EQ(core.ModelName(), c.model) << c.code;
        EXPECT_EQ(core.AppTitle(), c.title) << c.code;
    }
}

} // namespace
