#include "ScreenTable.h"

#include "DemoPage.h"
#include "ScreenStage.h"
#include "app/MessageDlgX.h"
#include "app/Tf_DialogX.h"
#include "app/Toaster.h"
#include "programs/Tf_ParamsATL.h"
#include "programs/Tf_ParamsRegLong.h"
#include "ui/NumberBox.h"

#include <QApplication>
#include <QCheckBox>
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

QWidget* OpenMessageBox()
{
    app::MessageDlgX_Proceed("", "A program is running on the tracker. Stop it and run the new one?", "", "Cancel",
                             app::CloseDialogProc());
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible())
            return box;
    return nullptr;
}

// Ticks a row of a program page and types its value.
void Fix(QWidget* page, const char* check, const char* box, double value)
{
    page->findChild<QCheckBox*>(check)->setChecked(true);
    page->findChild<ui::NumberBox*>(box)->SetValue(value);
}

QWidget* OpenRegLong(bool regular)
{
    Tf_ParamsRegLong* page = GetParamsRegLongForm();
    page->regular = regular;
    page->Open();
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
        {"params-atl", [](ScreenStage&) -> QWidget* {
             Tf_ParamsATL* page = GetParamsATLForm();
             page->Open();
             Fix(page, "cbShootTime", "sbShootTimeHr", 2);
             return nullptr;
         }},
        {"params-reg", [](ScreenStage&) -> QWidget* {
             OpenRegLong(true);
             Tf_ParamsRegLong* page = GetParamsRegLongForm();
             Fix(page, "cbPictures", "sbPictures", 300);
             Fix(page, "cbInterval", "sbInterval", 4);
             Fix(page, "cbSwingRange", "sbSwingRange", 45);
             return nullptr;
         }},
        {"params-long-refused", [](ScreenStage&) -> QWidget* {
             OpenRegLong(false);
             Tf_ParamsRegLong* page = GetParamsRegLongForm();
             page->findChild<ui::NumberBox*>("sbExposure")->SetValue(119);
             Fix(page, "cbInterval", "sbInterval", 119.4);
             Fix(page, "cbSpeed", "numbox", 30);
             return nullptr;
         }},
    };
    return rows;
}
