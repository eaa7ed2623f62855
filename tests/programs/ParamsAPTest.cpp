/*
 * Exercises the astrophotography program page through the fake tracker and the settings file. The
 * tests cover the defaults, the session length and end shown for a series, and the record written
 * into the tracker's memory along with the checks that refuse it. They also cover reading a
 * running program back, a language change, and named profiles. Before each test the fixture fixes
 * the clock at kNowMs and marks the location saved. OpenPage closes every open form before
 * creating a new page, so each opening reads the stored state as a fresh program start would.
 * APProfilesTest adds helpers that save a profile through the name dialog and that read or write
 * the settings file directly.
 */
#include "programs/Tf_ParamsAP.h"

#include "app/QuorStatus.h"
#include "app/TStyleChangedMessage.h"
#include "foundation/Translate.h"
#include "programs/ProfileStore.h"
#include "programs/ProgramPageFixture.h"
#include "programs/SettingsFile.h"
#include "programs/Tf_ProfileSave.h"
#include "ui/Application.h"
#include "ui/NumberBox.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

// 2023-11-14 22:13:20 UTC.
constexpr int64_t kNowMs = 1700000000000;

class ParamsAPTest : public ProgramPageFixture {
protected:
    void SetUp() override
    {
        ProgramPageFixture::SetUp();
        // Every time shown below is counted from this fixed clock, so expected end times are
        // computed from kNowMs.
        SetClock(kNowMs);
        SetLocationSaved(true);
    }

    static void SetClock(int64_t ms)
    {
        // The clock returns the same instant on every call until it is set again.
        GetAppCore().SetClock([ms] { return ms; });
    }

    // Opens a page as the main menu does; a new instance stands for a new start of the program.
    static void ClosePages()
    {
        app::FormsMan& forms = app::GetFormsMan();
        // Closing a page saves the automatic profile, so tests that write the settings file close
        // pages first.
        while (!forms.Stack().empty())
            forms.Stack().back()->Close();
    }

    Tf_ParamsAP& OpenPage()
    {
        ClosePages();
        page_ = std::make_unique<Tf_ParamsAP>();
        page_->Open();
        return *page_;
    }

    std::string Error() const { return ui.Text("lbError"); }

    // Exposure 30 s, interval 5 s, 10 photos, sidereal, dithering over 2 arcminutes.
    void SetSeries()
    {
        ui.SetNumber("sbExposure", 30);
        ui.SetNumber("sbInterExpInterval", 5);
        ui.SetChecked("cbPictures", true);
        ui.SetNumber("sbPictures", 10);
        ui.Pick("cbObject", "Sidereal");
        // CbDithering is disabled when the connected firmware has no dithering, so the row is set
        // only where it can be.
        if (ui.Enabled("CbDithering")) { // not on a tracker without dithering
            ui.SetChecked("CbDithering", true);
            ui.SetNumber("SbDithering", 2);
        }
    }

    void SelectCustom(std::string_view degreesPerSecond)
    {
        ui.Pick("cbObject", "Custom");
        ui.SetNumber("EdDps", degreesPerSecond);
    }

    std::unique_ptr<Tf_ParamsAP> page_;
};

TEST_F(ParamsAPTest, TheFirstOpeningShowsTheDefaults)
{
    Tf_ParamsAP& page = OpenPage();
    EXPECT_EQ(ui.Value("sbExposure"), 120);
    EXPECT_TRUE(ui.Checked("cbPictures"));
    EXPECT_EQ(ui.Value("sbPictures"), 5);
    EXPECT_EQ(ui.Value("sbInterExpInterval"), 1);
    EXPECT_EQ(ui.Text("cbObject"), "Sidereal");
    EXPECT_EQ(ui.Items("cbObject"),
              (std::vector<std::string>{"Sidereal", "Solar", "Lunar", "0.5x Sidereal", "2x Sidereal", "Custom"}));
    EXPECT_FALSE(ui.Visible("TbDps"));
    EXPECT_FALSE(ui.Checked("CbDithering"));
    EXPECT_FALSE(ui.Visible("SbDithering"));
    EXPECT_FALSE(ui.Checked("swWifiOffOnStart"));
    // 121 s x 5 = 0.168 h; local now + 605 s.
    const QString end = QDateTime::fromMSecsSinceEpoch(kNowMs + 605000).toString("hh:mm AP");
    // 0.168 h is shown with one decimal as 0.2, and the end is the local time of day.
    EXPECT_EQ(ui.Text("lbSessionLength"), "0.2 hour(s) | " + end.toStdString());
    EXPECT_EQ(ui.Text("btAction"), "Run");
    EXPECT_EQ(page.CurrentProfileName(), "");

    ui.SetChecked("cbPictures", false);
    // With unlimited pictures the duration is infinite and no end time is appended.
    EXPECT_EQ(ui.Text("lbSessionLength"), "∞ hour(s)");
    EXPECT_FALSE(ui.Visible("sbPictures"));
    // In the built task, a count of 0 stands for unlimited pictures.
    EXPECT_EQ(page.BuildTask(nullptr).count, 0);
}

TEST_F(ParamsAPTest, ASeriesEndingOnAnotherDayShowsTheDayName)
{
    OpenPage();
    ui.SetNumber("sbExposure", 3600);
    ui.SetNumber("sbPictures", 30);
    // (3600 + 1) s x 30 = 108030 s, which is 30.0 hours. An end on another day also carries the
    // weekday.
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(kNowMs + 30 * 3601 * 1000LL);
    EXPECT_EQ(ui.Text("lbSessionLength"), "30.0 hour(s) | " + end.toString("ddd hh:mm AP").toStdString());
}

// Stored values at the ends of their ranges: the required time is a plain figure, and an end
// that no clock can show is a dash; no count of seconds is converted beyond its range.
TEST_F(ParamsAPTest, ExtremeValuesGiveAPlainRequiredTime)
{
    struct Case {
        const char* what;
        double exposure, interval;
        int pictures; // 0: unlimited
        double customRate; // degrees per second; 0: sidereal
        double ditherArcmin; // 0: no dithering
        const char* duration;
        int64_t endSeconds; // -1: no end shown
    };
    // With every box at its top, (999999 + 999999) x 999999 s is about 2.0e12 s, or 555554444.4 h,
    // and no end is expected. A 1000000 s series (277.8 h) still shows its end. The tiny rate with
    // dithering gives a duration past 999999999 hours, shown only as a bound.
    const Case cases[] = {
        {"a rate of 1e-30 dithering", 120, 5, 5, 1e-30, 30, "> 999999999 hour(s)", -1},
        {"a rate of 1e-30 dithering, unlimited", 120, 5, 0, 1e-30, 30, "∞ hour(s)", -1},
        {"every box at its top", 999999, 999999, 999999, 0, 0, "555554444.4 hour(s)", -1},
        {"a long series that a clock shows", 999999, 1, 1, 0, 0, "277.8 hour(s)", 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosePages(); // closing saves the automatic profile: before it is written here
        // Written directly as the automatic profile of p.aph, so the next opening loads these
        // values.
        profiles::SaveProfile("p.aph", profiles::kAutoProfile, false, [&](profiles::ProfileFields& f) {
            f.SetDouble("exp", c.exposure);
            f.SetInt("ixi", static_cast<int32_t>(c.interval));
            f.SetBool("infpics", c.pictures == 0);
            f.SetInt("pics", c.pictures);
            f.SetBool("track_dps", c.customRate != 0);
            f.SetDouble("dps", c.customRate);
            f.SetBool("dithering", c.ditherArcmin != 0);
            f.SetDouble("dithering_amin", c.ditherArcmin);
        });
        OpenPage();
        std::string expected = c.duration;
        if (c.pictures != 0) {
            const QDateTime end = QDateTime::fromMSecsSinceEpoch(kNowMs + c.endSeconds * 1000);
            // An endSeconds of -1 is expected as a dash, and unlimited series show no end at all.
            expected += " | " + (c.endSeconds < 0 ? std::string("—") : end.toString("ddd hh:mm AP").toStdString());
        }
        EXPECT_EQ(ui.Text("lbSessionLength"), expected);
    }
}

// The record that reaches the tracker's memory, byte for byte, on firmware without and with
// dithering: the older one counts the base period in seconds and has no dithering fields.
// The fake tracker: 8000 counts per degree, timer frequency 64935.
TEST_F(ParamsAPTest, RunWritesTheRecordIntoTheTrackersMemory)
{
    struct Case {
        uint8_t minor;
        std::vector<uint8_t> basePeriod, cycleAngle;
        bool dither;
    };
    // Firmware minor 9 stores 35 s, the exposure plus the interval from SetSeries, while minor 10
    // stores 35000 ms. The cycle angle is the period x rate x 8000 counts per degree: 35 x
    // 0.0041781 x 8000 is about 1170.
    const Case cases[] = {
        {9, {0x23, 0, 0, 0}, {0x92, 0x04, 0, 0}, false},    // 35 s; 35 s x sidereal = 1170 counts
        {10, {0xB8, 0x88, 0, 0}, {0xAB, 0x04, 0, 0}, true}, // 35000 ms; 35.74 s with dithering = 1195 counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.minor));
        SetClock(kNowMs);
        Connect(3, c.minor);
        OpenPage();
        SetSeries();
        ui.Click("btAction");
        EXPECT_EQ(TrackerProgram(), kShootingAstrophotography);
        // The timer period is the timer frequency / (rate x counts per degree): 64935 / (0.0041781
        // x 8000) is about 1943.
        EXPECT_EQ(Memory(36, 4), (std::vector<uint8_t>{0x97, 0x07, 0, 0})); // timer period 1943
        EXPECT_EQ(Memory(40, 1), (std::vector<uint8_t>{0}));                // clockwise (north)
        EXPECT_EQ(Memory(44, 4), (std::vector<uint8_t>{0x2C, 0x01, 0, 0})); // 300 tenths
        EXPECT_EQ(Memory(48, 4), c.basePeriod);
        // The picture count from SetSeries; the single bytes at 40, 56 and 72 are 0 in both cases.
        EXPECT_EQ(Memory(52, 4), (std::vector<uint8_t>{10, 0, 0, 0}));
        EXPECT_EQ(Memory(56, 1), (std::vector<uint8_t>{0}));
        EXPECT_EQ(Memory(68, 4), c.cycleAngle);
        EXPECT_EQ(Memory(72, 1), (std::vector<uint8_t>{0}));
        EXPECT_EQ(Memory(76, 4), (std::vector<uint8_t>{0xF4, 0x69, 0xE5, 0xCF})); // now + 500 ms
        // The dithering flag and the field at 440 are filled only on firmware with dithering;
        // minor 9 leaves zeros.
        EXPECT_EQ(Memory(416, 1), (std::vector<uint8_t>{uint8_t(c.dither ? 1 : 0)}));
        EXPECT_EQ(Memory(440, 4), (c.dither ? std::vector<uint8_t>{0x0B, 0x01, 0, 0} : std::vector<uint8_t>(4, 0)));
        EXPECT_EQ(ui.Text("btAction"), "Stop");
        EXPECT_FALSE(ui.Enabled("sbExposure"));
        // Reset so the next case connects a tracker with different firmware.
        GetAppCore().ResetForTests();
    }
}

TEST_F(ParamsAPTest, TheActionTakesTheValueStillBeingTyped)
{
    Connect();
    Tf_ParamsAP& page = OpenPage();
    ui.Focus("sbExposure");
    // The text is typed without leaving the box. The written exposure shows that the action reads
    // the pending text before building the record.
    ui.Type("sbExposure", "30");
    page.DoAction(); // by a key, say: the box still has the focus
    EXPECT_EQ(Memory(44, 4), (std::vector<uint8_t>{0x2C, 0x01, 0, 0})); // 300 tenths
}

TEST_F(ParamsAPTest, ARecordBuiltBeforeTheConnectionIsBuiltAgainForTheConnectedFirmware)
{
    OpenPage();
    SetSeries();
    EXPECT_TRUE(ui.Enabled("TbDithering")); // no tracker known yet
    // With no tracker connected, the click opens a connect popup instead of running; its
    // continuation is called by hand below.
    ui.Click("btAction");
    ASSERT_EQ(popups_.size(), 1u);
    Connect(3, 9);
    // kConnectDone resumes the run, which rebuilds the record for firmware 9: dithering is dropped
    // and the cycle angle is the undithered one.
    popups_[0].continuation(popups_[0].user, app::kConnectDone);
    EXPECT_EQ(TrackerProgram(), kShootingAstrophotography);
    EXPECT_EQ(Memory(68, 4), (std::vector<uint8_t>{0x92, 0x04, 0, 0})); // the undithered cycle angle
    EXPECT_FALSE(ui.Enabled("TbDithering"));
    EXPECT_EQ(GetAppCore().GetParams()->dither, 0);
}

TEST_F(ParamsAPTest, ACancelledConnectRunsNothing)
{
    OpenPage();
    ui.Click("btAction");
    ASSERT_EQ(popups_.size(), 1u);
    // A cancelled connect leaves no task parameters set and opens no dialog.
    popups_[0].continuation(popups_[0].user, app::kConnectCancelled);
    EXPECT_EQ(GetAppCore().GetParams(), nullptr);
    EXPECT_FALSE(dialogs_.HasOpen());
}

TEST_F(ParamsAPTest, AnotherRunningProgramIsReplacedOnlyAfterConfirmation)
{
    Connect();
    // Another program is already running on the tracker, so Run asks before replacing it.
    RunOnTracker(kShootingRegularTimeLapse, 0, 4000, 2);
    OpenPage();
    EXPECT_EQ(ui.Text("btAction"), "Run");
    ui.Click("btAction");
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Regular-Exposure Time-lapse is in progress. Run a new Astrophotography?");
    // Cancel keeps the running program, and the page stays on Run.
    dialogs_.Answer(ui::ModalResult::Cancel);
    EXPECT_EQ(TrackerProgram(), kShootingRegularTimeLapse);
    EXPECT_EQ(ui.Text("btAction"), "Run");

    ui.Click("btAction");
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), kShootingAstrophotography);
    EXPECT_EQ(ui.Text("btAction"), "Stop");
}

TEST_F(ParamsAPTest, OpenedWhileItsProgramRunsItShowsThatProgramLockedAndStopsIt)
{
    Connect();
    OpenPage();
    SetSeries();
    ui.SetNumber("sbExposure", 60);
    ui.Click("btAction");
    ASSERT_EQ(TrackerProgram(), kShootingAstrophotography);
    const std::string end = ui.Text("lbSessionLength");
    // This change goes only into the automatic profile. The reopened page must ignore it and show
    // the 60 read back from the tracker.
    page_->findChild<ui::NumberBox*>("sbExposure")->SetValue(99); // into the automatic profile

    // A new start of the program two minutes later: the values come back from the tracker.
    GetAppCore().ResetForTests();
    // A new program start two minutes later: the app state is reset and the app connects again to
    // the same fake tracker.
    SetClock(kNowMs + 120000);
    ConnectAgain();
    ASSERT_TRUE(RefreshStatus());
    OpenPage();
    EXPECT_EQ(ui.Text("btAction"), "Stop");
    EXPECT_TRUE(ui.Enabled("btAction"));
    EXPECT_EQ(ui.Value("sbExposure"), 60);
    EXPECT_EQ(ui.Value("sbInterExpInterval"), 5);
    EXPECT_EQ(ui.Value("sbPictures"), 10);
    EXPECT_TRUE(ui.Checked("CbDithering"));
    EXPECT_NEAR(ui.Value("SbDithering"), 2, 0.01); // as the tracker's counts hold it
    for (const char* name : {"sbExposure", "sbInterExpInterval", "sbPictures", "cbObject", "CbDithering",
                             "SbDithering", "swWifiOffOnStart", "ProfileList"})
        EXPECT_FALSE(ui.Enabled(name)) << name;
    EXPECT_EQ(ui.Text("lbSessionLength"), end); // counted from the program's own start

    ui.Click("btAction");
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Astrophotography is in progress. Proceed to stop?");
    // Confirming stops the program and unlocks the page's controls.
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), 0);
    EXPECT_EQ(ui.Text("btAction"), "Run");
    EXPECT_TRUE(ui.Enabled("sbExposure"));
}

TEST_F(ParamsAPTest, ARunningProgramReadBackWeeksAfterItsStartKeepsItsEnd)
{
    // 10000 photos of 305 s: 35.3 days, read back 30 days on (past 2^31 ms since the start).
    Connect();
    OpenPage();
    ui.SetNumber("sbExposure", 300);
    ui.SetNumber("sbInterExpInterval", 5);
    ui.SetChecked("cbPictures", true);
    ui.SetNumber("sbPictures", 10000);
    ui.Click("btAction");
    ASSERT_EQ(TrackerProgram(), kShootingAstrophotography);
    const std::string end = ui.Text("lbSessionLength");

    GetAppCore().ResetForTests();
    // 30 days is 2,592,000,000 ms, above 2^31 = 2,147,483,648. 10000 x 305 s = 3,050,000 s, about
    // 35.3 days, so the end still lies ahead.
    SetClock(kNowMs + 30LL * 86400 * 1000);
    ConnectAgain();
    ASSERT_TRUE(RefreshStatus());
    OpenPage();
    ASSERT_EQ(ui.Text("btAction"), "Stop");
    EXPECT_EQ(ui.Text("lbSessionLength"), end);
}

TEST_F(ParamsAPTest, ARunningRecordWithARateWithoutAPresetSelectsCustom)
{
    Tf_ParamsAP& page = OpenPage();
    struct Case {
        double rate; // degrees per second
        const char* entry;
    };
    // The sidereal rate in degrees per second.
    const double sidereal = 0.004178074616516597;
    // A preset is chosen only on a near match. 2.0005 x sidereal, 0.025% off the 2x preset,
    // selects it, while 1.002 x (0.2% off sidereal) and 4 x fall back to Custom.
    for (const Case& c : {Case{sidereal * 4, "Custom"}, Case{0.01, "Custom"}, Case{sidereal / 2, "0.5x Sidereal"},
                          Case{sidereal * 2.0005, "2x Sidereal"}, Case{sidereal * 1.002, "Custom"},
                          Case{0.0041667, "Solar"}}) {
        SCOPED_TRACE(c.rate);
        TaskParams record;
        record.mode = 1;
        record.rate = c.rate;
        record.exposure = 10;
        record.basePeriod = 20;
        page.ShowTaskParams(record);
        EXPECT_EQ(ui.Text("cbObject"), c.entry);
    }
}

TEST_F(ParamsAPTest, ACustomRateIsCheckedAgainstTheTrackersLimits)
{
    Connect();
    Tf_ParamsAP& page = OpenPage();
    struct Case {
        const char* rate;
        bool dithering;
        const char* error;
    };
    // 0.20833 deg/s is accepted and 0.20834 is refused, so the limit lies between them. A zero
    // rate is allowed unless dithering is on, and then any rate above zero passes.
    const Case cases[] = {
        {"0.20833", false, ""},
        {"0.20834", false, "Invalid Speed"},
        {"0", false, ""},
        {"0", true, "Dithering needs a tracking rate above 0"},
        {"0.00001", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " dithering " << c.dithering);
        SelectCustom(c.rate);
        ui.SetChecked("CbDithering", c.dithering);
        if (c.dithering)
            ui.SetNumber("SbDithering", 30);
        // Preset to non-empty text, so an accepted record is seen to clear it.
        std::string error = "unset";
        const TaskParams record = page.BuildTask(&error);
        EXPECT_EQ(error, c.error);
        // The action button is enabled exactly when building the record gives no error.
        EXPECT_EQ(ui.Enabled("btAction"), error.empty());
        EXPECT_EQ(Error(), c.error);
        // The error bar reaches at least 50 pixels with an error and height 0 without one; WaitFor
        // polls until it gets there.
        EXPECT_TRUE(ui.WaitFor([&] { return error.empty() ? page.ErrorBar()->height() == 0 : page.ErrorBar()->Height() >= 50; }));
        // The period may be infinite only for a refused record. The cycle angle and the shown
        // length never hold inf or nan.
        EXPECT_TRUE(std::isfinite(record.period) || !error.empty());
        EXPECT_TRUE(std::isfinite(record.cycleAngle));
        EXPECT_EQ(ui.Text("lbSessionLength").find("inf"), std::string::npos);
        EXPECT_EQ(ui.Text("lbSessionLength").find("nan"), std::string::npos);
        EXPECT_TRUE(ui.Visible("TbDps"));
    }

    // The refused record never reaches the tracker, however the action is triggered.
    SelectCustom("0.0");
    ui.SetChecked("CbDithering", true);
    // DoAction is called directly, although the button is disabled. The refusal still shows as a
    // toast and nothing runs.
    page.DoAction();
    EXPECT_EQ(LastToast(), "Dithering needs a tracking rate above 0");
    EXPECT_EQ(TrackerProgram(), 0);
    EXPECT_EQ(GetAppCore().GetParams(), nullptr);

    // The page stays usable: a rate again, and the bar closes.
    SelectCustom("0.01");
    EXPECT_TRUE(ui.Enabled("btAction"));
    EXPECT_EQ(Error(), "");
}

TEST_F(ParamsAPTest, ValuesTheTrackersUnitsCannotHoldAreRefusedNotWrapped)
{
    // A tracker whose motor timer period for 0.005 degrees per second passes 32 bits.
    fake::FakeDeviceConfig device = Firmware(3, 10);
    // With one count per degree and a 16 MHz timer, 0.005 deg/s is one count every 200 s, which is
    // 3.2e9 timer ticks, above 2^31 - 1. At 0.05 deg/s it is 3.2e8 ticks, which is accepted.
    device.timerFrequency = 16000000;
    for (fake::AxisConfig& axis : device.axes)
        axis.countsPerRev = 360;
    Connect(device);
    Tf_ParamsAP& page = OpenPage();
    std::string error;
    SelectCustom("0.005");
    page.BuildTask(&error);
    EXPECT_EQ(error, "Invalid Speed");
    SelectCustom("0.05");
    page.BuildTask(&error);
    EXPECT_EQ(error, "");

    // A cycle angle beyond 32 bits of counts: the longest interval at a high rate on the
    // default tracker (8000 counts per degree).
    GetAppCore().ResetForTests();
    Connect();
    // 0.2 deg/s over (999999 + 999999) s is 399999.6 degrees. At 8000 counts per degree that is
    // about 3.2e9 counts, above 2^31 - 1.
    SelectCustom("0.2");
    ui.SetNumber("sbExposure", 999999);
    ui.SetNumber("sbInterExpInterval", 999999);
    page.BuildTask(&error);
    EXPECT_EQ(error, "The tracker cannot hold these values");
    // DoAction with the refused record leaves the tracker idle.
    page.DoAction();
    EXPECT_EQ(TrackerProgram(), 0);
}

TEST_F(ParamsAPTest, TheDitheringRowFollowsTheConnectedTrackerWithoutReopening)
{
    Tf_ParamsAP& page = OpenPage();
    ui.SetChecked("CbDithering", true);
    // Firmware 9 has no dithering, so the row is disabled and the built record drops the dithering
    // the box still holds. Disconnecting restores both.
    Connect(3, 9);
    EXPECT_FALSE(ui.Enabled("TbDithering"));
    EXPECT_EQ(page.BuildTask(nullptr).dither, 0);
    GetAppCore().Disconnect(false, false);
    EXPECT_TRUE(ui.Enabled("TbDithering"));
    EXPECT_EQ(page.BuildTask(nullptr).dither, 1);
}

TEST_F(ParamsAPTest, ALanguageChangeShowsEveryTextAgainInTheNewLanguage)
{
    OpenPage();
    ui.Pick("cbObject", "0.5x Sidereal");
    // Only four texts are translated and everything else passes through unchanged. The preset
    // names built on "Sidereal" are checked to follow the translation.
    SetTranslator([](std::string_view text) -> std::string {
        const std::map<std::string_view, std::string> german{
            {"Run", "Starten"}, {"Sidereal", "Siderisch"}, {"Custom", "Eigene"}, {"%s hour(s)", "%s Stunde(n)"}};
        const auto it = german.find(text);
        return it == german.end() ? std::string(text) : it->second;
    });
    ui::Application::LanguageChanged();
    app::MessageBus::Default().Send(app::TStyleChangedMessage{}); // as the language manager does
    EXPECT_TRUE(ui.WaitFor([&] { return ui.Text("btAction") == "Starten"; }));
    EXPECT_EQ(ui.Items("cbObject"),
              (std::vector<std::string>{"Siderisch", "Solar", "Lunar", "0.5x Siderisch", "2x Siderisch", "Eigene"}));
    EXPECT_EQ(ui.Text("cbObject"), "0.5x Siderisch");
    // Only the start of the text is compared, since the end time follows it.
    EXPECT_EQ(ui.Text("lbSessionLength").rfind("0.2 Stunde(n) | ", 0), 0u) << ui.Text("lbSessionLength");
    // The translator is removed and the language change sent again, so later tests see
    // untranslated texts.
    SetTranslator(nullptr);
    ui::Application::LanguageChanged();
}

// ---- profiles through the page ----

class APProfilesTest : public ParamsAPTest {
protected:
    std::vector<std::string> Listed() const { return ui.Items("lvProfiles"); }

    std::string Settings() const { return ReadSettingsFile(folder_); }
    void WriteSettings(const std::string& text) const { WriteSettingsFile(folder_, text); }

    // The Save button, the name typed, then Done (or Return).
    void SaveAs(const std::string& name, bool byReturn = false)
    {
        // Save shows the name dialog, and after Done or Return the page must be shown again.
        ui.Click("btSave");
        ASSERT_EQ(ui.Shown(), GetProfileSaveForm());
        ui.Type("edName", name);
        if (byReturn)
            ui.PressKey(Qt::Key_Return);
        else
            ui.Click("btDone");
        ASSERT_EQ(ui.Shown(), page_.get());
    }
};

// A file edited by hand: a field the page cannot read takes its default, an element whose
// name cannot be read is not listed, the page opens all the same, and opening writes nothing.
TEST_F(APProfilesTest, AStoredProfileThePageCannotReadDoesNotKeepItFromOpening)
{
    struct Case {
        const char* what;
        const char* file;
        std::vector<std::string> listed;
        double exposure;
        double pictures;
        double interval;
    };
    // A fraction under pics falls back to 5, and a name too large for 64 bits drops only that
    // element from the list. Fields of the wrong type take the defaults 120, 5 and 1.
    const Case cases[] = {
        {"a fraction under a whole-number key", R"({"p.aph": [{"name": "<unnamed>", "exp": 30, "pics": 5.5}]})", {}, 30,
         5, 1},
        {"a name beyond 64 bits",
         R"({"p.aph": [{"name": 123456789012345678901234567890, "exp": 10}, {"name": "Orion", "exp": 60},)"
         R"( {"name": "<unnamed>", "exp": 45, "pics": 7}]})",
         {"Orion"}, 45, 7, 1},
        {"wrong types",
         R"({"wifiOffOnStart": 0.5, "p.aph": [{"name": "<unnamed>", "exp": "long", "pics": [3], "infpics": 2.5,)"
         R"( "ixi": 1e3}, {"name": "Vega"}]})",
         {"Vega"}, 120, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosePages(); // closing saves the automatic profile: before the file is written
        WriteSettings(c.file);
        ASSERT_NO_THROW(OpenPage());
        EXPECT_EQ(ui.Shown(), page_.get());
        EXPECT_EQ(ui.Items("lvProfiles"), c.listed);
        EXPECT_EQ(ui.Value("sbExposure"), c.exposure);
        EXPECT_TRUE(ui.Checked("cbPictures"));
        EXPECT_EQ(ui.Value("sbPictures"), c.pictures);
        EXPECT_EQ(ui.Value("sbInterExpInterval"), c.interval);
        // The file still matches the text as written: opening the page and picking profiles write
        // nothing.
        EXPECT_EQ(Settings(), c.file);
        for (const std::string& name : c.listed) {
            ui.PickItem("lvProfiles", name);
            EXPECT_EQ(page_->CurrentProfileName(), name);
        }
        EXPECT_EQ(Settings(), c.file);
    }
    // Closing saves the automatic profile as ever, and an element that could not be read stays.
    ClosePages();
    // Leaving by Back saves the automatic profile, and the unreadable element survives that write.
    WriteSettings(cases[1].file);
    OpenPage();
    ui.Click("btBack");
    EXPECT_NE(Settings().find("123456789012345678901234567890"), std::string::npos);
    EXPECT_NE(Settings().find(R"("Orion")"), std::string::npos);
}

TEST_F(APProfilesTest, SaveLoadOverwriteAndDeleteThroughTheList)
{
    // A name with quotes, a backslash, a non-ASCII letter and a trailing space, kept exactly
    // through save and load.
    const std::string orion = "Orion \"M42\" \\ Ü ";
    Tf_ParamsAP& page = OpenPage();
    EXPECT_TRUE(ui.Visible("lbNothingSaved"));
    EXPECT_FALSE(ui.Enabled("btEdit"));

    ui.SetNumber("sbExposure", 30);
    SaveAs(orion);
    ui.SetNumber("sbExposure", 45);
    SelectCustom("0.1");
    SaveAs("Moon", true);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Moon", orion}));
    EXPECT_FALSE(ui.Visible("lbNothingSaved"));
    EXPECT_EQ(page.CurrentProfileName(), "Moon");

    ui.PickItem("lvProfiles", orion);
    EXPECT_EQ(ui.Value("sbExposure"), 30);
    EXPECT_EQ(ui.Text("cbObject"), "Sidereal");
    EXPECT_EQ(page.CurrentProfileName(), orion);

    // Overwrite: the dialog proposes the current name; the place in the list stays.
    ui.SetNumber("sbExposure", 31);
    ui.Click("btSave");
    EXPECT_EQ(ui.Text("edName"), orion);
    ui.Click("btDone");
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Moon", orion}));
    ui.PickItem("lvProfiles", "Moon");
    EXPECT_EQ(ui.Value("sbExposure"), 45);
    EXPECT_EQ(ui.Text("cbObject"), "Custom");
    EXPECT_FLOAT_EQ(ui.Value("EdDps"), 0.1);
    ui.PickItem("lvProfiles", orion);
    EXPECT_EQ(ui.Value("sbExposure"), 31);

    // Edit mode: a tap checks and loads nothing; Delete removes the checked one only.
    ui.Click("btEdit");
    EXPECT_EQ(ui.Text("btEdit"), "Done");
    EXPECT_FALSE(ui.Enabled("btDelete"));
    ui.PickItem("lvProfiles", "Moon");
    EXPECT_EQ(ui.Value("sbExposure"), 31);
    EXPECT_TRUE(ui.Enabled("btDelete"));
    ui.PickItem("lvProfiles", "Moon");
    EXPECT_FALSE(ui.Enabled("btDelete"));
    ui.PickItem("lvProfiles", "Moon");
    ui.Click("btDelete");
    EXPECT_EQ(Listed(), (std::vector<std::string>{orion}));
    EXPECT_EQ(ui.Text("btEdit"), "Done");
    ui.PickItem("lvProfiles", orion);
    ui.Click("btDelete");
    // Deleting the last profile leaves edit mode and shows the empty-list label.
    EXPECT_EQ(ui.Text("btEdit"), "Edit");
    EXPECT_TRUE(ui.Visible("lbNothingSaved"));
    EXPECT_FALSE(ui.Enabled("btEdit"));
    EXPECT_TRUE(ui.Visible("lbSavedProfiles"));
}

TEST_F(APProfilesTest, AnEmptyNameOrCancelSavesNothing)
{
    OpenPage();
    ui.Click("btSave");
    // Neither an empty name with Done nor Back on a typed name adds a profile.
    ui.Type("edName", "");
    ui.Click("btDone");
    ui.Click("btSave");
    ui.Type("edName", "Not saved");
    ui.Click("btBack");
    EXPECT_EQ(ui.Shown(), page_.get());
    EXPECT_TRUE(Listed().empty());
}

TEST_F(APProfilesTest, TheAutomaticProfileSurvivesARestartAndTheDialogThenProposesNoName)
{
    OpenPage();
    ui.SetNumber("sbExposure", 77);
    ui.SetChecked("cbPictures", false);
    SelectCustom("0.03");
    ui.SetChecked("CbDithering", true);
    ui.SetNumber("SbDithering", 4.5);
    ui.SetNumber("sbInterExpInterval", 9);
    ui.SetChecked("swWifiOffOnStart", true);
    // Back closes the page and stores the current values as the automatic profile.
    ui.Click("btBack");

    Tf_ParamsAP& page = OpenPage(); // a new instance over the same settings file
    EXPECT_EQ(ui.Value("sbExposure"), 77);
    EXPECT_FALSE(ui.Checked("cbPictures"));
    EXPECT_EQ(ui.Text("cbObject"), "Custom");
    EXPECT_FLOAT_EQ(ui.Value("EdDps"), 0.03);
    EXPECT_TRUE(ui.Checked("CbDithering"));
    EXPECT_EQ(ui.Value("SbDithering"), 4.5);
    EXPECT_EQ(ui.Value("sbInterExpInterval"), 9);
    EXPECT_TRUE(ui.Checked("swWifiOffOnStart"));
    EXPECT_TRUE(Listed().empty());
    ui.Click("btSave");
    // No named profile was picked or saved, so the dialog offers an empty name.
    EXPECT_EQ(ui.Text("edName"), "");
    ui.Click("btBack");
    EXPECT_EQ(page.CurrentProfileName(), "");
}

TEST_F(APProfilesTest, TheProposedNameSurvivesTheDialogsCancel)
{
    OpenPage();
    SaveAs("Orion");
    ui.Click("btSave");
    // Cancelling the dialog keeps the proposed name for its next opening.
    ui.Click("btBack");
    ui.Click("btSave");
    EXPECT_EQ(ui.Text("edName"), "Orion");
    ui.Click("btBack");
}

TEST_F(APProfilesTest, SavingCustomKeepsTheLastPresetAndDitheringIsNotLoadedOnOldFirmware)
{
    OpenPage();
    ui.Pick("cbObject", "0.5x Sidereal");
    SaveAs("P");
    SelectCustom("0.12");
    ui.SetChecked("CbDithering", true);
    // Saving P again overwrites it with a custom rate. "track" still holds the last preset, half
    // the sidereal rate, next to track_dps.
    SaveAs("P");
    KVStore store(true);
    const KVStore::SectionRef p = store.FindOrAddSection("p.aph", "name", "P");
    EXPECT_TRUE(store.GetSectionBool(p, "track_dps", false));
    EXPECT_DOUBLE_EQ(store.GetSectionDouble(p, "track", 0), 0.004178074616516597 / 2);

    ui.Pick("cbObject", "Sidereal");
    ui.SetChecked("CbDithering", false);
    // On firmware 9, loading P selects Custom but leaves dithering unticked, since that firmware
    // has none.
    Connect(3, 9);
    ui.PickItem("lvProfiles", "P");
    EXPECT_EQ(ui.Text("cbObject"), "Custom");
    EXPECT_FALSE(ui.Checked("CbDithering"));
}

} // namespace
