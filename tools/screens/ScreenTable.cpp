#include "ScreenTable.h"

#include "DemoPage.h"
#include "ScreenStage.h"
#include "app/MessageDlgX.h"
#include "app/Tf_DialogX.h"
#include "app/Toaster.h"

#include <QApplication>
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
    };
    return rows;
}
