#include "ScreenTable.h"

#include "DemoPage.h"
#include "ScreenStage.h"
#include "app/MessageDlgX.h"
#include "app/Tf_DialogX.h"
#include "app/Toaster.h"
#include "programs/ProfileStore.h"
#include "programs/Tf_ParamsAP.h"
#include "programs/Tf_ProfileSave.h"
#include "ui/NumberBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>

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

// The Astrophotography page as the main menu opens it, with a few saved profiles.
void OpenParamsAP()
{
    for (const char* name : {"Milky Way 20 s", "Orion \"M42\"", "Andromeda"})
        profiles::SaveProfile("p.aph", name, false, [](profiles::ProfileFields&) {});
    GetParamsAPForm()->Open();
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
        {"profile-save", [](ScreenStage& stage) -> QWidget* {
             stage.Open(Demo());
             GetProfileSaveForm()->Show("Milky Way 20 s", [](const std::string&) {});
             return nullptr;
         }},
    };
    return rows;
}
