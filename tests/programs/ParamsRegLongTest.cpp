// The Regular- and Long-Exposure Time-lapse page against the fake tracker: its linked rows and
// swing rows, the checks of its record, the record that reaches the tracker's memory, a
// running program shown and stopped, and its profiles.

#include "programs/ProgramButtons.h"
#include "programs/Tf_ParamsRegLong.h"

#include "app/QuorStatus.h"
#include "foundation/KVStore.h"
#include "foundation/TextFormat.h"
#include "programs/Tf_ParamsATL.h"
#include "programs/TimeLapsePageFixture.h"
#include "screens/Tf_Main.h"
#include "screens/Tfr_StatusFooter.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the one Tf_ParamsRegLong page in both roles, Regular and Long, through the
// TimeLapsePageFixture helpers. Open gives a page in the role asked for, Fix ticks a row's check
// and types into its box, and Look, Box, Check, Switch and Action read the widgets back. Most
// tests fix rows, then read the derived rows, the error text and the Run button. Some then trigger
// the action against a connected fake tracker and read its memory, program kind and the toast.
// Tests that loop over cases forget the settings or reset the core first, since a reopened page
// brings back its earlier ticks.
class ParamsRegLongTest : public TimeLapsePageFixture<Tf_ParamsRegLong> {
protected:
    Tf_ParamsRegLong& Open(bool regular)
    {
        // Each call opens the page anew in the role given: Open(false) after Open(true) in the
        // first test shows the Long caption and exposure rows.
        return OpenPage([regular](Tf_ParamsRegLong& page) { page.regular = regular; });
    }
    // The swing count sits in the frame tbSwings, which the tests find hidden until a swing range
    // other than 0 is fixed.
    bool SwingCountShown() const { return !Find<QFrame>("tbSwings")->isHidden(); }
    bool Shown(const char* name) const { return !Find<QWidget>(name)->isHidden(); }

    // A frame period and a speed: the least that determines the task.
    void Determine(double interval, double speedDph)
    {
        // Ticking the frame period and the speed fixes two independent rows; the others are then
        // derived, and Run becomes available.
        Fix("cbInterval", "sbInterval", interval);
        Fix("cbSpeed", "numbox", speedDph);
    }
};

TEST_F(ParamsRegLongTest, TheFirstOpeningsShowTheDefaultsOfEachProgram)
{
    Tf_ParamsRegLong& page = Open(true);
    EXPECT_EQ(page.Caption(), "Regular-Exposure Time-lapse");
    EXPECT_EQ(Find<QLabel>("HeaderLabel")->text().toStdString(), "Regular-Exposure Time-lapse");
    EXPECT_EQ(Combo("cbFps")->currentText().toStdString(), "30 (NTSC)");
    EXPECT_TRUE(Shown("lbFixedExposure"));
    EXPECT_FALSE(Shown("layExposure"));
    struct Row {
        const char* check;
        const char* box;
        double value;
    };
    // On a first opening every row is unticked and shows its default, and all six share one look
    // apart from the value.
    for (const Row& r : {Row{"cbShootTime", "sbShootTimeHr", 1}, Row{"cbVideoTime", "sbVideoTime", 10},
                         Row{"cbPictures", "sbPictures", 150}, Row{"cbInterval", "sbInterval", 4},
                         Row{"cbSwingRange", "sbSwingRange", 30}, Row{"cbSpeed", "numbox", 90}})
        EXPECT_EQ(Look(r.check, r.box), (RowLook{false, r.value, false, true, false})) << r.check;
    // One swing is the default, but the count stays hidden until a swing range is fixed.
    EXPECT_EQ(Box("sbSwings")->Value(), 1);
    EXPECT_FALSE(SwingCountShown());
    EXPECT_TRUE(Switch("swClockwise")->isChecked());
    // Nothing determines the task yet: Run waits, and no error is shown for it.
    EXPECT_FALSE(Action()->isEnabled());
    EXPECT_EQ(ErrorText(), "");

    // The Long role has its own defaults: a 120 s frame period and an exposure one second shorter,
    // 119 s.
    Open(false);
    EXPECT_EQ(page_->Caption(), "Long-Exposure Time-lapse");
    EXPECT_FALSE(Shown("lbFixedExposure"));
    EXPECT_TRUE(Shown("layExposure"));
    EXPECT_EQ(Box("sbInterval")->Value(), 120);
    EXPECT_EQ(Box("sbExposure")->Value(), 119);
}

// Ticks and inputs, each from a first start of the Regular page.
TEST_F(ParamsRegLongTest, TheLinkedRows)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"photos and a frame period give the video length and the total time",
         [this] {
             Fix("cbPictures", "sbPictures", 150);
             Fix("cbInterval", "sbInterval", 4);
         },
         [this] {
             // 150 photos at 30 frames per second give 5 s of video; 150 photos every 4 s give 600
             // s, shown in hours as 600/3600.
             EXPECT_EQ(Look("cbVideoTime", "sbVideoTime"), (RowLook{false, 5, true, false, false}));
             EXPECT_EQ(Look("cbShootTime", "sbShootTimeHr"), (RowLook{false, 600.0 / 3600, true, false, false}));
             EXPECT_EQ(Look("cbPictures", "sbPictures"), (RowLook{true, 150, true, true, true}));
             EXPECT_FALSE(Action()->isEnabled()); // no speed yet
         }},
        {"a frame period and a speed determine the task",
         [this] { Determine(4, 90); },
         [this] {
             EXPECT_TRUE(Action()->isEnabled());
             EXPECT_EQ(page_->BuildTask(nullptr).count, 0); // no photo count: until stopped
         }},
        {"the total time and a speed give the total angle: the swing range cannot be ticked",
         [this] {
             // The total time (1 h) times the speed (90 degrees per hour) already fixes the total
             // angle at 90 degrees, so the swing range, also an angle, cannot be ticked as well.
             Check("cbShootTime")->setChecked(true);
             Check("cbSpeed")->setChecked(true);
         },
         [this] {
             EXPECT_FALSE(Check("cbSwingRange")->isEnabled());
             EXPECT_EQ(Look("cbSwingRange", "sbSwingRange"), (RowLook{false, 30, false, false, false}));
         }},
        {"a swing range shows the swing count under it",
         [this] { Fix("cbSwingRange", "sbSwingRange", 45); },
         [this] {
             EXPECT_TRUE(SwingCountShown());
             EXPECT_TRUE(Box("sbSwings")->isEnabled());
         }},
        {"a swing range of 0 turns nowhere and counts no swings",
         [this] {
             // With a range of 0 degrees, 150 photos every 4 s turn 0 degrees in total, so the
             // derived speed is 0.
             Fix("cbSwingRange", "sbSwingRange", 0);
             Fix("cbInterval", "sbInterval", 4);
             Fix("cbPictures", "sbPictures", 150);
         },
         [this] {
             EXPECT_FALSE(SwingCountShown());
             EXPECT_EQ(Look("cbSpeed", "numbox"), (RowLook{false, 0, true, false, false}));
         }},
        {"a speed the solver refuses is not taken",
         [this] {
             Fix("cbInterval", "sbInterval", 4);
             Fix("cbSwingRange", "sbSwingRange", 30);
             Fix("cbSpeed", "numbox", 0); // no angle per frame for 30 degrees: the count would divide by zero
         },
         [this] {
             // The refused value leaves the speed unticked at 0 and Run disabled, while the swing
             // range keeps its tick.
             EXPECT_EQ(Look("cbSpeed", "numbox"), (RowLook{false, 0, false, true, false}));
             EXPECT_EQ(Look("cbSwingRange", "sbSwingRange"), (RowLook{true, 30, true, true, true}));
             EXPECT_FALSE(Action()->isEnabled());
         }},
        {"the frame rate changes the video length",
         [this] {
             Fix("cbPictures", "sbPictures", 150);
             Fix("cbInterval", "sbInterval", 4);
             // 150 photos filling 6 s of video instead of 5 means index 0 of cbFps is 25 frames
             // per second.
             Combo("cbFps")->setCurrentIndex(0);
         },
         [this] { EXPECT_EQ(Box("sbVideoTime")->Value(), 6); }},
        {"the swing count changes the swing range's angle",
         [this] {
             Fix("cbSwingRange", "sbSwingRange", 30);
             // Three swings of 30 degrees make 90 degrees in total; 901 photos leave 900 intervals
             // of 4 s, one hour, so the speed is 90 degrees per hour.
             Type("sbSwings", 3);
             Fix("cbInterval", "sbInterval", 4);
             Fix("cbPictures", "sbPictures", 901); // 90 degrees in 900 steps of 0.1 every 4 s
         },
         [this] { EXPECT_EQ(Look("cbSpeed", "numbox"), (RowLook{false, 90, true, false, false})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings are forgotten before each opening so the ticks of the previous case, which a
        // reopened page restores, do not carry over.
        ForgetSettings();
        Open(true);
        c.act();
        c.expect();
    }
}

// However the action is triggered, a record the page cannot determine never reaches the tracker.
TEST_F(ParamsRegLongTest, AnUndeterminedRecordIsNeverSent)
{
    Connect();
    Tf_ParamsRegLong& page = Open(true);
    Fix("cbPictures", "sbPictures", 150);
    // Only the photo count is fixed, so the button is disabled; DoAction is called directly to get
    // round it.
    ASSERT_FALSE(Action()->isEnabled());
    page.DoAction();
    // The refusal comes as a toast, while the page's error text stays empty, as it did for the
    // undetermined defaults.
    EXPECT_EQ(LastToast(), "Not enough values fixed to determine the program");
    EXPECT_FALSE(AnythingWritten());
    // Program kind 0 is what the tracker reports with nothing running, as after the stop in a
    // later test.
    EXPECT_EQ(TrackerProgram(), 0);
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(ParamsRegLongTest, TheChecksOfTheLongExposureRecord)
{
    struct Case {
        double exposure, interval, speed;
        std::string error;
        bool exposureMark, speedMark;
    };
    // 119 s of exposure in a 119.4 s frame leaves 0.4 s, under the 0.5 s minimum, and marks the
    // exposure; 119.5 leaves exactly 0.5 and passes. A speed of 0 asks for no turn between frames.
    // At 60 degrees per hour, 30 s of exposure in a 40 s frame passes, while a 31 s frame leaves 1
    // s for the turn and marks the speed.
    const Case cases[] = {
        {119, 119.4, 0, "Frame period must be at least 0,5 seconds longer than exposure", true, false},
        {119, 119.5, 0, "", false, false},
        {30, 40, 60, "", false, false},
        {30, 31, 60, "Speed too fast for frame period and exposure", false, true},
    };
    // A comma separator makes the page write 0,5 in its message; the separator is set back at the
    // end of the test.
    SetDecimalSeparator(",");
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        Tf_ParamsRegLong& page = Open(false);
        Type("sbExposure", c.exposure);
        Determine(c.interval, c.speed);
        EXPECT_EQ(ErrorText(), c.error);
        EXPECT_EQ(Shown("Rect_t_exposure"), c.exposureMark);
        EXPECT_EQ(Shown("rectErr"), c.speedMark);
        EXPECT_EQ(Action()->isEnabled(), c.error.empty());
        // Requests are cleared for each case so that AnythingWritten sees only what this case's
        // DoAction sends.
        Tracker().ClearRequests();
        // A refused record is triggered directly to check that the toast repeats the error text
        // and nothing reaches the tracker.
        if (!c.error.empty()) {
            page.DoAction();
            EXPECT_EQ(LastToast(), c.error);
            EXPECT_FALSE(AnythingWritten());
        }
    }
    SetDecimalSeparator("");
}

// 200000 degrees in one frame period: more motor counts than the tracker's field holds on an
// axis of ten times the usual counts, refused with a text instead of sent wrapped.
TEST_F(ParamsRegLongTest, ValuesTheTrackerCannotHoldAreRefusedNotWrapped)
{
    fake::FakeDeviceConfig fine = Firmware(3, 10);
    // Ten times the counts per revolution on the first axis turns the same angle into ten times as
    // many counts.
    fine.axes[0].countsPerRev *= 10;
    ConnectTo(fine);
    Tf_ParamsRegLong& page = Open(true);
    // The error shows as soon as the record is determined, because the connected tracker's counts
    // are already known.
    Determine(999999, 720);
    EXPECT_EQ(ErrorText(), "Values too large for the tracker");
    EXPECT_FALSE(Action()->isEnabled());
    page.DoAction();
    EXPECT_EQ(LastToast(), "Values too large for the tracker");
    EXPECT_FALSE(AnythingWritten());
}

// Before the connection the tracker's units are not known: the record is checked again once
// the connect popup has connected, and refused then.
TEST_F(ParamsRegLongTest, ARecordBuiltBeforeTheConnectionIsCheckedAgainstTheConnectedTracker)
{
    Open(true);
    Determine(999999, 720);
    // With no connection the same values pass, and Run is enabled.
    ASSERT_TRUE(Action()->isEnabled());
    // Clicking Run without a connection records a connect popup instead of writing anything.
    Action()->click();
    ASSERT_EQ(popups_.size(), 1u);
    fake::FakeDeviceConfig fine = Firmware(3, 10);
    fine.axes[0].countsPerRev *= 10;
    ConnectTo(fine);
    // The continuation is called by hand, as the popup would call it, once the finer tracker is
    // connected; the page then checks the record again and refuses it.
    popups_[0].continuation(popups_[0].user, app::kConnectDone);
    EXPECT_EQ(LastToast(), "Values too large for the tracker");
    EXPECT_FALSE(AnythingWritten());
    EXPECT_EQ(TrackerProgram(), 0);
}

// The record that reaches the tracker's memory, byte for byte.
TEST_F(ParamsRegLongTest, RunWritesTheRecordIntoTheTrackersMemory)
{
    struct Case {
        const char* name;
        bool regular;
        uint8_t minor;
        std::function<void()> set;
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> memory;
    };
    // Each case lists addresses with the bytes expected there, low byte first, the order in which
    // the fixture's PokeLE writes values.
    const Case cases[] = {
        {"regular, 150 photos every 4 s at 90 degrees per hour, firmware 3.9", true, 9,
         [this] {
             Determine(4, 90);
             Fix("cbPictures", "sbPictures", 150);
         },
         {{36, {0x45, 0x01, 0, 0}}, // timer period 325
          {40, {0}},                 // clockwise
          {44, {5, 0, 0, 0}},        // 0.5 s
          {48, {4, 0, 0, 0}},        // 4 s
          {52, {150, 0, 0, 0}},
          {56, {0}},
          {64, {0, 0, 0, 0}},
          {68, {0x20, 0x03, 0, 0}}, // 0.1 degree: 800 counts
          {72, {0}}}},
        {"the same on firmware 3.10", true, 10,
         [this] {
             // Firmware 3.10 stores the frame period at 48 in milliseconds (4000 as A0 0F) where
             // 3.9 stores whole seconds, and it also has a byte at 416 that this case checks.
             Determine(4, 90);
             Fix("cbPictures", "sbPictures", 150);
         },
         {{36, {0x45, 0x01, 0, 0}}, {44, {5, 0, 0, 0}}, {48, {0xA0, 0x0F, 0, 0}}, {52, {150, 0, 0, 0}},
          {68, {0x20, 0x03, 0, 0}}, {416, {0}}}},
        {"long, 30 s every 40 s at 90 degrees per hour until stopped, firmware 3.9", false, 9,
         [this] {
             // The 30 s exposure goes to 44 in tenths, 300, in both firmware versions checked
             // here.
             Type("sbExposure", 30);
             Determine(40, 90);
         },
         {{36, {0x45, 0x01, 0, 0}}, // timer period 325
          {44, {0x2C, 0x01, 0, 0}}, // 300 tenths
          {48, {40, 0, 0, 0}},      // 40 s
          {52, {0, 0, 0, 0}},       // no photo count
          {56, {0}},
          {68, {0x40, 0x1F, 0, 0}}}}, // 1 degree: 8000 counts
        {"long, 30 s every 40 s at 90 degrees per hour, two swings of 45 degrees, anticlockwise, WiFi off",
         false, 10,
         [this] {
             // Unticking clockwise writes 1 at 40, and ticking WiFi off writes 1 at 72, where the
             // first case has 0 at both.
             Type("sbExposure", 30);
             Determine(40, 90);
             Fix("cbSwingRange", "sbSwingRange", 45);
             Type("sbSwings", 2);
             Switch("swClockwise")->setChecked(false);
             Switch("swWifiOffOnStart")->setChecked(true);
         },
         {{36, {0x45, 0x01, 0, 0}},     // timer period 325
          {40, {1}},                     // anticlockwise
          {44, {0x2C, 0x01, 0, 0}},     // 300 tenths
          {48, {0x40, 0x9C, 0, 0}},     // 40000 ms
          {52, {90, 0, 0, 0}},          // 90 degrees at 90 degrees per hour: an hour of 40 s frames
          {56, {1}},
          {60, {45, 0, 0, 0}},
          {68, {0x40, 0x1F, 0, 0}},     // 1 degree: 8000 counts
          {72, {1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset core, forgotten settings and a new connection, so neither
        // the Stop state nor the ticks of the previous case carry over.
        GetAppCore().ResetForTests();
        ForgetSettings();
        Connect(3, c.minor);
        Open(c.regular);
        c.set();
        // An empty toast means the run was not refused, and the button then reads Stop.
        Action()->click();
        EXPECT_EQ(LastToast(), "");
        EXPECT_EQ(TrackerProgram(), c.regular ? kShootingRegularTimeLapse : kShootingLongTimeLapse);
        for (const auto& [address, bytes] : c.memory)
            EXPECT_EQ(Memory(address, static_cast<int>(bytes.size())), bytes) << address;
        EXPECT_EQ(ActionText(), "Stop");
    }
    // The WiFi goes off with the start: the connection is dropped.
    EXPECT_EQ(GetAppCore().Connection(), nullptr);
}

TEST_F(ParamsRegLongTest, AnotherRunningProgramIsReplacedOnlyAfterConfirmation)
{
    Connect();
    // An Astrophotography program runs on the tracker with no count limit, a base period of 4000
    // and two frames done.
    RunOnTracker(kShootingAstrophotography, 0, 4000, 2);
    Open(true);
    Determine(4, 90);
    Action()->click();
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Astrophotography is in progress. Run a new Regular-Exposure Time-lapse?");
    // Cancel leaves the running program and the page's button as they were.
    dialogs_.Answer(ui::ModalResult::Cancel);
    EXPECT_EQ(TrackerProgram(), kShootingAstrophotography);
    EXPECT_EQ(ActionText(), "Run");

    // A second click asks again, and Ok replaces the other program with this one.
    Action()->click();
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), kShootingRegularTimeLapse);
    EXPECT_EQ(ActionText(), "Stop");
}

// A Long program of 150 photos every 4 s turning 0.1 degree each: the page opened as Regular
// offers a new run, opened as Long shows the running program locked and stops it.
TEST_F(ParamsRegLongTest, OpenedWhileItsProgramRunsItShowsThatProgramLockedAndStopsIt)
{
    Connect();
    // The running program's record: timer period 325, 20 tenths of exposure (2 s) and 800 counts,
    // 0.1 degree per frame as in the written records above.
    Tracker().WithDevice([](fake::FakeDevice& d) {
        d.Memory().PokeLE(36, 325, 4);
        d.Memory().PokeLE(44, 20, 4);
        d.Memory().PokeLE(68, 800, 4);
    });
    // 150 photos on a base period of 4000, three done; the status is then refreshed so that the
    // page sees which program runs.
    RunOnTracker(kShootingLongTimeLapse, 150, 4000, 3);
    ASSERT_TRUE(RefreshStatus());

    // Opened as Regular, the running Long program is another program: the page offers Run and its
    // rows stay editable.
    Open(true);
    EXPECT_EQ(ActionText(), "Run");
    EXPECT_TRUE(Check("cbInterval")->isEnabled());

    Tf_ParamsRegLong& page = Open(false);
    EXPECT_EQ(ActionText(), "Stop");
    EXPECT_TRUE(Action()->isEnabled());
    EXPECT_EQ(Box("sbExposure")->Value(), 2);
    // 150 frames of 4 s give 600 s, a sixth of an hour; 149 turns of 0.1 degree between 150 photos
    // give 14.9 degrees; 0.1 degree every 4 s is 90 degrees per hour.
    EXPECT_NEAR(Box("sbShootTimeHr")->Value(), 1.0 / 6, 1e-4);
    EXPECT_EQ(Box("sbVideoTime")->Value(), 5);
    EXPECT_EQ(Box("sbPictures")->Value(), 150);
    EXPECT_EQ(Box("sbInterval")->Value(), 4);
    EXPECT_NEAR(Box("sbSwingRange")->Value(), 14.9, 0.01);
    EXPECT_EQ(Box("sbSwings")->Value(), 1);
    EXPECT_NEAR(Box("numbox")->Value(), 90, 0.1);
    for (const char* name : {"cbShootTime", "cbVideoTime", "cbPictures", "cbInterval", "cbSwingRange", "cbSpeed"})
        EXPECT_FALSE(Check(name)->isEnabled()) << name;
    for (const char* name : {"swClockwise", "swWifiOffOnStart"})
        EXPECT_FALSE(Switch(name)->isEnabled()) << name;
    for (const char* name : {"sbExposure", "sbShootTimeHr", "sbPictures", "sbInterval", "sbSwings", "numbox"})
        EXPECT_FALSE(Box(name)->isEnabled()) << name;
    // Profiles cannot be picked while the running program is shown.
    EXPECT_FALSE(Find<QWidget>("ProfileList")->isEnabled());

    Action()->click();
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Long-Exposure Time-lapse is in progress. Proceed to stop?");
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), 0);
    EXPECT_EQ(ActionText(), "Run");
    // After the stop the page no longer treats the program as its own and unlocks its rows.
    EXPECT_FALSE(page.IsOwnProgramRunning());
    EXPECT_TRUE(Box("sbExposure")->isEnabled());
}

TEST_F(ParamsRegLongTest, ProfilesOfEachProgramKeepTheirTicks)
{
    Tf_ParamsRegLong& regular = Open(true);
    Fix("cbShootTime", "sbShootTimeHr", 2);
    Fix("cbPictures", "sbPictures", 300);
    Fix("cbSpeed", "numbox", 45);
    regular.SaveProfile("dusk");
    // The three rows ticked above, total time, photos and speed, are saved as this selects text.
    EXPECT_EQ(regular.SelectsText(), "T_Total;N_Cycles;V_Total");

    Tf_ParamsRegLong& long_ = Open(false);
    EXPECT_EQ(long_.SelectsText(), ""); // the Long page's own automatic profile
    Type("sbExposure", 20);
    // The Long profile of the same name goes under its own key and leaves the Regular one alone.
    Determine(30, 30);
    long_.SaveProfile("dusk");

    Open(true);
    EXPECT_EQ(page_->SelectsText(), "T_Total;N_Cycles;V_Total"); // the automatic profile
    // Unticking the speed before loading shows that the profile's selects text brings the tick
    // back.
    Check("cbSpeed")->setChecked(false);
    page_->LoadProfile("dusk");
    EXPECT_EQ(page_->SelectsText(), "T_Total;N_Cycles;V_Total");
    EXPECT_EQ(Box("numbox")->Value(), 45);
    EXPECT_EQ(page_->CurrentProfileName(), "dusk");

    // The Regular section has no exposure, so the default -1 comes back; the Long section holds 20
    // and its two ticked rows, frame period and speed.
    KVStore store(true);
    EXPECT_EQ(store.GetSectionDouble(store.FindOrAddSection("p.reg", "name", "dusk"), "T_Exposure", -1), -1);
    EXPECT_EQ(store.GetSectionDouble(store.FindOrAddSection("p.long", "name", "dusk"), "T_Exposure", -1), 20);
    EXPECT_EQ(store.GetSectionString(store.FindOrAddSection("p.long", "name", "dusk"), "selects", ""),
              "T_Cycle;V_Total");
}

TEST_F(ParamsRegLongTest, AStoredSelectsTicksOnlyWhatFitsTogether)
{
    {
        KVStore store(false);
        const KVStore::SectionRef section = store.FindOrAddSection("p.reg", "name", "stored");
        store.SetSectionString(section, "name", "stored");
        // Three rows that fix one another: total time, photo count and frame period.
        store.SetSectionString(section, "selects", "T_Total;N_Cycles;T_Cycle");
        store.Save();
    }
    Tf_ParamsRegLong& page = Open(true);
    page.LoadProfile("stored");
    // Loading keeps the first two ticks and drops the frame period, which is derived from them
    // instead.
    EXPECT_EQ(page.SelectsText(), "T_Total;N_Cycles");
    EXPECT_EQ(Box("sbInterval")->Value(), 24); // 1 h in 150 photos
}

// The main menu opens the one time-lapse page in the role of the button pressed.
TEST_F(ParamsRegLongTest, TheMainMenuOpensThePageInTheRoleOfItsButton)
{
    Tf_Main menu;
    AttachProgramPages(menu);
    struct Step {
        QToolButton* button;
        std::string caption;
        const char* key;
    };
    for (const Step& step : {Step{menu.btParamsReg, "Regular-Exposure Time-lapse", "p.reg"},
                             Step{menu.btParamsLong, "Long-Exposure Time-lapse", "p.long"},
                             Step{menu.btParamsATL, "Astro Time-lapse", "p.atl"}}) {
        SCOPED_TRACE(step.caption);
        // Every open form is closed first, so the top form after the click is the page that this
        // button opened.
        app::GetFormsMan().CloseForms(static_cast<unsigned>(app::GetFormsMan().Stack().size()));
        ASSERT_TRUE(step.button->isVisibleTo(&menu));
        step.button->click();
        // Each button's form must be a Tf_ParamsTimeLapse, the Astro Time-lapse included, and each
        // has its own profile key.
        auto* page = dynamic_cast<Tf_ParamsTimeLapse*>(app::GetFormsMan().TopForm());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Caption(), step.caption);
        EXPECT_EQ(page->GetProfileKey(), step.key);
        // Each opened page carries its status footer.
        EXPECT_NE(page->findChild<Tfr_StatusFooter*>("fr_StatusFooter1"), nullptr);
    }
}

} // namespace
