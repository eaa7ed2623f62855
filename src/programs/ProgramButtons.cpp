/*
 * Shows the main menu's four program buttons and makes each click open its page. The regular and
 * long time-lapse buttons share one page and differ only in the role flag each click writes before
 * opening it.
 */
#include "programs/ProgramButtons.h"

#include "programs/Tf_ParamsAP.h"
#include "programs/Tf_ParamsATL.h"
#include "programs/Tf_ParamsRegLong.h"
#include "screens/Tf_Main.h"
#include "ui/EventBoundary.h"

#include <QToolButton>

void AttachProgramPages(Tf_Main& menu)
{
    menu.btParamsAP->show();
    ui::Connect(menu.btParamsAP, &QToolButton::clicked, &menu, [] { GetParamsAPForm()->Open(); });
    menu.btParamsATL->show();
    ui::Connect(menu.btParamsATL, &QToolButton::clicked, &menu, [] { GetParamsATLForm()->Open(); });
    // One page serves both time-lapse programs: the role is set before the page opens.
    for (const auto& [button, regular] :
         {std::pair{menu.btParamsReg, true}, std::pair{menu.btParamsLong, false}}) {
        button->show();
        // The bool is copied into the lambda by an init-capture, so each click keeps its own
        // button's role after the loop and its temporary list are gone.
        ui::Connect(button, &QToolButton::clicked, &menu, [regular = regular] {
            Tf_ParamsRegLong* page = GetParamsRegLongForm();
            page->regular = regular;
            page->Open();
        });
    }
}
