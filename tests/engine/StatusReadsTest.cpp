/*
 * Drives the core's status refresh and status check against a fake tracker and checks what each
 * one stores. RunOnTracker sets a program running on the fake. RefreshStatus then reads the
 * status, and also the parameters while a program runs. CheckStatus reads the status alone. Each
 * successful store adds one "status" entry to events_, so the event list shows how many stores
 * took place. A failed read leaves both records as they were, and without a connection nothing is
 * read.
 */
#include "CoreFixture.h"

#include "engine/QuorManager.h"

// The on-demand reads of the task status (and parameters) into the core, against the fake.

namespace {

class StatusReadsTest : public CoreFixture {};

TEST_F(StatusReadsTest, RefreshReadsParametersOnlyWhileAProgramRuns)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    AppCore& core = GetAppCore();
    // The 30000 comes back as basePeriod 30.0, so the fake holds the period in milliseconds and
    // the core keeps seconds; 50 becomes the count and 7 the frames done.
    RunOnTracker(kShootingAstrophotography, 50, 30000, 7);
    ASSERT_TRUE(RefreshStatus());
    ASSERT_NE(core.GetParams(), nullptr);
    EXPECT_EQ(core.GetParams()->count, 50);
    EXPECT_EQ(core.GetParams()->basePeriod, 30.0);
    EXPECT_EQ(core.GetStatus()->mode, kShootingAstrophotography);
    EXPECT_EQ(core.GetStatus()->done, 7);
    EXPECT_EQ(events_, (std::vector<std::string>{"status"}));

    // No program: the parameters held before go, and the tracker is not asked for any.
    link_.Tracker().WithDevice([](fake::FakeDevice& d) { d.StartProgram(0); });
    // Clearing the request log first lets the loop below see only the reads made by this refresh.
    link_.Tracker().ClearRequests();
    core.EditStatus();
    // Moving the fake clock on by 1234 ms shows that the status tick is taken at the time of the
    // refresh.
    nowMs_ += 1234;
    ASSERT_TRUE(RefreshStatus());
    EXPECT_EQ(core.GetParams(), nullptr);
    EXPECT_EQ(core.GetStatus()->mode, 0);
    EXPECT_EQ(core.GetStatusTick(), static_cast<uint32_t>(nowMs_));
    EXPECT_FALSE(core.statusStale);
    // The status fields lie below address 32, so any read at 32 or above would be a parameter
    // read.
    for (const MemoryOp& op : Ops())
        EXPECT_TRUE(op.address < 32) << op << ": only the status fields are read";
    EXPECT_EQ(events_, (std::vector<std::string>{"status", "status"}));
}

TEST_F(StatusReadsTest, AFailedParameterReadStoresNeitherRecord)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    AppCore& core = GetAppCore();
    RunOnTracker(kShootingRegularTimeLapse, 10, 5000, 1);
    ASSERT_TRUE(RefreshStatus());
    const TaskStatus* before = core.GetStatus();
    events_.clear();
    // The status read takes 9 byte reads; the parameter read fails at its first byte.
    fake::Fault parameterRead = fake::Fault::Refuse("n1", 1);
    parameterRead.skip = 9;
    link_.Tracker().AddFault(parameterRead);

    // The status pointer is unchanged and the parameters from the first refresh remain, so a
    // refresh stores both records or neither.
    EXPECT_FALSE(RefreshStatus());
    EXPECT_EQ(core.GetStatus(), before);
    EXPECT_NE(core.GetParams(), nullptr);
    // No event is raised either, since nothing was stored.
    EXPECT_TRUE(events_.empty());
}

TEST_F(StatusReadsTest, CheckReadsTheStatusAloneAndKeepsTheParameters)
{
    ASSERT_NO_FATAL_FAILURE(Connect());
    AppCore& core = GetAppCore();
    // The hand-set parameters carry a mode that differs from the running program's mode, so any
    // overwrite would show.
    core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = kShootingLongTimeLapse, .count = 99}));
    RunOnTracker(kShootingAstroTimeLapse, 20, 4000, 2);
    events_.clear();

    ASSERT_TRUE(CheckStatus());
    EXPECT_EQ(core.GetStatus()->mode, kShootingAstroTimeLapse);
    EXPECT_EQ(core.GetParams()->mode, kShootingLongTimeLapse) << "left as they were";
    EXPECT_EQ(events_, (std::vector<std::string>{"status"}));
    // Nine operations match the nine byte reads of the status alone, with no parameter read.
    EXPECT_EQ(Ops().size(), 9u) << "kind, two voltages, frames done";

    // A refusal at the first read makes the check fail without adding an event.
    link_.Tracker().AddFault(fake::Fault::Refuse("n1"));
    EXPECT_FALSE(CheckStatus());
    EXPECT_EQ(events_, (std::vector<std::string>{"status"}));
}

TEST_F(StatusReadsTest, WithoutAConnectionNothingIsReadOrStored)
{
    EXPECT_FALSE(RefreshStatus());
    EXPECT_FALSE(CheckStatus());
    std::unique_ptr<TaskStatus> status;
    std::unique_ptr<TaskParams> params;
    // Called directly with nullptr in place of a connection, the combined read also reports
    // failure.
    EXPECT_FALSE(ReadStatusAndParams(nullptr, status, params));
    EXPECT_EQ(GetAppCore().GetStatus(), nullptr);
    EXPECT_TRUE(events_.empty());
}

} // namespace
