/*
 * Tests the run logic that program pages share, by driving a scripted page that returns a fixed
 * record whose kind and validation error the test chooses. Status refreshes reach the page through
 * the message bus, and the base derives Run or Stop from them, together with editability and which
 * record is shown. DoAction validates the record first, then checks for a saved location on sky
 * programs, then asks before replacing or stopping a running program. The remaining tests cover
 * scrolling back to the top on Refresh and the animated error bar.
 */
#include "programs/Tf_ParamsBase.h"

#include "app/MessageBus.h"
#include "app/QuorStatus.h"
#include "programs/ProgramPageFixture.h"
#include "screens/Tf_Location.h"
#include "ui/Texts.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <utility>

namespace {

// A program page reduced to what the base sees: a record with a given kind and count, an
// error text the test chooses, and a log of the base's calls.
class ScriptedPage : public Tf_ParamsBase {
public:
    // The 3000-pixel-tall child inside the scroll area makes it scrollable, so the Refresh test
    // has a scroll position to reset.
    ScriptedPage()
    {
        btAction->setObjectName("btAction");
        vsb->setObjectName("vsb");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(btAction);
        layout->addWidget(ErrorBar());
        layout->addWidget(vsb);
        auto* tall = new QWidget;
        tall->setMinimumHeight(3000);
        vsb->setWidget(tall);
        vsb->setWidgetResizable(true);
    }

    // Like a real page, it enables its action button only when validation passes and shows the
    // error text. The record has 3 frames, a 2 s period, and a cycle angle of 2 s × rate.
    TaskParams BuildTask(std::string* errorText) override
    {
        ++builds;
        btAction->setEnabled(error.empty());
        ShowError(error);
        if (errorText)
            *errorText = error;
        TaskParams t;
        t.mode = mode;
        t.count = 3;
        t.basePeriod = t.period = 2.0;
        t.exposure = 1.0;
        t.rate = 0.004178074616516597;
        t.cycleAngle = t.period * t.rate;
        t.clockwise = 1;
        return t;
    }
    // Rebuilding after recording the mode runs the same validation path a real page would take
    // when it shows a running record.
    void ShowTaskParams(const TaskParams& record) override
    {
        shown = record.mode;
        BuildTask(nullptr);
    }
    void SetEditable(bool e) override { editable = e; }
    QAbstractButton* GetActionButton() override { return btAction; }
    QScrollArea* GetScrollBox() override { return vsb; }
    int GetShootingMode() const override { return mode; }
    std::string GetProfileKey() const override { return "p.test"; }

    QPushButton* btAction = new QPushButton(this);
    QScrollArea* vsb = new QScrollArea(this);
    int mode = kShootingRegularTimeLapse;
    std::string error;
    bool editable = true;
    // -1 means no running record has been shown since the test last reset it.
    int shown = -1;
    // Counts the calls to BuildTask.
    int builds = 0;
};

class ParamsBaseTest : public ProgramPageFixture {
protected:
    std::string ActionText() const { return page.btAction->text().toStdString(); }

    ScriptedPage page;
};

TEST_F(ParamsBaseTest, RunStateFollowsTheStoredStatusForEveryKindAndCount)
{
    Connect();
    struct Case {
        uint8_t kind;
        int32_t count, done;
        int pageMode;
        const char* action;
    };
    // A finite program counts as running only while fewer frames are done than its count; count 0
    // never ends.
    const Case cases[] = {
        {2, 0, 7, 2, "Stop"},  // unlimited, own kind
        {2, 5, 4, 2, "Stop"},  // frames left
        {2, 5, 5, 2, "Run"},   // all frames taken
        {3, 0, 0, 2, "Run"},   // a Long program on the page opened as Regular
        {3, 0, 0, 3, "Stop"},  // ... and as Long
        {0, 0, 0, 2, "Run"},   // nothing runs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.count << "/" << c.done << " page " << c.pageMode);
        page.mode = c.pageMode;
        RunOnTracker(c.kind, c.count, 2000, c.done);
        // Resetting shown before each refresh shows which cases pass a record to the page.
        page.shown = -1;
        ASSERT_TRUE(RefreshStatus()); // sends the status message the page follows
        const bool running = std::string(c.action) == "Stop";
        EXPECT_EQ(ActionText(), c.action);
        EXPECT_EQ(page.editable, !running);
        EXPECT_EQ(page.shown, running ? c.kind : -1);
        // With no validation error, the button is enabled in every case, whether it reads Run or
        // Stop.
        EXPECT_TRUE(page.btAction->isEnabled());
    }
}

// BuildTask disables the button because of the error, yet the base leaves Stop usable so that a
// running record which fails the checks can still be stopped.
TEST_F(ParamsBaseTest, StopStaysUsableForARunningRecordThatFailsThePagesChecks)
{
    Connect();
    page.error = "Invalid Speed";
    RunOnTracker(2, 0, 2000, 0);
    ASSERT_TRUE(RefreshStatus());
    EXPECT_EQ(ActionText(), "Stop");
    EXPECT_TRUE(page.btAction->isEnabled());
}

TEST_F(ParamsBaseTest, AValidationErrorIsToastedBeforeTheLocationTestAndNothingReachesTheTracker)
{
    Connect();
    page.mode = kShootingAstrophotography;
    page.error = "Invalid Speed";
    // Astrophotography also needs a location, but the validation error is toasted first, so no
    // dialog opens and no memory operation happens.
    page.DoAction();
    EXPECT_EQ(LastToast(), "Invalid Speed");
    EXPECT_TRUE(dialogs_.Dialogs().empty());
    EXPECT_TRUE(Ops().empty());
}

TEST_F(ParamsBaseTest, SkyProgramsNeedASavedLocationTheTimeLapsesDoNot)
{
    Connect();
    // However the dialog is closed, the location page follows.
    for (auto [mode, answer] : {std::pair{1, ui::ModalResult::Ok}, std::pair{4, ui::ModalResult::Cancel}}) {
        page.mode = mode;
        page.DoAction();
        ASSERT_TRUE(dialogs_.HasOpen());
        const std::string name = mode == 1 ? "Astrophotography" : "Astro Time-lapse";
        EXPECT_EQ(dialogs_.LastMessage(), name + " requires location to be set. Please check location settings.");
        // The location dialog has a single button, and either answer leads to the location page.
        EXPECT_EQ(dialogs_.Dialogs().back().request.buttons.size(), 1u);
        dialogs_.Answer(answer);
        EXPECT_EQ(ui.Shown(), GetLocationForm());
        GetLocationForm()->Close();
        EXPECT_TRUE(Ops().empty());
    }
    // A Long-Exposure time-lapse runs without a saved location.
    page.mode = kShootingLongTimeLapse;
    page.DoAction();
    EXPECT_EQ(TrackerProgram(), kShootingLongTimeLapse);
    EXPECT_EQ(ActionText(), "Stop");

    SetLocationSaved(true);
    page.mode = kShootingAstroTimeLapse;
    page.DoAction(); // the Long program is active: the runner asks first
    ASSERT_TRUE(dialogs_.HasOpen());
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), kShootingAstroTimeLapse);
}

TEST_F(ParamsBaseTest, StopAsksWritesZeroAndTheStoredStatusShowsNoProgram)
{
    Connect();
    RunOnTracker(2, 0, 2000, 3);
    ASSERT_TRUE(RefreshStatus());
    ASSERT_EQ(ActionText(), "Stop");

    page.DoAction();
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Regular-Exposure Time-lapse is in progress. Proceed to stop?");
    dialogs_.Answer(ui::ModalResult::Cancel);
    // Cancel writes nothing: program 2 keeps running and the button still reads Stop.
    EXPECT_EQ(TrackerProgram(), 2);
    EXPECT_EQ(ActionText(), "Stop");

    page.DoAction();
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), 0);
    EXPECT_EQ(GetAppCore().GetStatus()->mode, 0);
    // After the stop the core keeps a status with mode 0 but marks it stale, so the next refresh
    // reads it again.
    EXPECT_TRUE(GetAppCore().statusStale);
    EXPECT_EQ(ActionText(), "Run");
    EXPECT_TRUE(page.editable);
}

TEST_F(ParamsBaseTest, StopOfAProgramWhoseFramesAreAllTakenOnlySaysItIsDone)
{
    Connect();
    RunOnTracker(2, 5, 2000, 4);
    ASSERT_TRUE(RefreshStatus());
    ASSERT_EQ(ActionText(), "Stop");
    // The stored status still says a frame is left, but the tracker has taken it; the action finds
    // that out by reading, and writes nothing.
    RunOnTracker(2, 5, 2000, 5); // meanwhile the last frame was taken
    page.DoAction();
    EXPECT_FALSE(dialogs_.HasOpen());
    EXPECT_EQ(LastToast(), "Regular-Exposure Time-lapse already done");
    EXPECT_EQ(ActionText(), "Run");
    for (const MemoryOp& op : Ops())
        EXPECT_EQ(op.kind, 'r');
}

TEST_F(ParamsBaseTest, AFailedStopStillShowsNoProgramThenSaysSoAndDisconnects)
{
    Connect(Firmware(3, 10), test_times::kLostReplyTimeoutMs);
    RunOnTracker(2, 0, 2000, 0);
    ASSERT_TRUE(RefreshStatus());
    page.DoAction();
    // The fault is added after the dialog opened, so only the stop write gets no reply and times
    // out.
    Tracker().AddFault(fake::Fault::Silent());
    dialogs_.Answer(ui::ModalResult::Ok);
    // Even though the write failed, the page and the stored status show no program; the failure is
    // reported, and the connection is dropped.
    EXPECT_EQ(ActionText(), "Run");
    EXPECT_EQ(GetAppCore().GetStatus()->mode, 0);
    EXPECT_EQ(LastToast(), "Communication error");
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
}

TEST_F(ParamsBaseTest, RefreshScrollsTheRowsToTheTop)
{
    page.resize(480, 600);
    page.vsb->verticalScrollBar()->setValue(500);
    page.Refresh();
    EXPECT_EQ(page.vsb->verticalScrollBar()->value(), 0);
}

TEST_F(ParamsBaseTest, TheErrorBarOpensForATextAndClosesForNone)
{
    page.resize(480, 600);
    page.ShowError("Invalid Speed");
    EXPECT_EQ(page.ErrorLabel()->text().toStdString(), "Invalid Speed");
    // The bar opens with an animation, so the test waits until it reaches its open height.
    EXPECT_TRUE(pages::WaitUntil([&] { return page.ErrorBar()->Height() >= 50.0; }));
    page.ShowError("Another");
    EXPECT_GE(page.ErrorBar()->Height(), 50.0);
    // A text again while the bar is closing: it ends open, showing that text.
    page.ShowError("");
    page.ShowError("x");
    pages::ProcessEventsFor(400);
    EXPECT_GE(page.ErrorBar()->Height(), 50.0);
    // Cleared again while it is opening: it ends closed.
    page.ShowError("");
    page.ShowError("y");
    page.ShowError("");
    // The height is checked again after a further wait, to show that the bar stays closed rather
    // than passing through zero while still animating.
    EXPECT_TRUE(pages::WaitUntil([&] { return page.ErrorBar()->height() == 0; }));
    pages::ProcessEventsFor(300);
    EXPECT_EQ(page.ErrorBar()->height(), 0);
}

} // namespace
