/*
 * Builds the main menu: a title bar, the mode and utility buttons, and the status footer. It also
 * drives the start-up work tied to the menu. The constructor triggers the location page's
 * background read and subscribes to status and style messages. The first show arranges a silent
 * tracker connect, which paintEvent starts once the first frame is painted. OnStatusChanged
 * enables and highlights the buttons from the core's task state. An event filter on the main
 * window holds back its close while a connect step runs, and closes it once the step has ended.
 */
#include "screens/Tf_Main.h"

#include "app/AppCore.h"
#include "app/AppInit.h"
#include "app/FooterMsg.h"
#include "app/FormsMan.h"
#include "app/MessageBus.h"
#include "app/TStyleChangedMessage.h"
#include "engine/QuorManager.h"
#include "foundation/Translate.h"
#include "screens/ScreenControls.h"
#include "screens/Tf_ConnectPopup.h"
#include "screens/Tf_Location.h"
#include "screens/Tf_Settings.h"
#include "screens/Tf_Manual.h"
#include "screens/Tf_PolarScope.h"
#include "screens/Tfr_StatusFooter.h"
#include "ui/EventBoundary.h"
#include "ui/MainWindow.h"
#include "ui/StyleSheets.h"
#include "ui/Texts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

constexpr int kButtonHeight = 52;
constexpr double kButtonFontPt = 15;

QToolButton* MakeMenuButton(QWidget* parent, const char* name, const char* text)
{
    QToolButton* button = MakeWideButton(parent, name, kButtonHeight, kButtonFontPt);
    ui::SetText(button, text);
    return button;
}

} // namespace

Tf_Main::Tf_Main(QWidget* parent) : ui::Form(parent)
{
    setObjectName("f_Main");

    TopToolBar = new QFrame(this);
    TopToolBar->setObjectName("TopToolBar");
    TopToolBar->setFixedHeight(48);
    LbAppName = new QLabel(TopToolBar);
    LbAppName->setObjectName("LbAppName");
    LbAppName->setAlignment(Qt::AlignCenter);
    QFont titleFont = LbAppName->font();
    titleFont.setPointSizeF(16);
    titleFont.setBold(true);
    LbAppName->setFont(titleFont);
    auto* bar = new QHBoxLayout(TopToolBar);
    bar->addWidget(LbAppName);

    btParamsAP = MakeMenuButton(this, "btParamsAP", "Astrophotography");
    btParamsATL = MakeMenuButton(this, "btParamsATL", "Astro Time-lapse");
    btParamsReg = MakeMenuButton(this, "btParamsReg", "Regular-Exposure Time-lapse");
    btParamsLong = MakeMenuButton(this, "btParamsLong", "Long-Exposure Time-lapse");
    btManual = MakeMenuButton(this, "btManual", "Manual Control");
    btPolarScope = MakeMenuButton(this, "btPolarScope", "Polar Clock Utility");
    btSettings = MakeMenuButton(this, "btSettings", "Settings");
    fr_StatusFooter = new Tfr_StatusFooter(this);
    fr_StatusFooter->setObjectName("fr_StatusFooter");

    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(15, 8, 15, 0);
    buttons->setSpacing(8);
    // The extra gap after btParamsLong separates the four program buttons from the manual and
    // utility buttons.
    for (QToolButton* button :
         {btParamsAP, btParamsATL, btParamsReg, btParamsLong, btManual, btPolarScope, btSettings}) {
        buttons->addWidget(button);
        if (button == btParamsLong)
            buttons->addSpacing(15);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TopToolBar);
    layout->addLayout(buttons);
    layout->addStretch(1);
    layout->addSpacing(1);
    layout->addWidget(fr_StatusFooter);

    // The program buttons show once the program's entry gives them their pages.
    for (QToolButton* button : {btParamsAP, btParamsATL, btParamsReg, btParamsLong})
        button->hide();
    ui::Connect(btManual, &QToolButton::clicked, this, [this] { btManualClick(); });
    ui::Connect(btPolarScope, &QToolButton::clicked, this, [this] { btPolarScopeClick(); });
    ui::Connect(btSettings, &QToolButton::clicked, this, [this] { btSettingsClick(); });

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    OnKeyUp = [this](ui::KeyUpEvent& event) { FormKeyUp(event); };

    app::FormsInit();
    // The location page's part of the start-up: its altitude rows stay hidden for the whole run,
    // and it reads the sensor once in the background when the sensor is in use.
    Tf_Location::ShowAltitudeRows(false);
    GetLocationForm()->StartBackgroundRead();
    app::MessageBus& bus = app::MessageBus::Default();
    // The subscription ids are kept so that the destructor can unsubscribe both; otherwise the bus
    // would call into a deleted menu.
    statusSubscription_ = bus.Subscribe<QuorStatusChangedMessage>([this](const auto&) { OnStatusChanged(); });
    styleSubscription_ = bus.Subscribe<app::TStyleChangedMessage>([this](const auto&) { ApplyLook(); });
    ui::SetText(LbAppName, GetAppCore().AppTitle());
    ApplyLook();
    // Filters the main window's events so that eventFilter sees its Close events.
    ui::GetMainWindow().installEventFilter(this);
}

Tf_Main::~Tf_Main()
{
    app::MessageBus::Default().Unsubscribe(statusSubscription_);
    app::MessageBus::Default().Unsubscribe(styleSubscription_);
    // The silent connect's continuation carries this menu as its user; forgetting it keeps a later
    // call from reaching a deleted menu.
    ForgetConnectContinuation(this);
}

void Tf_Main::FormShow()
{
    const std::string title = GetAppCore().AppTitle();
    ui::SetText(LbAppName, title);
    SetCaption(title);
    // Only the first show checks the connection. If connected, just the footer refreshes; if not,
    // paintEvent starts the silent connect.
    if (firstShow) {
        firstShow = false;
        if (GetAppCore().Connection())
            fr_StatusFooter->OnConnectionOrStatusChanged();
        else
            silentConnectPending_ = true;
    }
    OnStatusChanged();
}

void Tf_Main::paintEvent(QPaintEvent* event)
{
    ui::Form::paintEvent(event);
    if (!silentConnectPending_)
        return;
    // The start-up's attempt begins once the menu's first frame is on the screen (queued: after
    // this paint reaches the window), so that the window never waits black for the tracker.
    silentConnectPending_ = false;
    QMetaObject::invokeMethod(
        this,
        [this] {
            ui::RunHandler([this] {
                // A connection made between the paint and this queued call makes the attempt
                // unnecessary.
                if (GetAppCore().Connection())
                    return;
                // The continuation becomes the popup's pending one; the silent attempt itself
                // never calls it. When it is called, it refreshes the footer.
                StartSilentConnect(
                    [](void* user, int) {
                        static_cast<Tf_Main*>(user)->fr_StatusFooter->OnConnectionOrStatusChanged();
                    },
                    this);
            });
        },
        Qt::QueuedConnection);
}

void Tf_Main::OnStatusChanged()
{
    fr_StatusFooter->OnConnectionOrStatusChanged();
    AppCore& core = GetAppCore();
    const bool active = core.IsTaskActive();
    // Without an active task all five mode buttons are enabled and plain. With one, all are
    // disabled first, and only the running mode's button is re-enabled and bolded. The polar scope
    // and settings buttons are never touched here.
    for (QToolButton* button : {btManual, btParamsAP, btParamsReg, btParamsLong, btParamsATL}) {
        button->setEnabled(!active);
        QFont font = button->font();
        font.setBold(false);
        button->setFont(font);
    }
    if (!active)
        return;
    if (QToolButton* running = ModeButton(core.GetStatus()->mode)) {
        running->setEnabled(true);
        QFont font = running->font();
        font.setBold(true);
        running->setFont(font);
    }
}

// For example, mode 2 maps to btParamsReg. Any mode outside 0..4 yields nullptr, which leaves
// every mode button disabled while a task runs.
QToolButton* Tf_Main::ModeButton(int mode) const
{
    switch (mode) {
    case 0:
        return btManual;
    case 1:
        return btParamsAP;
    case 2:
        return btParamsReg;
    case 3:
        return btParamsLong;
    case 4:
        return btParamsATL;
    default:
        return nullptr;
    }
}

void Tf_Main::btManualClick()
{
    // The manual page opens only when OpenManualGuarded receives both ok and proceed.
    RunGuarded(Translate("Proceed to stop?"), "Stop", &Tf_Main::OpenManualGuarded, this);
}

void Tf_Main::OpenManualGuarded(void* user, bool ok, bool proceed)
{
    auto* menu = static_cast<Tf_Main*>(user);
    if (ok && proceed) {
        PostFooterMsg("");
        app::GetFormsMan().OpenForm(GetManualForm());
    }
    // The footer refreshes whatever the answer was, since stopping may have changed the status.
    menu->fr_StatusFooter->OnConnectionOrStatusChanged();
}

void Tf_Main::btPolarScopeClick()
{
    PostFooterMsg("");
    app::GetFormsMan().OpenForm(GetPolarScopeForm());
}

void Tf_Main::btSettingsClick()
{
    PostFooterMsg("");
    app::GetFormsMan().OpenForm(GetSettingsForm());
}

void Tf_Main::FormClose(ui::CloseAction&)
{
    // Covered by another page, the menu stays connected; only its real close disconnects.
    if (!app::GetFormsMan().IsCovering())
        app::FormsDone();
}

void Tf_Main::FormKeyUp(ui::KeyUpEvent&) {}

bool Tf_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &ui::GetMainWindow() && event->type() == QEvent::Close && ConnectStepBusy()) {
        // The step still uses the page and the tracker; the window closes once it has ended.
        event->ignore();
        // Repeated close attempts during one step queue only one deferred close.
        if (!closeDeferred_) {
            closeDeferred_ = true;
            WhenConnectIdle([menu = QPointer<Tf_Main>(this)] {
                if (!menu)
                    return;
                // The flag is reset before closing again; if a new step has started by then, this
                // filter defers that close once more.
                menu->closeDeferred_ = false;
                ui::GetMainWindow().close();
            });
        }
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

void Tf_Main::ApplyLook()
{
    const bool night = ui::CurrentStyle() == ui::Style::Night;
    // The night style clears the bar's own sheet; any other style gives it a light grey
    // background.
    TopToolBar->setStyleSheet(night ? QString() : "#TopToolBar { background-color: #e4e4e4; }");
}

Tf_Main* CreateMainForm()
{
    auto* menu = new Tf_Main;
    // The menu becomes the main window's main form, whose Close events eventFilter watches.
    ui::GetMainWindow().SetMainForm(menu);
    return menu;
}
