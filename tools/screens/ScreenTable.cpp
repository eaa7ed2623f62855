/*
 * Defines the table of named screen pictures. Each ScreenRow pairs a name with a lambda that puts
 * pages on the ScreenStage in one state; some rows also carry a number and an action that undoes
 * the state they set. The helpers keep pages that are created once and never deleted (the demo
 * page, the DialogX dialog, the main menu), so every row reuses the same instance. Rows that
 * change shared state, such as the app core, the connection type, the location or the profiles,
 * either reset it in their undo action or set it fully before opening. Only the message-box row
 * can return a widget; every other lambda returns nullptr.
 */
#include "ScreenTable.h"

#include "DemoPage.h"
#include "ScreenStage.h"
#include "app/AppCore.h"
#include "app/FooterMsg.h"
#include "app/LocManager.h"
#include "app/MessageDlgX.h"
#include "app/Tf_Browser.h"
#include "app/Tf_DialogX.h"
#include "app/Toaster.h"
#include "driver/CMC_Quor.h"
#include "driver/WifiConfigRecord.h"
#include "foundation/RtlUtil.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"
#include "link/ConnectorUtil.h"
#include "programs/ProfileStore.h"
#include "programs/ProgramButtons.h"
#include "programs/Tf_ParamsAP.h"
#include "programs/Tf_ParamsATL.h"
#include "programs/Tf_ParamsRegLong.h"
#include "programs/Tf_ProfileSave.h"
#include "screens/Tf_ConnectPopup.h"
#include "screens/Tf_Location.h"
#include "screens/Tf_Main.h"
#include "screens/Tf_Manual.h"
#include "screens/Tf_PolarScope.h"
#include "screens/Tf_ResponseTime.h"
#include "screens/Tf_Settings.h"
#include "screens/Tf_WifiConfig.h"
#include "ui/ClickLabel.h"
#include "ui/ListBox.h"
#include "ui/NumberBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>
#include <functional>
#include <memory>

namespace {

DemoPage& Demo()
{
    // Created on first use and never deleted, so every row that opens the demo reuses this page.
    static DemoPage* page = new DemoPage;
    return *page;
}

app::Tf_DialogX& DialogX()
{
    static app::Tf_DialogX* dialog = new app::Tf_DialogX;
    return *dialog;
}

// The Astrophotography page as the main menu opens it, with a few saved profiles; its last
// values are the defaults with what lastValues writes, whatever the picture before left.
void OpenParamsAP(const std::function<void(profiles::ProfileFields&)>& lastValues = [](profiles::ProfileFields&) {})
{
    // These profiles are saved again on each call; one name holds quotes.
    for (const char* name : {"Milky Way 20 s", "Orion \"M42\"", "Andromeda"})
        profiles::SaveProfile("p.aph", name, false, [](profiles::ProfileFields&) {});
    profiles::DeleteProfile("p.aph", profiles::kAutoProfile);
    profiles::SaveProfile("p.aph", profiles::kAutoProfile, false, lastValues);
    GetParamsAPForm()->Open();
}

// The main menu as a page of the stage, with its program buttons. Its first showing tries to connect: the stored choice
// is a serial port that does not exist, so that no picture ever searches a network.
Tf_Main& MainMenu(ScreenStage& stage)
{
    // Set on every call, not just the first, because the connect-popup-list row switches to
    // network and only its undo switches back.
    ConnectorUtil::Instance().SetCommType(kCommSerial);
    ConnectorUtil::Instance().SetSerialName("render-screens-no-port");
    // A static set by a lambda: the menu is built and given its program pages once, and later
    // calls only reopen it.
    static Tf_Main* menu = [] {
        auto* created = new Tf_Main;
        // As the program's entry does: the program buttons get their pages.
        AttachProgramPages(*created);
        return created;
    }();
    stage.Open(*menu);
    return *menu;
}

// A Regular-Exposure Time-lapse running on the tracker, as the last status read left it.
void ShowRunningProgram()
{
    AppCore& core = GetAppCore();
    // The params and the status are stored before the footer text is posted.
    core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = 2, .period = 20, .count = 200}));
    core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 2, .voltage = 7.86, .done = 57}));
    // The finish notice's text, as the core composes it.
    PostFooterMsg(FormatTranslated("%s estimated to be finished", {Translate("Regular-Exposure Time-lapse")}));
}

void ForgetRunningProgram()
{
    GetAppCore().SetParams(nullptr);
    GetAppCore().SetStatus(nullptr);
    // An empty text clears the footer notice.
    PostFooterMsg("");
}

// The polar clock at a saved site, degrees (longitude positive West).
QWidget* OpenPolarClock(ScreenStage& stage, double latitude, double longitude)
{
    app::CLocManager& location = app::GetLocManager();
    // Multiplying by pi/180 turns the degrees into radians.
    location.SetLatitude(latitude * 0.017453292519943295);
    location.SetLongitude(longitude * 0.017453292519943295);
    location.SetLocationSet(true);
    stage.Open(*GetPolarScopeForm());
    // Always returns nullptr.
    return nullptr;
}

QWidget* OpenMessageBox()
{
    app::MessageDlgX_Proceed("", "A program is running on the tracker. Stop it and run the new one?", "", "Cancel",
                             app::CloseDialogProc());
    // The first visible QMessageBox among the top-level widgets is returned, or nullptr if none is
    // showing.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            return box;
    return nullptr;
}

// Ticks a row of a program page and types its value.
void Fix(QWidget* page, const char* check, const char* box, double value)
{
    // Looked up by object name, so these names must match the children of the given page.
    page->findChild<QCheckBox*>(check)->setChecked(true);
    page->findChild<ui::NumberBox*>(box)->SetValue(value);
}

// A time-lapse page as the main menu opens it, with two saved profiles.
void OpenTimeLapse(Tf_ParamsTimeLapse* page)
{
    for (const char* name : {"Milky Way rising", "Clouds at dusk"})
        profiles::SaveProfile(page->GetProfileKey(), name, false, [](profiles::ProfileFields&) {});
    // qobject_cast picks out an ATL page; any other page is treated as a Tf_ParamsRegLong.
    if (auto* atl = qobject_cast<Tf_ParamsATL*>(page))
        atl->Open();
    else
        static_cast<Tf_ParamsRegLong*>(page)->Open();
}

Tf_ParamsRegLong* OpenRegLong(bool regular)
{
    Tf_ParamsRegLong* page = GetParamsRegLongForm();
    // The flag is set before the page opens.
    page->regular = regular;
    OpenTimeLapse(page);
    return page;
}

} // namespace

const std::vector<ScreenRow>& ScreenTable()
{
    // Static, so the table is built once on the first call.
    static const std::vector<ScreenRow> rows = {
        {"demo-widgets", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             return nullptr;
         }},
        {"dialog-x", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             // The dialog opens over the demo page; this row's undo hides its popup.
             DialogX().ShowDialog("Delete Profile", "Delete the profile \"Milky Way 20 s\"?", "Delete", "Cancel", nullptr);
             return nullptr;
         },
         400, [] { DialogX().Popup().Hide(); }},
        {"toast", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             // The toast is shown over the demo page; Clear withdraws it before the next row.
             app::ShowToast("Cannot read location sensor");
             return nullptr;
         }, 1300},
        {"message-box", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             return OpenMessageBox();
         }},
        {"params-atl", [](ScreenStage&) -> QWidget* {
             Tf_ParamsATL* page = GetParamsATLForm();
             OpenTimeLapse(page);
             Fix(page, "cbShootTime", "sbShootTimeHr", 2);
             return nullptr;
         }},
        {"params-reg", [](ScreenStage&) -> QWidget* {
             Tf_ParamsRegLong* page = OpenRegLong(true);
             Fix(page, "cbPictures", "sbPictures", 300);
             Fix(page, "cbInterval", "sbInterval", 4);
             Fix(page, "cbSwingRange", "sbSwingRange", 45);
             return nullptr;
         }},
        {"params-long-refused", [](ScreenStage&) -> QWidget* {
             Tf_ParamsRegLong* page = OpenRegLong(false);
             // The exposure box is set directly, since it has no tick box to go through Fix.
             page->findChild<ui::NumberBox*>("sbExposure")->SetValue(119);
             Fix(page, "cbInterval", "sbInterval", 119.4);
             Fix(page, "cbSpeed", "numbox", 30);
             return nullptr;
         }},
        {"help", [](ScreenStage&) -> QWidget* {
             app::GetBrowserForm()->ShowPage("help", "connect-help.html", {});
             return nullptr;
         }},
        {"help-prompt", [](ScreenStage&) -> QWidget* {
             app::GetBrowserForm()->ShowPage("help", "connect-help.html",
                                             {"Show this help at every start", true, [](void*, bool) {}, nullptr});
             return nullptr;
         }},
        {"main-menu", [](ScreenStage& stage) -> QWidget* {
             MainMenu(stage);
             return nullptr;
         }},
        {"main-menu-connecting", [](ScreenStage& stage) -> QWidget* {
             MainMenu(stage);
             // The state is set after the menu opens; the undo returns it to Idle.
             GetAppCore().SetConnectionState(ConnectionState::Connecting);
             return nullptr;
         },
         400, [] { GetAppCore().SetConnectionState(ConnectionState::Idle); }},
        {"main-menu-running", [](ScreenStage& stage) -> QWidget* {
             MainMenu(stage);
             ShowRunningProgram();
             return nullptr;
         },
         400, ForgetRunningProgram},
        {"connect-popup", [](ScreenStage& stage) -> QWidget* {
             MainMenu(stage);
             ShowConnectPopup(nullptr, nullptr);
             return nullptr;
         },
         400, [] { GetConnectPopup()->btnCancelClick(); }},
        {"connect-popup-connected", [](ScreenStage& stage) -> QWidget* {
             MainMenu(stage);
             // A connection object that the picture never talks to (no status is stored, for the
             // pages would read what its connect sequence never asked).
             GetAppCore().SetDeviceName("Orion-7");
             // The attached CMC_Quor is never opened, so this row sends nothing.
             GetAppCore().AttachConnection(std::make_unique<CMC_Quor>());
             GetAppCore().SetDxnWifiOff(true);
             ShowConnectPopup(nullptr, nullptr);
             return nullptr;
         },
         400,
         [] {
             GetConnectPopup()->btnCancelClick();
             // The undo cancels the popup, detaches the connection and resets the Wi-Fi-off flag.
             GetAppCore().Disconnect(false, false);
             GetAppCore().SetDxnWifiOff(false);
         }},
        {"connect-popup-list", [](ScreenStage& stage) -> QWidget* {
             MainMenu(stage);
             ShowConnectPopup(nullptr, nullptr);
             // The list as a search fills it, without searching: no picture sends anything.
             Tf_ConnectPopup* popup = GetConnectPopup();
             // The type is switched only after the popup is shown; RefreshButtons then makes the
             // buttons match network mode.
             ConnectorUtil::Instance().SetCommType(kCommNetwork);
             popup->RefreshButtons();
             popup->lbNotFound->hide();
             popup->lbHelp->hide();
             popup->lstDevices->AddItem("Orion-7", "192.168.4.1");
             popup->lstDevices->AddItem(QString::fromStdString(DeviceTextToUtf8("Caf\xE9-Scope")), "192.168.4.23");
             popup->lstDevices->AddItem("Kelvane-1234", "192.168.4.40");
             // Row 1 selects the second device in the list.
             popup->lstDevices->setCurrentRow(1);
             popup->lstDevices->show();
             return nullptr;
         },
         400,
         [] {
             // The list is emptied before the cancel, so the next showing of the popup starts with
             // no devices.
             GetConnectPopup()->lstDevices->clear();
             GetConnectPopup()->btnCancelClick();
             ConnectorUtil::Instance().SetCommType(kCommSerial);
         }},
        {"settings", [](ScreenStage& stage) -> QWidget* {
             stage.Open(*GetSettingsForm());
             return nullptr;
         }},
        {"wifi-config", [](ScreenStage& stage) -> QWidget* {
             auto record = std::make_unique<WifiConfigRecord>();
             record->mode = 1;
             record->apSecurity = 3;
             std::strcpy(record->apName, "Kelvane-1234");
             std::strcpy(record->apPassword, "stars-above");
             std::strcpy(record->staName, "HomeNet");
             std::strcpy(record->staPassword, "home-secret");
             std::strcpy(record->staFixedIp, "192.168.4.20");
             // The filled record is moved into the form before the form opens.
             GetWifiConfigForm()->SetRecord(std::move(record));
             stage.Open(*GetWifiConfigForm());
             return nullptr;
         }},
        {"wifi-config-refused", [](ScreenStage& stage) -> QWidget* {
             auto record = std::make_unique<WifiConfigRecord>();
             record->mode = 2;
             record->apSecurity = 3;
             std::strcpy(record->apPassword, "short");
             GetWifiConfigForm()->SetRecord(std::move(record));
             stage.Open(*GetWifiConfigForm());
             // Both validators are called explicitly once the page is open.
             GetWifiConfigForm()->ValidateApSsid();
             GetWifiConfigForm()->ValidateApPassword();
             return nullptr;
         }},
        {"location", [](ScreenStage& stage) -> QWidget* {
             Tf_Location::ShowAltitudeRows(false);
             app::GetLocManager().SetUseSensor(false);
             // These values are radians, as in OpenPolarClock: 0.8 rad ≈ 45.8 degrees and -0.2 rad
             // ≈ -11.5 degrees.
             app::GetLocManager().SetLatitude(0.8);
             app::GetLocManager().SetLongitude(-0.2);
             stage.Open(*GetLocationForm());
             return nullptr;
         }},
        {"location-sensor", [](ScreenStage& stage) -> QWidget* {
             Tf_Location::ShowAltitudeRows(false);
             app::GetLocManager().SetUseSensor(true);
             stage.Open(*GetLocationForm());
             return nullptr;
         }},
        {"response-time", [](ScreenStage& stage) -> QWidget* {
             // Cleared because the response-time-stats row assigns its own connection, which its
             // undo clears.
             GetResponseTimeForm()->Connection = nullptr;
             stage.Open(*GetResponseTimeForm());
             return nullptr;
         }},
        {"response-time-stats", [](ScreenStage& stage) -> QWidget* {
             // The figures of a connection that has exchanged nothing yet; never opened, so
             // that no picture reaches a tracker.
             static CMC_Quor* idle = new CMC_Quor;
             // The same never-opened connection object serves every run of this row.
             GetResponseTimeForm()->Connection = idle;
             stage.Open(*GetResponseTimeForm());
             return nullptr;
         },
         400, [] { GetResponseTimeForm()->Connection = nullptr; }},
        {"manual", [](ScreenStage& stage) -> QWidget* {
             stage.Open(*GetManualForm());
             return nullptr;
         }},
        {"polar-clock-north", [](ScreenStage& stage) { return OpenPolarClock(stage, 48.1, -11.5); }},
        {"polar-clock-south", [](ScreenStage& stage) { return OpenPolarClock(stage, -33.9, -151.2); }},
        {"params-ap", [](ScreenStage&) -> QWidget* {
             OpenParamsAP();
             return nullptr;
         }},
        {"params-ap-custom-error", [](ScreenStage&) -> QWidget* {
             OpenParamsAP();
             Tf_ParamsAP* page = GetParamsAPForm();
             page->findChild<QComboBox*>("cbObject")->setCurrentIndex(5);
             page->findChild<ui::NumberBox*>("EdDps")->SetValue(0.5);
             page->findChild<QCheckBox*>("CbDithering")->setChecked(true);
             return nullptr;
         }},
        {"params-ap-profiles-edit", [](ScreenStage&) -> QWidget* {
             // The profile list in edit mode, one profile ticked.
             OpenParamsAP();
             Tf_ParamsAP* page = GetParamsAPForm();
             // The click turns edit mode on; the undo clicks the same button again to leave it.
             page->findChild<QPushButton*>("btEdit")->click();
             auto* list = page->findChild<ui::ListBox*>("lvProfiles");
             list->SetChecked(list->item(1), true);
             return nullptr;
         },
         400, [] { GetParamsAPForm()->findChild<QPushButton*>("btEdit")->click(); }},
        {"params-ap-extreme", [](ScreenStage&) -> QWidget* {
             // A stored custom rate far below any preset, with dithering: a required time no clock shows.
             OpenParamsAP([](profiles::ProfileFields& f) {
                 f.SetBool("track_dps", true);
                 // Saved into the auto profile before the page opens, so the page shows these
                 // values.
                 f.SetDouble("dps", 1e-30);
                 f.SetBool("dithering", true);
                 f.SetDouble("dithering_amin", 30);
             });
             return nullptr;
         }},
        {"params-ap-running", [](ScreenStage&) -> QWidget* {
             // 30 s exposures every 35 s at the sidereal rate, 12 of 100 taken: locked, with Stop.
             AppCore& core = GetAppCore();
             // The params and the status are set before OpenParamsAP, and ForgetRunningProgram
             // clears both along with the footer.
             core.SetParams(std::make_unique<TaskParams>(TaskParams{.mode = 1, .period = 35, .basePeriod = 35,
                                                                    .count = 100, .exposure = 30,
                                                                    .rate = 0.004178074616516597}));
             core.SetStatus(std::make_unique<TaskStatus>(TaskStatus{.mode = 1, .voltage = 7.86, .done = 12}));
             OpenParamsAP();
             return nullptr;
         },
         400, ForgetRunningProgram},
        {"profile-save", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             // The profile-save form is shown over the demo page; its callback ignores the name it
             // is given.
             GetProfileSaveForm()->Show("Milky Way 20 s", [](const std::string&) {});
             return nullptr;
         }},
    };
    return rows;
}
