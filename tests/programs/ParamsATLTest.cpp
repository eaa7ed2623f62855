// The Astro Time-lapse page against the fake tracker: its linked rows, the record that reaches
// the tracker's memory, a running program shown and stopped, and its profiles.

#include "programs/Tf_ParamsATL.h"

#include "app/AppCore.h"
#include "app/MessageBus.h"
#include "app/QuorStatus.h"
#include "foundation/KVStore.h"
#include "programs/Tf_ProfileSave.h"
#include "programs/TimeLapsePageFixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Fixture for the Astro Time-lapse page; each helper reads one linked row as a RowLook built from
// the row's tick box and its value box, so a test can compare a whole row at once.
class ParamsATLTest : public TimeLapsePageFixture<Tf_ParamsATL> {
protected:
    Tf_ParamsATL& Open()
    {
        // The setup callback does nothing, so the page opens on whatever settings the fixture
        // currently holds.
        return OpenPage([](Tf_ParamsATL&) {});
    }
    RowLook ShootTime() const { return Look("cbShootTime", "sbShootTimeHr"); }
    RowLook Video() const { return Look("cbVideoTime", "sbVideoTime"); }
    RowLook Photos() const { return Look("cbPictures", "sbPictures"); }
};

// 120 s exposures at the sidereal rate: a cycle of 126.346 s.
constexpr double kCycle = 126.34619436343105;

// Without stored settings the page starts with nothing ticked, so the record it builds has count 0
// and no row name is selected.
TEST_F(ParamsATLTest, TheFirstOpeningShowsTheDefaultsWithNoRowTicked)
{
    Tf_ParamsATL& page = Open();
    EXPECT_EQ(Combo("cbFps")->currentText().toStdString(), "30 (NTSC)");
    EXPECT_EQ(Box("sbExposure")->Value(), 120);
    EXPECT_EQ(Combo("cbObject")->currentText().toStdString(), "Sidereal");
    EXPECT_FALSE(Switch("swWifiOffOnStart")->isChecked());
    EXPECT_EQ(ShootTime(), (RowLook{false, 1, false, true, false}));
    EXPECT_EQ(Video(), (RowLook{false, 10, false, true, false}));
    EXPECT_EQ(Photos(), (RowLook{false, 150, false, true, false}));
    EXPECT_EQ(ActionText(), "Run");
    EXPECT_TRUE(Action()->isEnabled());
    EXPECT_EQ(page.BuildTask(nullptr).count, 0); // unlimited
    EXPECT_EQ(page.SelectsText(), "");
    EXPECT_EQ(page.CurrentProfileName(), "");
}

// Each row ticked in turn derives the other two; the page's other inputs change them.
TEST_F(ParamsATLTest, TheLinkedRows)
{
    // Each case acts on a freshly opened page; count is what BuildTask puts in the record after
    // the act, which can differ from the photos shown.
    struct Case {
        const char* name;
        std::function<void()> act;
        RowLook shootTime, video, photos;
        int count;
    };
    // 300 photos is 10 s of video at 30 fps, which takes 300 × 126.346 s / 3600 ≈ 10.53 h; 150
    // photos is 6 s at 25 fps or 5 s at 30 fps.
    const double hours300 = 300 * kCycle / 3600;
    const double hours150 = 150 * kCycle / 3600;
    // Ticking the total time at 1 h gives 3600 / 126.346 ≈ 28.49 cycles, so 28 photos and a video
    // of 1 s as shown.
    const Case cases[] = {
        {"the total time ticked at 1 h",
         [this] { Check("cbShootTime")->setChecked(true); },
         {true, 1, true, true, true}, {false, 1, true, false, false}, {false, 28, true, false, false}, 28},
        {"the video length ticked at 10 s",
         [this] { Check("cbVideoTime")->setChecked(true); },
         {false, hours300, true, false, false}, {true, 10, true, true, true}, {false, 300, true, false, false}, 300},
        // The next pass (the record built here) computes with the 10 shown: 300 photos.
        {"typing a video length ticks its row; its fraction counts in that pass only",
         [this] { Type("sbVideoTime", 10.4); },
         {false, 312 * kCycle / 3600, true, false, false}, {true, 10, true, true, true},
         {false, 312, true, false, false}, 300},
        {"photos at 25 fps",
         [this] {
             // Index 0 of the frame-rate list is "25 (PAL)", so 150 photos become 6 s of video
             // instead of the 5 s they would be at 30 fps.
             Check("cbPictures")->setChecked(true);
             Combo("cbFps")->setCurrentIndex(0);
         },
         {false, hours150, true, false, false}, {false, 6, true, false, false},
         {true, 150, true, true, true}, 150},
        {"a shorter exposure shortens the cycle",
         [this] {
             Check("cbPictures")->setChecked(true);
             Type("sbExposure", 60);
         },
         {false, 150 * (kCycle - 60 - 60 * 7.292115845221407e-05 / 0.0037189790810629175) / 3600, true, false, false},
         {false, 5, true, false, false}, {true, 150, true, true, true}, 150},
        {"unticking leaves the program unlimited",
         [this] {
             Check("cbPictures")->setChecked(true);
             // After the untick every row keeps its value, but the built record has count 0, which
             // stands for an unlimited program.
             Check("cbPictures")->setChecked(false);
         },
         {false, hours150, false, true, false}, {false, 5, false, true, false}, {false, 150, false, true, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgetting the settings keeps the automatic profile saved by the previous case from
        // reopening with that case's ticked row.
        ForgetSettings();
        Tf_ParamsATL& page = Open();
        c.act();
        EXPECT_EQ(ShootTime(), c.shootTime);
        EXPECT_EQ(Video(), c.video);
        EXPECT_EQ(Photos(), c.photos);
        EXPECT_EQ(page.BuildTask(nullptr).count, c.count);
    }
}

TEST_F(ParamsATLTest, AnUntickedRowThatNothingDeterminesIsNearlyInvisible)
{
    Open();
    Check("cbShootTime")->setChecked(true);
    Check("cbShootTime")->setChecked(false);
    // The expected value is the float 0.01 widened to double, so the comparison with the opacity
    // read back is exact.
    EXPECT_EQ(ui::Opacity(Box("sbShootTimeHr")), static_cast<double>(0.01f));
    EXPECT_EQ(ui::Opacity(Box("sbPictures")), static_cast<double>(0.01f));
}

// The record that reaches the tracker's memory, byte for byte, on firmware that counts the
// base period in seconds and on firmware that counts it in milliseconds.
TEST_F(ParamsATLTest, RunWritesTheRecordIntoTheTrackersMemory)
{
    // The firmware minor version decides whether the base period at offset 48 is written in whole
    // seconds or in milliseconds.
    struct Case {
        uint8_t minor;
        std::vector<uint8_t> basePeriod;
    };
    const Case cases[] = {
        {9, {126, 0, 0, 0}},        // 126.346 s
        {10, {0x8A, 0xED, 1, 0}},   // 126346 ms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.minor));
        // Resetting the core lets each case connect afresh with its own firmware version.
        GetAppCore().ResetForTests();
        Connect(3, c.minor);
        Open();
        Check("cbShootTime")->setChecked(true); // 28 photos
        Action()->click();
        EXPECT_EQ(LastToast(), "");
        EXPECT_FALSE(dialogs_.HasOpen()) << dialogs_.LastMessage();
        EXPECT_TRUE(popups_.empty());
        EXPECT_EQ(TrackerProgram(), kShootingAstroTimeLapse);
        // Multi-byte fields are little-endian, low byte first: 0x97, 0x07 is 0x0797 = 1943.
        EXPECT_EQ(Memory(36, 4), (std::vector<uint8_t>{0x97, 0x07, 0, 0})); // sidereal: timer period 1943
        EXPECT_EQ(Memory(40, 1), (std::vector<uint8_t>{0}));                // clockwise in the north
        EXPECT_EQ(Memory(44, 4), (std::vector<uint8_t>{0xB0, 0x04, 0, 0})); // 1200 tenths
        // With milliseconds, 126346 = 0x01ED8A is stored as 0x8A, 0xED, 0x01, 0x00; with seconds
        // the fraction is dropped, leaving 126.
        EXPECT_EQ(Memory(48, 4), c.basePeriod);
        // The photo count from the 1 h total time ticked above.
        EXPECT_EQ(Memory(52, 4), (std::vector<uint8_t>{28, 0, 0, 0}));
        EXPECT_EQ(Memory(56, 1), (std::vector<uint8_t>{0}));                // no swing
        EXPECT_EQ(Memory(64, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
        EXPECT_EQ(Memory(68, 4), (std::vector<uint8_t>{0x7F, 0x10, 0, 0})); // 0.528 degrees: 4223 counts
        EXPECT_EQ(Memory(72, 1), (std::vector<uint8_t>{0}));                // WiFi stays on
        EXPECT_EQ(ActionText(), "Stop");
        EXPECT_FALSE(Check("cbShootTime")->isEnabled());
    }
}

TEST_F(ParamsATLTest, AnotherRunningProgramIsReplacedOnlyAfterConfirmation)
{
    Connect();
    // A Long-Exposure program with no frame limit is already running, which is why Run asks before
    // replacing it.
    RunOnTracker(kShootingLongTimeLapse, 0, 4000, 2);
    Open();
    EXPECT_EQ(ActionText(), "Run");
    Action()->click();
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Long-Exposure Time-lapse is in progress. Run a new Astro Time-lapse?");
    // Cancel leaves the tracker and the button as they were; only the second click, answered Ok,
    // writes the Astro program.
    dialogs_.Answer(ui::ModalResult::Cancel);
    EXPECT_EQ(TrackerProgram(), kShootingLongTimeLapse);
    EXPECT_EQ(ActionText(), "Run");

    Action()->click();
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), kShootingAstroTimeLapse);
    EXPECT_EQ(ActionText(), "Stop");
}

TEST_F(ParamsATLTest, WithoutASavedLocationNothingRuns)
{
    SetLocationSaved(false);
    Connect();
    Open();
    Action()->click();
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Astro Time-lapse requires location to be set. Please check location settings.");
    // The location check comes before any write, so the tracker still has no program.
    EXPECT_EQ(TrackerProgram(), 0);
}

TEST_F(ParamsATLTest, OpenedWhileItsProgramRunsItShowsThatProgramLockedAndStopsIt)
{
    Connect();
    // 310 photos of 126.346 s at the sidereal rate.
    Tracker().WithDevice([](fake::FakeDevice& d) {
        // The rate timer period, the exposure in tenths and the cycle angle are poked at the
        // offsets Run writes, so the page can read back 120 s at the sidereal rate.
        d.Memory().PokeLE(36, 1943, 4);
        d.Memory().PokeLE(44, 1200, 4);
        d.Memory().PokeLE(68, 4223, 4);
    });
    RunOnTracker(kShootingAstroTimeLapse, 310, 126346, 3);
    // Refreshing the status is what tells the open page that its own program is running.
    ASSERT_TRUE(RefreshStatus());

    Tf_ParamsATL& page = Open();
    EXPECT_EQ(ActionText(), "Stop");
    EXPECT_TRUE(Action()->isEnabled());
    EXPECT_EQ(Box("sbExposure")->Value(), 120);
    // 310 photos at 30 fps is 10.33 s of video.
    EXPECT_EQ(Box("sbVideoTime")->Value(), 10); // 310 photos at 30 fps, truncated
    EXPECT_EQ(Box("sbPictures")->Value(), 310);
    EXPECT_EQ(Combo("cbObject")->currentText().toStdString(), "Sidereal");
    for (const char* name : {"cbShootTime", "cbVideoTime", "cbPictures"})
        EXPECT_FALSE(Check(name)->isEnabled()) << name;
    EXPECT_FALSE(Switch("swWifiOffOnStart")->isEnabled());
    for (const char* name : {"sbShootTimeHr", "sbVideoTime", "sbPictures", "sbExposure"})
        EXPECT_FALSE(Box(name)->isEnabled()) << name;
    EXPECT_FALSE(Combo("cbObject")->isEnabled());
    // While the program runs, every input, including the profile list, is locked; only the Stop
    // button stays usable.
    EXPECT_FALSE(Find<QWidget>("ProfileList")->isEnabled());

    Action()->click();
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Astro Time-lapse is in progress. Proceed to stop?");
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), 0);
    EXPECT_EQ(ActionText(), "Run");
    EXPECT_TRUE(Check("cbShootTime")->isEnabled());
    // After the confirmed stop the tracker holds program 0 and the page unlocks its rows.
    EXPECT_FALSE(page.IsOwnProgramRunning());
}

TEST_F(ParamsATLTest, ARunningRateOfNoEntryShowsNoEntryAndStillComputes)
{
    Tf_ParamsATL& page = Open();
    // Half and double the sidereal rate map to entries 3 and 4 of the object list; six times it
    // matches no entry and yields -1.
    EXPECT_EQ(page.RateToIndex(0.004178074616516597 / 2), 3);
    EXPECT_EQ(page.RateToIndex(0.004178074616516597 * 2), 4);
    EXPECT_EQ(page.RateToIndex(0.004178074616516597 * 6), -1);
    TaskParams record;
    record.mode = kShootingAstroTimeLapse;
    record.rate = 0.004178074616516597 * 6;
    record.exposure = 120;
    record.period = kCycle;
    record.count = 310;
    // Showing a record whose rate has no entry leaves the object list empty (index -1) instead of
    // picking a wrong entry.
    page.ShowTaskParams(record);
    EXPECT_EQ(Combo("cbObject")->currentIndex(), -1);
    Check("cbPictures")->setChecked(true);
    // The rows are still derived from the record: 310 photos at 30 fps give 10 s of video.
    EXPECT_EQ(Box("sbVideoTime")->Value(), 10);
}

// Once that program no longer runs, the box shows the rate Run and the saved profile take.
TEST_F(ParamsATLTest, AfterARunningRateOfNoEntryTheBoxShowsTheRateThePageUses)
{
    Tf_ParamsATL& page = Open();
    TaskParams record;
    record.mode = kShootingAstroTimeLapse;
    record.rate = 0.004178074616516597 * 6;
    record.exposure = 120;
    record.period = kCycle;
    // The stored record and status are set directly and then announced on the bus, the same way a
    // status refresh would reach the page.
    GetAppCore().SetParams(std::make_unique<TaskParams>(record));
    GetAppCore().SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = kShootingAstroTimeLapse}));
    app::MessageBus::Default().Send(QuorStatusChangedMessage{});
    ASSERT_EQ(ActionText(), "Stop");
    EXPECT_EQ(Combo("cbObject")->currentIndex(), -1);

    // A status with mode 0 means nothing runs, so the page leaves the running record's rate and
    // falls back to its own list entry.
    GetAppCore().SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 0}));
    app::MessageBus::Default().Send(QuorStatusChangedMessage{});
    ASSERT_EQ(ActionText(), "Run");
    EXPECT_EQ(Combo("cbObject")->currentText().toStdString(), "Sidereal");
    EXPECT_NEAR(page.BuildTask(nullptr).rate, 0.004178074616516597, 1e-12);
    // Saving and reloading shows that the profile also stores the rate from the list, not the
    // six-times rate the running record showed.
    page.SaveProfile("after");
    page.LoadProfile("after");
    EXPECT_EQ(Combo("cbObject")->currentText().toStdString(), "Sidereal");
}

class ATLProfilesTest : public ParamsATLTest {
protected:
    // Saving goes through the profile save form, the way a user would: open it, type the name,
    // confirm.
    void SaveAs(const std::string& name)
    {
        Find<QPushButton>("btSave")->click();
        GetProfileSaveForm()->NameEdit()->setText(QString::fromStdString(name));
        GetProfileSaveForm()->findChild<QPushButton*>("btDone")->click();
    }
};

TEST_F(ATLProfilesTest, SavedAndLoadedWithTheirTickedRow)
{
    Tf_ParamsATL& page = Open();
    Check("cbPictures")->setChecked(true);
    Type("sbPictures", 200);
    Combo("cbObject")->setCurrentIndex(3); // half sidereal
    Combo("cbFps")->setCurrentIndex(0);
    Switch("swWifiOffOnStart")->setChecked(true);
    // The name has quotes, a backslash, a non-ASCII letter and a trailing space, and it must come
    // back exactly as typed.
    SaveAs("Milky Way \"core\" \\ Süd ");
    EXPECT_EQ(page.CurrentProfileName(), "Milky Way \"core\" \\ Süd ");

    // Opening again restores the automatic profile, which keeps the Pictures row ticked with 200
    // photos.
    Open(); // the automatic profile comes back as it was closed
    EXPECT_EQ(page_->SelectsText(), "N_Cycles");
    EXPECT_EQ(Box("sbPictures")->Value(), 200);
    // These rows and the object are changed first so that loading the named profile has something
    // to restore.
    Check("cbPictures")->setChecked(false);
    Check("cbVideoTime")->setChecked(true);
    Combo("cbObject")->setCurrentIndex(0);
    page_->LoadProfile("Milky Way \"core\" \\ Süd ");
    EXPECT_EQ(page_->SelectsText(), "N_Cycles");
    EXPECT_EQ(Box("sbPictures")->Value(), 200);
    EXPECT_EQ(Combo("cbObject")->currentIndex(), 3);
    EXPECT_EQ(Combo("cbFps")->currentText().toStdString(), "25 (PAL)");
    EXPECT_TRUE(Switch("swWifiOffOnStart")->isChecked());
    EXPECT_EQ(page_->CurrentProfileName(), "Milky Way \"core\" \\ Süd ");
}

// A stored "selects" ticks its first name that fits; the rest follow from it. An unknown frame
// rate or tracking rate loads as the default.
TEST_F(ATLProfilesTest, StoredSelectsAndUnknownValues)
{
    // A case pairs the stored "selects" text with the row name expected to end up ticked, or empty
    // for none.
    struct Case {
        const char* selects;
        const char* ticked;
    };
    // Names are separated by semicolons; unknown names and empty entries are skipped, and when
    // nothing fits, no row is ticked.
    const Case cases[] = {
        {"N_Cycles;T_Total", "N_Cycles"}, {"T_Video;nothing", "T_Video"}, {"", ""}, {"nothing;;x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selects);
        {
            // The store is written and saved inside its own block, so the profile is already
            // stored when the page opens.
            KVStore store(false);
            const KVStore::SectionRef section = store.FindOrAddSection("p.atl", "name", "stored");
            store.SetSectionString(section, "name", "stored");
            // 24 fps is not in the frame-rate list and six times the sidereal rate is not an
            // object entry, so both load as the defaults.
            store.SetSectionInt(section, "Fps", 24);
            store.SetSectionDouble(section, "track", 0.004178074616516597 * 6);
            store.SetSectionString(section, "selects", c.selects);
            store.Save();
        }
        Tf_ParamsATL& page = Open();
        page.LoadProfile("stored");
        EXPECT_EQ(page.SelectsText(), c.ticked);
        EXPECT_EQ(Combo("cbFps")->currentText().toStdString(), "30 (NTSC)");
        EXPECT_EQ(Combo("cbObject")->currentText().toStdString(), "Sidereal");
    }
}

} // namespace
