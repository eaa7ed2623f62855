/*
 * Builds and runs the polar-clock page: a toolbar with back and location buttons, the clock frame,
 * a light on/off row and the status footer. Showing the page refreshes the footer, starts the
 * frame's clock and sets the light row's enabled state; closing stops the clock. A light button
 * stores the asked state in lightOn, then sends it at once when connected, or through the connect
 * popup whose continuation calls SendLight with the popup's result.
 */
#include "screens/Tf_PolarScope.h"

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/ShellHooks.h"
#include "app/Toaster.h"
#include "screens/ScreenControls.h"
#include "screens/Tf_Location.h"
#include "screens/Tf_SettingsRows.h"
#include "screens/Tfr_PolarScope.h"
#include "screens/Tfr_StatusFooter.h"
#include "ui/EventBoundary.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both light buttons share this look, with their text set through ui::SetText.
QToolButton* MakeLightButton(QWidget* parent, const char* name, const char* text)
{
    QToolButton* button = MakeWideButton(parent, name, 44, 12);
    ui::SetText(button, text);
    return button;
}

} // namespace

Tf_PolarScope::Tf_PolarScope(QWidget* parent) : ui::Form(parent)
{
    setObjectName("f_PolarScope");
    SetCaption("Polar Clock Utility");

    QToolButton* btBack = nullptr;
    QLabel* lbTitle = nullptr;
    QFrame* tbTool = screens::MakeToolBar(this, "tbTool", btBack, "btBack", "Back", lbTitle, "lbTitle",
                                          "Polar Clock Utility");
    QToolButton* btnLocation = screens::AddToolBarButton(tbTool, "btnLocation", "Location");

    fr_PolarScope_ = new Tfr_PolarScope(this);

    auto* Layout2 = new QWidget(this);
    Layout2->setObjectName("Layout2");
    auto* lightRow = new QHBoxLayout(Layout2);
    lightRow->setContentsMargins(0, 0, 0, 0);
    LayLightInner_ = new QWidget(Layout2);
    LayLightInner_->setObjectName("LayLightInner");
    auto* inner = new QHBoxLayout(LayLightInner_);
    inner->setContentsMargins(5, 0, 5, 5);
    inner->setSpacing(5);
    btLightOn_ = MakeLightButton(LayLightInner_, "btLightOn", "Light On");
    btLightOff_ = MakeLightButton(LayLightInner_, "btLightOff", "Light Off");
    inner->addWidget(btLightOn_, 1);
    inner->addWidget(btLightOff_, 1);
    lightRow->addWidget(LayLightInner_);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(tbTool);
    page->addWidget(fr_PolarScope_, 1);
    page->addWidget(Layout2);
    fr_StatusFooter_ = new Tfr_StatusFooter(this);
    fr_StatusFooter_->setObjectName("fr_StatusFooter");
    page->addWidget(fr_StatusFooter_);

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    ui::Connect(btBack, &QToolButton::clicked, this, [this] { btBackClick(); });
    ui::Connect(btnLocation, &QToolButton::clicked, this, [this] { btnLocationClick(); });
    // Both buttons share one handler; the sender decides whether the light goes on or off.
    for (QToolButton* button : {btLightOn_, btLightOff_})
        ui::Connect(button, &QToolButton::clicked, this, [this, button] { btLightClick(button); });
}

Tf_PolarScope::~Tf_PolarScope() = default;

void Tf_PolarScope::FormShow()
{
    fr_StatusFooter_->OnConnectionOrStatusChanged();
    fr_PolarScope_->Start();
    EnableLightRow();
}

void Tf_PolarScope::FormClose(ui::CloseAction&) { fr_PolarScope_->Stop(); }

void Tf_PolarScope::btBackClick() { Close(); }

void Tf_PolarScope::btnLocationClick() { app::GetFormsMan().OpenForm(GetLocationForm()); }

void Tf_PolarScope::btLightClick(const QObject* sender)
{
    // Stored before any connect, so the popup's later continuation sends the state asked for here.
    lightOn = sender == btLightOn_;
    if (GetAppCore().Connection())
        SendLight(app::kConnectDone);
    else
        app::GetShellHooks().ShowConnectPopup(
            [](void* user, int result) {
                ui::RunHandler([&] { static_cast<Tf_PolarScope*>(user)->SendLight(result); });
            },
            this);
}

void Tf_PolarScope::SendLight(int result)
{
    // Refreshed before any early return, so after a fresh connect a tracker without a light
    // disables the row.
    EnableLightRow();
    CMC_Quor* tracker = GetAppCore().Connection();
    // Nothing is sent after a cancelled connect, with no connection, or for a tracker without a
    // light.
    if (result != app::kConnectDone || !tracker || !tracker->HasLight())
        return;
    // A failed light command drops the connection and tells the user with a toast.
    if (tracker->SetLight(lightOn) != kMrOk) {
        GetAppCore().Disconnect(true, false);
        app::ShowToast("Communication error");
    }
}

void Tf_PolarScope::EnableLightRow()
{
    const CMC_Quor* tracker = GetAppCore().Connection();
    // Kept enabled while no tracker is connected, so a press can lead to the connect popup.
    LayLightInner_->setEnabled(!tracker || tracker->HasLight());
}

Tf_PolarScope* GetPolarScopeForm()
{
    // Kept until the process ends, as every page.
    static Tf_PolarScope* form = new Tf_PolarScope;
    return form;
}
