#include "programs/Tf_ParamsAP.h"

#include "app/QuorStatus.h"
#include "programs/ProgramPageFixture.h"
#include "programs/Tf_ProfileSave.h"
#include "programs/Tfr_ProfileList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// 2023-11-14 22:13:20 UTC.
constexpr int64_t kNowMs = 1700000000000;

class ParamsAPTest : public ProgramPageFixture {
protected:
    void SetUp() override
    {
        ProgramPageFixture::SetUp();
        GetAppCore().SetClock([] { return kNowMs; });
        SetLocationSaved(true);
    }

    // Opens a page as the main menu does; a new instance stands for a new start of the program.
    Tf_ParamsAP& OpenPage()
    {
        if (page_)
            app::GetFormsMan().CloseForms(static_cast<unsigned>(app::GetFormsMan().Stack().size()));
        page_ = std::make_unique<Tf_ParamsAP>();
        page_->Open();
        return *page_;
    }

    template <typename T>
    T* Find(const char* name) const
    {
        T* control = page_->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QDoubleSpinBox* Box(const char* name) const { return Find<QDoubleSpinBox>(name); }
    QCheckBox* Check(const char* name) const { return Find<QCheckBox>(name); }
    QPushButton* Action() const { return Find<QPushButton>("btAction"); }
    std::string Text(const char* name) const { return Find<QLabel>(name)->text().toStdString(); }
    std::string Error() const { return page_->ErrorLabel()->text().toStdString(); }

    // Exposure 30 s, interval 5 s, 10 photos, sidereal, dithering over 2 arcminutes.
    void SetSeries()
    {
        Box("sbExposure")->setValue(30);
        Box("sbInterExpInterval")->setValue(5);
        Check("cbPictures")->setChecked(true);
        Box("sbPictures")->setValue(10);
        Find<QComboBox>("cbObject")->setCurrentIndex(0);
        Check("CbDithering")->setChecked(true);
        Box("SbDithering")->setValue(2);
    }

    void SelectCustom(double degreesPerSecond)
    {
        Find<QComboBox>("cbObject")->setCurrentIndex(5);
        Box("EdDps")->setValue(degreesPerSecond);
    }

    std::unique_ptr<Tf_ParamsAP> page_;
};

TEST_F(ParamsAPTest, TheFirstOpeningShowsTheDefaults)
{
    Tf_ParamsAP& page = OpenPage();
    EXPECT_EQ(Box("sbExposure")->value(), 120);
    EXPECT_TRUE(Check("cbPictures")->isChecked());
    EXPECT_EQ(Box("sbPictures")->value(), 5);
    EXPECT_EQ(Box("sbInterExpInterval")->value(), 1);
    EXPECT_EQ(Find<QComboBox>("cbObject")->currentText().toStdString(), "Sidereal");
    EXPECT_TRUE(Find<QFrame>("TbDps")->isHidden());
    EXPECT_FALSE(Check("CbDithering")->isChecked());
    EXPECT_EQ(Box("SbDithering")->value(), 0);
    EXPECT_FALSE(Check("swWifiOffOnStart")->isChecked());
    // 121 s x 5 = 0.168 h; local now + 605 s.
    const QString end = QDateTime::fromMSecsSinceEpoch(kNowMs + 605000).toString("hh:mm AP");
    EXPECT_EQ(Text("lbSessionLength"), "0.2 hour(s) | " + end.toStdString());
    EXPECT_EQ(Action()->text().toStdString(), "Run");
    EXPECT_EQ(page.CurrentProfileName(), "");

    Check("cbPictures")->setChecked(false);
    EXPECT_EQ(Text("lbSessionLength"), "∞ hour(s)");
    EXPECT_TRUE(Box("sbPictures")->isHidden());
    EXPECT_EQ(page.BuildTask(nullptr).count, 0);
}

TEST_F(ParamsAPTest, ASeriesEndingOnAnotherDayShowsTheDayName)
{
    OpenPage();
    Box("sbExposure")->setValue(3600);
    Box("sbPictures")->setValue(30);
    const QDateTime end = QDateTime::fromMSecsSinceEpoch(kNowMs + 30 * 3601 * 1000LL);
    EXPECT_EQ(Text("lbSessionLength"), "30.0 hour(s) | " + end.toString("ddd hh:mm AP").toStdString());
}

// The record that reaches the tracker's memory, byte for byte, on firmware without and with
// dithering: the older one counts the base period in seconds and has no dithering fields.
TEST_F(ParamsAPTest, RunWritesTheRecordIntoTheTrackersMemory)
{
    struct Case {
        uint8_t minor;
        std::vector<uint8_t> basePeriod, cycleAngle;
        bool dither;
    };
    const Case cases[] = {
        {9, {0x23, 0, 0, 0}, {0x92, 0x04, 0, 0}, false},       // 35 s; 35 s x sidereal = 1170 counts
        {10, {0xB8, 0x88, 0, 0}, {0xAB, 0x04, 0, 0}, true},    // 35000 ms; 35.74 s with dithering = 1195 counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.minor));
        Connect(3, c.minor);
        OpenPage();
        SetSeries();
        Action()->click();
        EXPECT_EQ(TrackerProgram(), kShootingAstrophotography);
        EXPECT_EQ(Memory(36, 4), (std::vector<uint8_t>{0x97, 0x07, 0, 0})); // timer period 1943
        EXPECT_EQ(Memory(40, 1), (std::vector<uint8_t>{0}));                // clockwise (north)
        EXPECT_EQ(Memory(44, 4), (std::vector<uint8_t>{0x2C, 0x01, 0, 0})); // 300 tenths
        EXPECT_EQ(Memory(48, 4), c.basePeriod);
        EXPECT_EQ(Memory(52, 4), (std::vector<uint8_t>{10, 0, 0, 0}));
        EXPECT_EQ(Memory(56, 1), (std::vector<uint8_t>{0}));
        EXPECT_EQ(Memory(68, 4), c.cycleAngle);
        EXPECT_EQ(Memory(72, 1), (std::vector<uint8_t>{0}));
        EXPECT_EQ(Memory(76, 4), (std::vector<uint8_t>{0xF4, 0x69, 0xE5, 0xCF})); // now + 500 ms
        EXPECT_EQ(Memory(416, 1), (std::vector<uint8_t>{uint8_t(c.dither ? 1 : 0)}));
        EXPECT_EQ(Memory(440, 4), (c.dither ? std::vector<uint8_t>{0x0B, 0x01, 0, 0} : std::vector<uint8_t>(4, 0)));
        EXPECT_EQ(Action()->text().toStdString(), "Stop");
        EXPECT_FALSE(Box("sbExposure")->isEnabled());
        GetAppCore().ResetForTests();
        GetAppCore().SetClock([] { return kNowMs; });
    }
}

TEST_F(ParamsAPTest, ARecordBuiltBeforeTheConnectionIsBuiltAgainForTheConnectedFirmware)
{
    OpenPage();
    SetSeries();
    EXPECT_TRUE(Find<QFrame>("TbDithering")->isEnabled()); // no tracker known yet
    Action()->click();
    ASSERT_EQ(popups_.size(), 1u);
    Connect(3, 9);
    popups_[0].continuation(popups_[0].user, app::kConnectDone);
    EXPECT_EQ(TrackerProgram(), kShootingAstrophotography);
    EXPECT_EQ(Memory(68, 4), (std::vector<uint8_t>{0x92, 0x04, 0, 0})); // the undithered cycle angle
    EXPECT_FALSE(Find<QFrame>("TbDithering")->isEnabled());
    EXPECT_EQ(GetAppCore().GetParams()->dither, 0);
}

TEST_F(ParamsAPTest, ACancelledConnectRunsNothing)
{
    OpenPage();
    Action()->click();
    ASSERT_EQ(popups_.size(), 1u);
    popups_[0].continuation(popups_[0].user, app::kConnectCancelled);
    EXPECT_EQ(GetAppCore().GetParams(), nullptr);
    EXPECT_FALSE(dialogs_.HasOpen());
}

TEST_F(ParamsAPTest, AnotherRunningProgramIsReplacedOnlyAfterConfirmation)
{
    Connect();
    RunOnTracker(kShootingRegularTimeLapse, 0, 4000, 2);
    OpenPage();
    EXPECT_EQ(Action()->text().toStdString(), "Run");
    Action()->click();
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Regular-Exposure Time-lapse is in progress. Run a new Astrophotography?");
    dialogs_.Answer(ui::ModalResult::Cancel);
    EXPECT_EQ(TrackerProgram(), kShootingRegularTimeLapse);
    EXPECT_EQ(Action()->text().toStdString(), "Run");

    Action()->click();
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), kShootingAstrophotography);
    EXPECT_EQ(Action()->text().toStdString(), "Stop");
}

TEST_F(ParamsAPTest, OpenedWhileItsProgramRunsItShowsThatProgramLockedAndStopsIt)
{
    Connect();
    OpenPage();
    SetSeries();
    Box("sbExposure")->setValue(60);
    Action()->click();
    ASSERT_EQ(TrackerProgram(), kShootingAstrophotography);
    const std::string end = Text("lbSessionLength");
    Box("sbExposure")->setValue(99); // into the automatic profile

    // A new start of the program: the values come back from the tracker, not the profile.
    GetAppCore().ResetForTests();
    GetAppCore().SetClock([] { return kNowMs + 120000; });
    ConnectAgain();
    ASSERT_TRUE(RefreshStatus());
    Tf_ParamsAP& page = OpenPage();
    EXPECT_EQ(Action()->text().toStdString(), "Stop");
    EXPECT_TRUE(Action()->isEnabled());
    EXPECT_EQ(Box("sbExposure")->value(), 60);
    EXPECT_EQ(Box("sbInterExpInterval")->value(), 5);
    EXPECT_EQ(Box("sbPictures")->value(), 10);
    for (const char* name : {"sbExposure", "sbInterExpInterval", "sbPictures", "EdDps", "SbDithering"})
        EXPECT_FALSE(Box(name)->isEnabled()) << name;
    EXPECT_FALSE(page.findChild<Tfr_ProfileList*>("ProfileList")->isEnabled());
    EXPECT_EQ(Text("lbSessionLength"), end); // counted from the program's own start

    Action()->click();
    ASSERT_TRUE(dialogs_.HasOpen());
    EXPECT_EQ(dialogs_.LastMessage(), "Astrophotography is in progress. Proceed to stop?");
    dialogs_.Answer(ui::ModalResult::Ok);
    EXPECT_EQ(TrackerProgram(), 0);
    EXPECT_EQ(Action()->text().toStdString(), "Run");
    EXPECT_TRUE(Box("sbExposure")->isEnabled());
}

TEST_F(ParamsAPTest, ARunningRecordWithARateWithoutAPresetSelectsCustom)
{
    Tf_ParamsAP& page = OpenPage();
    struct Case {
        double rate; // degrees per second
        const char* entry;
    };
    const double sidereal = 0.004178074616516597;
    for (const Case& c : {Case{sidereal * 4, "Custom"}, Case{0.01, "Custom"}, Case{sidereal / 2, "0.5x Sidereal"},
                          Case{sidereal * 2.0005, "2x Sidereal"}, Case{0.0041780746 * 1.002, "Custom"}}) {
        SCOPED_TRACE(c.rate);
        TaskParams record;
        record.mode = 1;
        record.rate = c.rate;
        record.exposure = 10;
        record.basePeriod = 20;
        page.ShowTaskParams(record);
        EXPECT_EQ(Find<QComboBox>("cbObject")->currentText().toStdString(), c.entry);
    }
}

TEST_F(ParamsAPTest, ACustomRateIsCheckedAgainstTheTrackersLimits)
{
    Connect();
    Tf_ParamsAP& page = OpenPage();
    struct Case {
        double rate;
        bool dithering;
        const char* error;
    };
    const Case cases[] = {
        {0.20833, false, ""},
        {0.20834, false, "Invalid Speed"},
        {0.0, false, ""},
        {0.0, true, "Dithering needs a tracking rate above 0"},
        {0.00001, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " dithering " << c.dithering);
        SelectCustom(c.rate);
        Check("CbDithering")->setChecked(c.dithering);
        Box("SbDithering")->setValue(30);
        std::string error = "unset";
        const TaskParams record = page.BuildTask(&error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Action()->isEnabled(), error.empty());
        EXPECT_TRUE(pages::WaitUntil([&] { return Error() == c.error; }));
        EXPECT_TRUE(std::isfinite(record.period) || !error.empty());
        EXPECT_TRUE(std::isfinite(record.cycleAngle));
        EXPECT_EQ(Text("lbSessionLength").find("inf"), std::string::npos);
        EXPECT_EQ(Text("lbSessionLength").find("nan"), std::string::npos);
        EXPECT_FALSE(Find<QFrame>("TbDps")->isHidden());
    }

    // The refused record never reaches the tracker, however the action is triggered.
    SelectCustom(0.0);
    Check("CbDithering")->setChecked(true);
    page.DoAction();
    EXPECT_EQ(LastToast(), "Dithering needs a tracking rate above 0");
    EXPECT_EQ(TrackerProgram(), 0);
    EXPECT_EQ(GetAppCore().GetParams(), nullptr);
}

TEST_F(ParamsAPTest, ValuesTheTrackersUnitsCannotHoldAreRefusedNotWrapped)
{
    // A tracker whose motor timer period for 0.005 degrees per second passes 32 bits.
    fake::FakeDeviceConfig device = Firmware(3, 10);
    device.timerFrequency = 16000000;
    for (fake::AxisConfig& axis : device.axes)
        axis.countsPerRev = 360;
    link_ = std::make_unique<FakeLink>(device);
    std::unique_ptr<CMC_Quor> quor = link_->Connect<CMC_Quor>();
    ASSERT_TRUE(quor);
    GetAppCore().AttachConnection(std::move(quor));

    Tf_ParamsAP& page = OpenPage();
    std::string error;
    SelectCustom(0.005);
    page.BuildTask(&error);
    EXPECT_EQ(error, "Invalid Speed");
    SelectCustom(0.05);
    page.BuildTask(&error);
    EXPECT_EQ(error, "");

    // A cycle angle beyond 32 bits of counts: the longest interval at a high rate on the
    // default tracker (8000 counts per degree).
    GetAppCore().ResetForTests();
    Connect();
    SelectCustom(0.2);
    Box("sbExposure")->setValue(999999);
    Box("sbInterExpInterval")->setValue(999999);
    page.BuildTask(&error);
    EXPECT_EQ(error, "The tracker cannot hold these values");
    page.DoAction();
    EXPECT_EQ(TrackerProgram(), 0);
}

TEST_F(ParamsAPTest, TheDitheringRowFollowsTheConnectedTrackerWithoutReopening)
{
    Tf_ParamsAP& page = OpenPage();
    Check("CbDithering")->setChecked(true);
    Connect(3, 9);
    EXPECT_FALSE(Find<QFrame>("TbDithering")->isEnabled());
    EXPECT_EQ(page.BuildTask(nullptr).dither, 0);
    GetAppCore().Disconnect(false, false);
    EXPECT_TRUE(Find<QFrame>("TbDithering")->isEnabled());
    EXPECT_EQ(page.BuildTask(nullptr).dither, 1);
}

// ---- profiles through the page ----

class APProfilesTest : public ParamsAPTest {
protected:
    Tfr_ProfileList* List() const { return Find<Tfr_ProfileList>("ProfileList"); }
    QListWidget* Items() const { return Find<QListWidget>("lvProfiles"); }

    std::vector<std::string> Listed() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < Items()->count(); ++i)
            names.push_back(Items()->item(i)->text().toStdString());
        return names;
    }

    // The Save button, the name typed, then Done (or Return).
    void SaveAs(const std::string& name, bool byReturn = false)
    {
        Find<QPushButton>("btSave")->click();
        Tf_ProfileSave* dialog = GetProfileSaveForm();
        ASSERT_EQ(app::GetFormsMan().TopForm(), dialog);
        dialog->NameEdit()->setText(QString::fromStdString(name));
        if (byReturn)
            QTest::keyClick(dialog->NameEdit(), Qt::Key_Return);
        else
            dialog->findChild<QPushButton*>("btDone")->click();
        ASSERT_EQ(app::GetFormsMan().TopForm(), page_.get());
    }

    void ClickItem(const std::string& name)
    {
        for (int i = 0; i < Items()->count(); ++i)
            if (Items()->item(i)->text().toStdString() == name) {
                const QRect r = Items()->visualItemRect(Items()->item(i));
                QTest::mouseClick(Items()->viewport(), Qt::LeftButton, {}, r.center());
                return;
            }
        ADD_FAILURE() << "no item " << name;
    }
};

TEST_F(APProfilesTest, SaveLoadOverwriteAndDeleteThroughTheList)
{
    Tf_ParamsAP& page = OpenPage();
    EXPECT_TRUE(Find<QLabel>("lbNothingSaved")->isVisible());
    EXPECT_FALSE(Find<QPushButton>("btEdit")->isEnabled());

    Box("sbExposure")->setValue(30);
    SaveAs("Orion \"M42\" \\ Ü ");
    Box("sbExposure")->setValue(45);
    SelectCustom(0.1);
    SaveAs("Moon", true);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Moon", "Orion \"M42\" \\ Ü "}));
    EXPECT_EQ(page.CurrentProfileName(), "Moon");

    ClickItem("Orion \"M42\" \\ Ü ");
    EXPECT_EQ(Box("sbExposure")->value(), 30);
    EXPECT_EQ(Find<QComboBox>("cbObject")->currentText().toStdString(), "Sidereal");
    EXPECT_EQ(page.CurrentProfileName(), "Orion \"M42\" \\ Ü ");

    // Overwrite: the dialog proposes the current name; the place in the list stays.
    Box("sbExposure")->setValue(31);
    Find<QPushButton>("btSave")->click();
    EXPECT_EQ(GetProfileSaveForm()->NameEdit()->text().toStdString(), "Orion \"M42\" \\ Ü ");
    GetProfileSaveForm()->findChild<QPushButton*>("btDone")->click();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Moon", "Orion \"M42\" \\ Ü "}));
    ClickItem("Moon");
    EXPECT_EQ(Box("sbExposure")->value(), 45);
    EXPECT_EQ(Find<QComboBox>("cbObject")->currentText().toStdString(), "Custom");
    EXPECT_FLOAT_EQ(Box("EdDps")->value(), 0.1);
    ClickItem("Orion \"M42\" \\ Ü ");
    EXPECT_EQ(Box("sbExposure")->value(), 31);

    // Edit mode: a click checks and loads nothing; Delete removes the checked one only.
    Find<QPushButton>("btEdit")->click();
    EXPECT_FALSE(Find<QPushButton>("btDelete")->isEnabled());
    ClickItem("Moon");
    EXPECT_EQ(Box("sbExposure")->value(), 31);
    EXPECT_TRUE(Find<QPushButton>("btDelete")->isEnabled());
    ClickItem("Moon");
    EXPECT_FALSE(Find<QPushButton>("btDelete")->isEnabled());
    ClickItem("Moon");
    Find<QPushButton>("btDelete")->click();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Orion \"M42\" \\ Ü "}));
    EXPECT_TRUE(List()->InEditMode());
    ClickItem("Orion \"M42\" \\ Ü ");
    Find<QPushButton>("btDelete")->click();
    EXPECT_FALSE(List()->InEditMode());
    EXPECT_TRUE(Find<QLabel>("lbNothingSaved")->isVisible());
    EXPECT_FALSE(Find<QPushButton>("btEdit")->isEnabled());
}

TEST_F(APProfilesTest, AnEmptyNameOrCancelSavesNothing)
{
    OpenPage();
    Find<QPushButton>("btSave")->click();
    GetProfileSaveForm()->NameEdit()->clear();
    GetProfileSaveForm()->findChild<QPushButton*>("btDone")->click();
    Find<QPushButton>("btSave")->click();
    GetProfileSaveForm()->NameEdit()->setText("Not saved");
    GetProfileSaveForm()->findChild<QPushButton*>("btBack")->click();
    EXPECT_EQ(app::GetFormsMan().TopForm(), page_.get());
    EXPECT_TRUE(Listed().empty());
}

TEST_F(APProfilesTest, TheAutomaticProfileSurvivesARestartAndTheDialogThenProposesNoName)
{
    OpenPage();
    Box("sbExposure")->setValue(77);
    Check("cbPictures")->setChecked(false);
    SelectCustom(0.03);
    Check("CbDithering")->setChecked(true);
    Box("SbDithering")->setValue(4.5);
    Box("sbInterExpInterval")->setValue(9);
    Check("swWifiOffOnStart")->setChecked(true);
    page_->Close();

    Tf_ParamsAP& page = OpenPage(); // a new instance over the same settings file
    EXPECT_EQ(Box("sbExposure")->value(), 77);
    EXPECT_FALSE(Check("cbPictures")->isChecked());
    EXPECT_EQ(Find<QComboBox>("cbObject")->currentText().toStdString(), "Custom");
    EXPECT_FLOAT_EQ(Box("EdDps")->value(), 0.03);
    EXPECT_TRUE(Check("CbDithering")->isChecked());
    EXPECT_EQ(Box("SbDithering")->value(), 4.5);
    EXPECT_EQ(Box("sbInterExpInterval")->value(), 9);
    EXPECT_TRUE(Check("swWifiOffOnStart")->isChecked());
    EXPECT_TRUE(Listed().empty());
    Find<QPushButton>("btSave")->click();
    EXPECT_EQ(GetProfileSaveForm()->NameEdit()->text().toStdString(), "");
    GetProfileSaveForm()->findChild<QPushButton*>("btBack")->click();
    EXPECT_EQ(page.CurrentProfileName(), "");
}

TEST_F(APProfilesTest, TheProposedNameSurvivesTheDialogsCancel)
{
    OpenPage();
    SaveAs("Orion");
    Find<QPushButton>("btSave")->click();
    GetProfileSaveForm()->findChild<QPushButton*>("btBack")->click();
    Find<QPushButton>("btSave")->click();
    EXPECT_EQ(GetProfileSaveForm()->NameEdit()->text().toStdString(), "Orion");
    GetProfileSaveForm()->findChild<QPushButton*>("btBack")->click();
}

TEST_F(APProfilesTest, SavingCustomKeepsTheLastPresetAndDitheringIsNotLoadedOnOldFirmware)
{
    OpenPage();
    Find<QComboBox>("cbObject")->setCurrentIndex(3); // half sidereal
    SaveAs("P");
    SelectCustom(0.12);
    Check("CbDithering")->setChecked(true);
    SaveAs("P");
    KVStore store(true);
    const KVStore::SectionRef p = store.FindOrAddSection("p.aph", "name", "P");
    EXPECT_TRUE(store.GetSectionBool(p, "track_dps", false));
    EXPECT_DOUBLE_EQ(store.GetSectionDouble(p, "track", 0), 0.004178074616516597 / 2);

    Find<QComboBox>("cbObject")->setCurrentIndex(0);
    Check("CbDithering")->setChecked(false);
    Connect(3, 9);
    ClickItem("P");
    EXPECT_EQ(Find<QComboBox>("cbObject")->currentText().toStdString(), "Custom");
    EXPECT_FALSE(Check("CbDithering")->isChecked());
}

} // namespace
