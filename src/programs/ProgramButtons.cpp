#include "programs/ProgramButtons.h"

#include "programs/Tf_ParamsAP.h"
#include "screens/Tf_Main.h"
#include "ui/EventBoundary.h"

#include <QToolButton>

void AttachProgramPages(Tf_Main& menu)
{
    menu.btParamsAP->show();
    ui::Connect(menu.btParamsAP, &QToolButton::clicked, &menu, [] { GetParamsAPForm()->Open(); });
}
