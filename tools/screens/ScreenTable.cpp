#include "ScreenTable.h"

#include "DemoPage.h"
#include "ScreenStage.h"
#include "app/MessageDlgX.h"
#include "app/Tf_DialogX.h"
#include "app/LocManager.h"
#include "app/Toaster.h"
#include "driver/WifiConfigRecord.h"
#include "screens/Tf_Location.h"
#include "screens/Tf_ResponseTime.h"
#include "screens/Tf_Settings.h"
#include "screens/Tf_WifiConfig.h"

#include <QApplication>
#include <QMessageBox>

#include <cstring>
#include <memory>

namespace {

DemoPage& Demo()
{
    static DemoPage* page = new DemoPage;
    return *page;
}

app::Tf_DialogX& DialogX()
{
    static app::Tf_DialogX* dialog = new app::Tf_DialogX;
    return *dialog;
}

QWidget* OpenMessageBox()
{
    app::MessageDlgX_Proceed("", "A program is running on the tracker. Stop it and run the new one?", "", "Cancel",
                             app::CloseDialogProc());
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            return box;
    return nullptr;
}

} // namespace

const std::vector<ScreenRow>& ScreenTable()
{
    static const std::vector<ScreenRow> rows = {
        {"demo-widgets", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             return nullptr;
         }},
        {"dialog-x", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             DialogX().ShowDialog("Delete Profile", "Delete the profile \"Milky Way 20 s\"?", "Delete", "Cancel", nullptr);
             return nullptr;
         },
         400, [] { DialogX().Popup().Hide(); }},
        {"toast", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             app::ShowToast("Cannot read location sensor");
             return nullptr;
         }, 1300},
        {"message-box", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             return OpenMessageBox();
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
             GetWifiConfigForm()->SetRecord(std::move(record));
             stage.Open(*GetWifiConfigForm());
             return nullptr;
         }},
        {"location", [](ScreenStage& stage) -> QWidget* {
             Tf_Location::ShowAltitudeRows(false);
             app::GetLocManager().SetUseSensor(false);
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
             GetResponseTimeForm()->Connection = nullptr;
             stage.Open(*GetResponseTimeForm());
             return nullptr;
         }},
    };
    return rows;
}
