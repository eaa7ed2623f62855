/*
 * Runs the connect popup: an overlay that sits on the top form, shows the connection and Wi-Fi
 * state, lists trackers found on the LAN and connects to one. A step goes from BtnActionClick to
 * Search (network type) or Connect, then through a one-shot timer tick into DoConnect, whose
 * worker posts FinishConnect back to the main thread. Close then hides the overlay, and
 * PopupAnimationFinish calls the stored continuation with result_. The core's connection state is
 * the shared gate: while it is Searching or Connecting, clicks are ignored and WhenConnectIdle
 * queues actions until a connection-changed message finds it Idle again.
 */
#include "screens/Tf_ConnectPopup.h"

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/MessageBus.h"
#include "app/Tf_Browser.h"
#include "app/TStyleChangedMessage.h"
#include "driver/QuorFinder.h"
#include "foundation/AsyncTask.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"
#include "link/ConnectorUtil.h"
#include "screens/ScreenControls.h"
#include "screens/WifiUtil.h"
#include "ui/AniIndicator.h"
#include "ui/ClickLabel.h"
#include "ui/EventBoundary.h"
#include "ui/ListBox.h"
#include "ui/MainWindow.h"
#include "ui/StyleSheets.h"
#include "ui/Tag.h"
#include "ui/Texts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The two values the continuation receives as its result.
constexpr int kResultConnected = app::kConnectDone;
constexpr int kResultCancelled = app::kConnectCancelled;
constexpr int kItemHeight = 52;
constexpr double kTextPt = 12;

// One pass of the event loop, so that the page repaints and input is handled.
void ProcessPendingMessages()
{
    // Handles the events already queued and returns without waiting for more.
    QCoreApplication::processEvents();
}

// Runs the LAN search on a worker task while the window stays alive, so that the spinner
// turns for the seconds its rounds take. What the user does meanwhile is guarded as in the
// connect step's passes; the request is read here, where the settings live. A search that
// fails on the worker is logged there and finds nothing.
std::vector<FoundDevice> SearchWhileResponsive()
{
    // Read on the main thread before the worker starts, and captured by value.
    const ConnectionInfo request = LanSearchRequest();
    std::vector<FoundDevice> found;
    // found is captured by reference; this function does not return before CancelAndJoin, so the
    // worker is done writing it by then.
    ZK::CAsyncTask search = ZK::CAsyncTask_Obj::Create(
        [&found, request](const ZK::CAsyncTask&) { found = FindDevices(true, request); }, false);
    // A nested loop, polled every 10 ms, keeps painting and input going; handlers run inside it,
    // so the popup may be closed before the search returns.
    QEventLoop loop;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (search->IsFinished())
            loop.quit();
    });
    watch.start();
    loop.exec();
    // The loop quits only once the task reports finished, so this only waits out the task's end.
    search->CancelAndJoin();
    return found;
}

bool Connected()
{
    // Connected means the core holds a connection object.
    return GetAppCore().Connection() != nullptr;
}

QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    SetPointSize(label, kTextPt);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    label->setWordWrap(true);
    return label;
}

// A label that reads like a link, tall enough to tap.
ui::ClickLabel* MakeLink(QWidget* parent, const char* name)
{
    auto* link = new ui::ClickLabel(parent);
    link->setObjectName(name);
    link->setAlignment(Qt::AlignCenter);
    link->setMinimumHeight(36);
    link->setCursor(Qt::PointingHandCursor);
    QFont font = link->font();
    font.setPointSizeF(kTextPt);
    font.setUnderline(true);
    link->setFont(font);
    return link;
}

// The one popup; lives as long as the main window, which the application object ends.
QPointer<Tf_ConnectPopup>& PopupInstance()
{
    // The QPointer turns null when the widget is deleted, so GetConnectPopup then makes a new one.
    static QPointer<Tf_ConnectPopup> popup;
    return popup;
}

std::vector<std::function<void()>>& PendingUntilIdle()
{
    // Actions queued by WhenConnectIdle while a step is busy.
    static std::vector<std::function<void()>> pending;
    return pending;
}

// Hands the waiting actions to the event loop once the state is back to Idle: the step that
// ended is then wholly done before any of them runs.
void ReleaseWhenIdle()
{
    // The message can arrive on any state change, including ones that are not yet Idle; nothing is
    // released until the state is Idle.
    if (ConnectStepBusy() || PendingUntilIdle().empty())
        return;
    // The list is taken out and left empty, so actions queued while these run go into a fresh
    // list.
    std::vector<std::function<void()>> actions = std::exchange(PendingUntilIdle(), {});
    // Each action is queued for a later loop pass and goes through WhenConnectIdle again. If an
    // earlier released action starts a new step, the later ones wait for Idle once more.
    for (std::function<void()>& action : actions)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [action = std::move(action)] { ui::RunHandler([&] { WhenConnectIdle(action); }); }, Qt::QueuedConnection);
}

} // namespace

// Builds the widget tree. LayPopup holds the dimming Rectangle1 and the panel LayPopupContent, and
// is reparented onto the covered form while the popup shows.
Tf_ConnectPopup::Tf_ConnectPopup(QWidget* owner) : QWidget(owner)
{
    setObjectName("f_ConnectPopup");
    hide();

    LayPopup = new QWidget(this);
    LayPopup->setObjectName("LayPopup");
    LayPopup->hide();
    Rectangle1 = new QFrame(LayPopup);
    Rectangle1->setObjectName("Rectangle1");
    LayPopupContent = new QFrame(LayPopup);
    LayPopupContent->setObjectName("LayPopupContent");
    // Both widgets share cell 0,0, so Rectangle1 fills the whole area and the panel is centred
    // over it.
    auto* overlay = new QGridLayout(LayPopup);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(Rectangle1, 0, 0);
    overlay->addWidget(LayPopupContent, 0, 0, Qt::AlignCenter);

    LbState = MakeLabel(LayPopupContent, "LbState");
    SetPointSize(LbState, 20);
    lbDeviceName = MakeLabel(LayPopupContent, "lbDeviceName");
    lbWifi = MakeLink(LayPopupContent, "lbWifi");

    layMiddle = new QWidget(LayPopupContent);
    layMiddle->setObjectName("layMiddle");
    cbWifiOff = new QCheckBox(layMiddle);
    cbWifiOff->setObjectName("cbWifiOff");
    ui::SetText(cbWifiOff, "Turn off WiFi");
    SetPointSize(cbWifiOff, kTextPt);
    cbWifiOff->setMinimumHeight(40);
    layHelp = new QWidget(layMiddle);
    layHelp->setObjectName("layHelp");
    lbShortHelp1 = MakeLabel(layHelp, "lbShortHelp1");
    lbShortHelp1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbShortHelp2 = MakeLabel(layHelp, "lbShortHelp2");
    lbShortHelp2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* hints = new QVBoxLayout(layHelp);
    hints->setContentsMargins(0, 0, 0, 0);
    hints->addWidget(lbShortHelp1);
    hints->addWidget(lbShortHelp2);
    layList = new QWidget(layMiddle);
    layList->setObjectName("layList");
    lstDevices = new ui::ListBox(layList);
    lstDevices->setObjectName("lstDevices");
    lstDevices->SetDetailPlace(ui::ListBox::DetailPlace::Bottom);
    lstDevices->SetItemHeight(kItemHeight);
    lstDevices->setFocusPolicy(Qt::NoFocus);
    SetPointSize(lstDevices, kTextPt);
    lbNotFound = MakeLabel(layList, "lbNotFound");
    lbNotFound->setEnabled(false);
    ui::SetText(lbNotFound, "No Device Found");
    // Hidden until a search has run; Search then shows either the list or lbNotFound with the help
    // link.
    lstDevices->hide();
    lbHelp = MakeLink(layList, "lbHelp");
    ui::SetText(lbHelp, "Help");
    auto* list = new QVBoxLayout(layList);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(lstDevices, 1);
    list->addWidget(lbNotFound, 1);
    list->addWidget(lbHelp);
    auto* middle = new QVBoxLayout(layMiddle);
    middle->setContentsMargins(15, 0, 15, 0);
    middle->addWidget(cbWifiOff, 0, Qt::AlignLeft);
    middle->addWidget(layHelp);
    middle->addWidget(layList, 1);
    middle->addStretch(0);

    AniIndicator = new ui::AniIndicator(LayPopupContent);
    AniIndicator->setObjectName("AniIndicator");
    AniIndicator->hide();

    layBtns = new QWidget(LayPopupContent);
    layBtns->setObjectName("layBtns");
    BtnAction = MakeWideButton(layBtns, "BtnAction", 50, kTextPt + 1);
    ui::SetText(BtnAction, "Connect");
    btnCancel = MakeWideButton(layBtns, "btnCancel", 50, kTextPt + 1);
    ui::SetText(btnCancel, "Cancel");
    auto* buttons = new QHBoxLayout(layBtns);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->addWidget(BtnAction);
    buttons->addWidget(btnCancel);

    auto* panel = new QVBoxLayout(LayPopupContent);
    panel->setContentsMargins(0, 5, 0, 0);
    panel->addWidget(LbState);
    panel->addWidget(lbDeviceName);
    panel->addWidget(lbWifi);
    panel->addWidget(layMiddle, 1);
    panel->addWidget(AniIndicator, 0, Qt::AlignHCenter);
    panel->addWidget(layBtns);

    SetStateText("Not Connected");
    lbDeviceName->setText("---");
    lbWifi->setText("---");

    // A one-shot timer with a 1 ms interval. Connect enables it so that DoConnect starts on a
    // later loop pass, after the connecting state has painted.
    TmUIRefresh.SetEnabled(false);
    TmUIRefresh.SetInterval(1);
    TmUIRefresh.OnTimer = [this] { ui::RunHandler([this] { TmUIRefreshTimer(); }); };

    ui::Connect(BtnAction, &QToolButton::clicked, this, [this] { BtnActionClick(); });
    ui::Connect(btnCancel, &QToolButton::clicked, this, [this] { btnCancelClick(); });
    ui::Connect(lstDevices, &QListWidget::itemClicked, this, [this] { lstDevicesItemClick(); });
    ui::Connect(lbHelp, &ui::ClickLabel::clicked, this, [this] { lbHelpClick(); });
    ui::Connect(lbWifi, &ui::ClickLabel::clicked, this, [this] { lbWifiClick(); });
    ui::Connect(cbWifiOff, &QCheckBox::toggled, this, [this] { cbWifiOffChange(); });

    // Restyles on every style change; the destructor unsubscribes.
    styleSubscription_ = app::MessageBus::Default().Subscribe<app::TStyleChangedMessage>(
        [this](const app::TStyleChangedMessage&) { ApplyLook(); });
    ApplyLook();
}

Tf_ConnectPopup::~Tf_ConnectPopup()
{
    // A step under way ends first; its outcome is dropped with the popup.
    if (connectTask_)
        connectTask_->CancelAndJoin();
    app::MessageBus::Default().Unsubscribe(styleSubscription_);
    QObject::disconnect(appStateConnection_);
    // Gives the covered form back its key handler and event filter and pulls LayPopup back under
    // the popup.
    TakeBack();
}

void Tf_ConnectPopup::Reset(ConnectContinuation continuation, void* user)
{
    continuation_ = continuation;
    user_ = user;
    devices_.clear();
    lstDevices->clear();
    // -1 leaves no row selected.
    lstDevices->setCurrentRow(-1);
}

void Tf_ConnectPopup::Open(ConnectContinuation continuation, void* user)
{
    Reset(continuation, user);
    RefreshButtons();
    const bool connected = Connected();
    SetStateText(connected ? "Connected" : "Not Connected");
    // Set after RefreshButtons, so this text replaces the one RefreshButtons chose.
    ui::SetText(BtnAction, connected ? "Disconnect" : "Connect");
    AniIndicator->hide();
    layHelp->hide();
    RefreshLabels();
    // Ends in PopupAnimationFinish, which starts a step at once when nothing is connected.
    ShowOverlay(true);
}

// Runs the same step as the action button without showing the overlay; when already connected,
// nothing starts.
void Tf_ConnectPopup::StartSilent(ConnectContinuation continuation, void* user)
{
    Reset(continuation, user);
    if (!Connected())
        BtnActionClick();
}

void Tf_ConnectPopup::ShowOverlay(bool show)
{
    // When hiding, the form to restore is the current host, not whatever form is on top now.
    ui::Form* top = show ? app::GetFormsMan().TopForm() : host_.data();
    if (show) {
        // With no form on top, nothing is shown and the state stays as it was.
        if (!top)
            return;
        if (host_ != top) {
            TakeBack();
            host_ = top;
            // The covered page's own key handler stays away while the popup shows.
            savedKeyUp_ = std::exchange(top->OnKeyUp, [this](ui::KeyUpEvent& e) { OnTopFormKeyUp(e); });
            // The event filter sees the host's resizes, so the overlay follows its size.
            top->installEventFilter(this);
            // If the host is destroyed, LayPopup is moved back under the popup first, so it is not
            // deleted along with the form's children.
            connect(top, &ui::Form::Destroying, this, &Tf_ConnectPopup::TakeBack);
            LayPopup->setParent(top);
        }
        FitOverlay();
        LayPopup->raise();
        LayPopup->show();
        hiding_ = false;
        state_ = PopupState::Showing;
    } else {
        // The key handler is restored here; TakeBack later finds savedKeyUp_ null and leaves the
        // handler alone.
        if (top)
            top->OnKeyUp = std::exchange(savedKeyUp_, nullptr);
        hiding_ = true;
        state_ = PopupState::Hiding;
    }
    // Shown and hidden at once, without a fade.
    PopupAnimationFinish();
}

// Called at the end of every ShowOverlay. On hide, the continuation runs last, after the overlay
// is back and the state is Hidden. On show, the app-state signal is disconnected before it is
// reconnected, so only one connection exists.
void Tf_ConnectPopup::PopupAnimationFinish()
{
    if (hiding_) {
        TakeBack();
        state_ = PopupState::Hidden;
        if (continuation_)
            continuation_(user_, result_);
        return;
    }
    state_ = PopupState::Shown;
    QObject::disconnect(appStateConnection_);
    appStateConnection_ = ui::Connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                      [this](Qt::ApplicationState s) { OnAppEvent(s); });
    if (!Connected())
        BtnActionClick();
}

// Example: a 400x700 host gives a panel 328 wide (0.822*400 = 328.8, min with 500) and at least
// 487 high (0.697*700 = 487.9). An 800x1000 host gives 500 by 500.
void Tf_ConnectPopup::FitOverlay()
{
    if (!host_)
        return;
    const QSize area = host_->size();
    LayPopup->setGeometry(QRect(QPoint(0, 0), area));
    LayPopupContent->setFixedWidth(std::min(500, static_cast<int>(0.822 * area.width())));
    LayPopupContent->setMinimumHeight(std::min(500, static_cast<int>(0.697 * area.height())));
}

void Tf_ConnectPopup::TakeBack()
{
    if (host_) {
        host_->removeEventFilter(this);
        disconnect(host_, &ui::Form::Destroying, this, &Tf_ConnectPopup::TakeBack);
        if (savedKeyUp_)
            host_->OnKeyUp = std::exchange(savedKeyUp_, nullptr);
    }
    host_ = nullptr;
    // LayPopup is moved back only while some form holds it, so it outlives any host.
    if (LayPopup->parent() != this) {
        LayPopup->hide();
        LayPopup->setParent(this);
    }
}

bool Tf_ConnectPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize)
        FitOverlay();
    // Returns the base result, so the host still gets its own resize.
    return QWidget::eventFilter(watched, event);
}

void Tf_ConnectPopup::Close()
{
    // Only a shown popup hides and so calls the continuation. The app-state connection is dropped
    // in every case.
    if (state_ == PopupState::Shown)
        ShowOverlay(false);
    QObject::disconnect(appStateConnection_);
}

void Tf_ConnectPopup::BtnActionClick()
{
    // The buttons come back before a connect step has quite ended: a second search or
    // connect must not start inside the first.
    if (ConnectStepBusy())
        return;
    RefreshButtons();
    if (Connected()) {
        AppCore& core = GetAppCore();
        // Disconnects with the stored WiFi-off choice, then reports kResultConnected to the
        // continuation, as after a connect.
        core.Disconnect(true, core.GetDxnWifiOff());
        result_ = kResultConnected;
        Close();
    } else if (ConnectorUtil::Instance().GetCommType() != kCommNetwork) {
        // Any type but the network one skips the search; the serial type uses its stored port.
        Connect(StoredConnectTarget(""));
    } else {
        Search();
    }
}

void Tf_ConnectPopup::Search()
{
    // Set first, so ConnectStepBusy turns away clicks that arrive during the nested search loop.
    GetAppCore().SetConnectionState(ConnectionState::Searching);
    SetActionsEnabled(false);
    SetStateText("Searching", "...");
    AniIndicator->show();
    devices_.clear();
    lstDevices->clear();
    lstDevices->setCurrentRow(-1);
    // Taken before the search, because Back or Cancel handled inside its loop can close the popup.
    const bool shown = state_ == PopupState::Shown;

    devices_ = SearchWhileResponsive();
    AniIndicator->hide();
    if (shown && state_ != PopupState::Shown) {
        // Closed with the Back key while it searched: the user wants no connect.
        GetAppCore().SetConnectionState(ConnectionState::Idle);
        return;
    }
    lbNotFound->setVisible(devices_.empty());
    lbHelp->setVisible(devices_.empty());
    // Repaints are held off while the list is refilled and resumed once it is full.
    lstDevices->setUpdatesEnabled(false);
    lstDevices->clear();
    for (const FoundDevice& device : devices_)
        lstDevices->AddItem(QString::fromStdString(device.name), QString::fromStdString(device.ip));
    lstDevices->setUpdatesEnabled(true);
    lstDevices->setVisible(!devices_.empty());
    SetStateText("Devices in network");
    RefreshButtons();
    SetActionsEnabled(true);

    // Exactly one tracker found means an immediate connect. Connect moves the state from Searching
    // straight to Connecting, so queued actions are not released in between. With none or several
    // found, the state goes back to Idle and the user picks.
    if (devices_.size() == 1) {
        lstDevices->setCurrentRow(0);
        Connect(StoredConnectTarget(devices_.front().ip));
    } else {
        GetAppCore().SetConnectionState(ConnectionState::Idle);
    }
}

void Tf_ConnectPopup::lstDevicesItemClick()
{
    if (ConnectStepBusy())
        return;
    RefreshButtons();
    const int row = lstDevices->currentRow();
    // Rejects a click that lands on no row (-1) or on a row beyond the found list.
    if (row >= 0 && row < static_cast<int>(devices_.size()))
        Connect(StoredConnectTarget(devices_[static_cast<size_t>(row)].ip));
}

void Tf_ConnectPopup::Connect(const ConnectTarget& target)
{
    // The target is stored whole here and copied into the worker, so a later search or pick cannot
    // redirect this attempt.
    target_ = target;
    GetAppCore().SetConnectionState(ConnectionState::Connecting);
    SetStateText("Connecting", "...");
    AniIndicator->show();
    layHelp->hide();
    SetActionsEnabled(false);
    RefreshLabels();
    // Paints the connecting state before the timer tick starts the blocking work.
    ProcessPendingMessages();
    TmUIRefresh.SetEnabled(true);
}

void Tf_ConnectPopup::TmUIRefreshTimer()
{
    // Disabled first, so the timer fires once per Connect.
    TmUIRefresh.SetEnabled(false);
    DoConnect();
}

void Tf_ConnectPopup::DoConnect()
{
    // The exchanges run on a worker while the window stays painted and the spinner turns. The
    // state stays Connecting until FinishConnect, so nothing starts another step meanwhile,
    // and the controller reaches the core only whole, on the main thread.
    connectTask_ = ZK::CAsyncTask_Obj::Create(
        [this, target = target_](const ZK::CAsyncTask& task) {
            // ConnectOutcome holds unique_ptrs and cannot be copied; a shared_ptr lets the
            // main-thread callback carry it and FinishConnect move out of it.
            auto outcome = std::make_shared<ConnectOutcome>(RunConnectExchanges(target));
            task->TaskPostOnMain([this, outcome] { ui::RunHandler([&] { FinishConnect(std::move(*outcome)); }); });
        },
        false);
}

void Tf_ConnectPopup::FinishConnect(ConnectOutcome outcome)
{
    // The worker has already posted this call, so its handle can be dropped.
    connectTask_.reset();
    const bool ok = outcome.Ok();

    SetStateText(ok ? "Connected" : "Cannot Connect");
    // The help hints show only after a failure; their texts are rebuilt each time with the current
    // model name.
    layHelp->setVisible(!ok);
    const std::string model = Translate(GetAppCore().ModelName());
    lbShortHelp1->setText(QString::fromStdString(FormatTranslated("1. Turn on %s's WiFi.", {model})));
    lbShortHelp2->setText(QString::fromStdString(FormatTranslated("2. Join the same WiFi network as %s.", {model})));
    AniIndicator->hide();
    SetActionsEnabled(true);
    RefreshLabels();
    ProcessPendingMessages();

    AppCore& core = GetAppCore();
    if (!ok) {
        // On failure the state goes back to Idle and the popup stays open.
        core.SetConnectionState(ConnectionState::Idle);
        return;
    }
    // The controller, name, parameters and status reach the core only here, on the main thread,
    // before Close runs the continuation.
    core.AttachConnection(std::move(outcome.connection));
    core.SetDeviceName(outcome.deviceName);
    core.SetParams(std::move(outcome.params));
    core.SetStatus(std::move(outcome.status));
    result_ = kResultConnected;
    Close();
}

void Tf_ConnectPopup::btnCancelClick()
{
    result_ = kResultCancelled;
    Close();
}

void Tf_ConnectPopup::OnTopFormKeyUp(ui::KeyUpEvent& event)
{
    if (event.key != ui::kKeyHardwareBack)
        return;
    result_ = kResultCancelled;
    Close();
    // The key is zeroed so that nothing handling the event after this sees a Back key.
    event.key = 0;
}

void Tf_ConnectPopup::lbHelpClick()
{
    result_ = kResultCancelled;
    Close();
    // After the continuation: the help page opens over whatever page the popup covered, and
    // only once the navigator is free (a search started by a page's showing runs inside that
    // page's transition).
    app::GetFormsMan().WhenSettled([] { app::GetBrowserForm()->ShowPage("help", "connect-help.html", {}); });
}

void Tf_ConnectPopup::cbWifiOffChange()
{
    // Tag -1 marks the box as being set by RefreshButtons, so that change is not written back to
    // the core.
    if (ui::Tag(cbWifiOff) == -1)
        return;
    GetAppCore().SetDxnWifiOff(cbWifiOff->isChecked());
}

void Tf_ConnectPopup::lbWifiClick()
{
    WifiUtil::OpenWifiSettings();
}

void Tf_ConnectPopup::OnAppEvent(Qt::ApplicationState state)
{
    // Back in the foreground, the Wi-Fi label is read again, because lbWifi can send the user to
    // the system settings.
    if (state == Qt::ApplicationActive)
        RefreshLabels();
}

void Tf_ConnectPopup::RefreshButtons()
{
    const bool connected = Connected();
    const bool network = ConnectorUtil::Instance().GetCommType() == kCommNetwork;
    // The device list shows only while the network type is not connected; the WiFi-off box shows
    // only while connected.
    layList->setVisible(!connected && network);
    ui::SetText(BtnAction, network ? "Find Devices" : "Connect");
    cbWifiOff->setVisible(connected);
    // The tag is set around setChecked, so the toggled signal from this change is ignored by
    // cbWifiOffChange.
    ui::SetTag(cbWifiOff, -1);
    cbWifiOff->setChecked(GetAppCore().GetDxnWifiOff());
    ui::SetTag(cbWifiOff, 0);
}

void Tf_ConnectPopup::RefreshLabels()
{
    const bool connected = Connected();
    lbDeviceName->setVisible(connected);
    lbDeviceName->setText(QString::fromStdString(FormatTranslated("Device: %s", {GetAppCore().GetDeviceName()})));

    const bool wifi = WifiUtil::IsWifiConnected();
    // With no Wi-Fi connection at all, the label is hidden and the rest is skipped.
    lbWifi->setVisible(wifi);
    if (!wifi)
        return;
    const std::string ssid = WifiUtil::GetWifiSsid();
    lbWifi->setText(ssid.empty() ? ui::Tr("WiFi not connected")
                                 : QString::fromStdString(FormatTranslated("WiFi SSID: %s", {ssid})));
    // ApplyLook reads this property to choose the label's colour, so the style sheet is rebuilt
    // below.
    lbWifi->setProperty("ssidKnown", !ssid.empty());
    const bool open = WifiUtil::CanOpenWifiSettings();
    QFont font = lbWifi->font();
    font.setUnderline(open);
    lbWifi->setFont(font);
    // Underlined and clickable only when the system settings can be opened.
    lbWifi->setAttribute(Qt::WA_TransparentForMouseEvents, !open);
    ApplyLook();
}

void Tf_ConnectPopup::SetStateText(const char* base, const char* suffix)
{
    // The untranslated base is kept, so changeEvent can translate it again.
    stateBase_ = base;
    stateSuffix_ = suffix;
    LbState->setText(ui::Tr(base) + suffix);
}

void Tf_ConnectPopup::SetActionsEnabled(bool enabled)
{
    BtnAction->setEnabled(enabled);
    btnCancel->setEnabled(enabled);
}

void Tf_ConnectPopup::ApplyLook()
{
    const bool night = ui::CurrentStyle() == ui::Style::Night;
    const QString panel = night ? "background-color: #0a0202; border: 1px solid #501010;"
                                : "background-color: #f4f4f4; border: 1px solid #a0a0a0;";
    const QString detail = night ? "#a01818" : "#2f4f4f";
    const QString unknownSsid = night ? "#801818" : "#8a3000";
    // The overlay and the panel's containers let the panel's fill (and the page under the
    // dimming) show through, also where a style fills every widget.
    // The check box keeps its own border, or the day style draws no box to tick.
    LayPopup->setStyleSheet("#LayPopup, #layMiddle, #layHelp, #layList, #layBtns, #LayPopupContent QLabel"
                            " { background: transparent; border: none; }"
                            "#cbWifiOff { background: transparent; spacing: 8px; }"
                            "#cbWifiOff::indicator { width: 24px; height: 24px; }"
                            "#Rectangle1 { background-color: rgba(16, 16, 16, 111); border: none; }"
                            "#LayPopupContent { " +
                            panel + " border-radius: 6px; }" +
                            "#lbDeviceName { color: " + detail + "; }" + "#lbWifi { color: " +
                            (lbWifi->property("ssidKnown").toBool() ? LbState->palette().color(QPalette::WindowText).name()
                                                                     : unknownSsid) +
                            "; }");
}

void Tf_ConnectPopup::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only a language change needs this; every other change ends after the base handling.
    if (event->type() != QEvent::LanguageChange)
        return;
    ui::RunHandler([this] {
        ui::RetranslateTexts(LayPopup);
        // Rebuilt from the stored base and suffix, because the label holds translated text.
        LbState->setText(ui::Tr(stateBase_) + stateSuffix_);
        const std::string model = Translate(GetAppCore().ModelName());
        lbShortHelp1->setText(QString::fromStdString(FormatTranslated("1. Turn on %s's WiFi.", {model})));
        lbShortHelp2->setText(QString::fromStdString(FormatTranslated("2. Join the same WiFi network as %s.", {model})));
        RefreshLabels();
    });
}

void Tf_ConnectPopup::ForgetUser(const void* user)
{
    // Only the matching user's continuation is cleared, so one page cannot drop another page's
    // callback.
    if (user_ == user) {
        continuation_ = nullptr;
        user_ = nullptr;
    }
}

Tf_ConnectPopup* GetConnectPopup()
{
    QPointer<Tf_ConnectPopup>& popup = PopupInstance();
    if (!popup)
        popup = new Tf_ConnectPopup(&ui::GetMainWindow());
    return popup;
}

void ShowConnectPopup(ConnectContinuation continuation, void* user)
{
    // Taken at call time, before any wait for Idle, so the check below can tell a connect that
    // happened during the wait.
    const bool wasConnected = Connected();
    WhenConnectIdle([continuation, user, wasConnected] {
        // Asked for while another attempt ran, which has connected: the caller goes on as
        // after a connect of its own, without a popup.
        if (!wasConnected && Connected()) {
            if (continuation)
                continuation(user, kResultConnected);
            return;
        }
        GetConnectPopup()->Open(continuation, user);
    });
}

void OpenConnectPopup(ConnectContinuation continuation, void* user)
{
    // Opens the popup even when a connect finished during the wait.
    WhenConnectIdle([continuation, user] { GetConnectPopup()->Open(continuation, user); });
}

void StartSilentConnect(ConnectContinuation continuation, void* user)
{
    WhenConnectIdle([continuation, user] { GetConnectPopup()->StartSilent(continuation, user); });
}

void ForgetConnectContinuation(const void* user)
{
    // Never creates the popup: this runs while pages are destroyed, the window's included.
    if (Tf_ConnectPopup* popup = PopupInstance())
        popup->ForgetUser(user);
}

void InstallConnectHooks()
{
    app::ShellHooks& hooks = app::GetShellHooks();
    // Lets the shell ask for the popup and the silent connect through these hooks.
    hooks.showConnectPopup = ShowConnectPopup;
    hooks.startSilentConnect = StartSilentConnect;
}

bool ConnectStepBusy()
{
    // Searching and Connecting, or any other state but Idle, count as busy.
    return GetAppCore().GetConnectionState() != ConnectionState::Idle;
}

void WhenConnectIdle(std::function<void()> action)
{
    // When idle, the action runs at once, inside this call.
    if (!ConnectStepBusy()) {
        action();
        return;
    }
    // A function-local static, so the subscription is made once, on the first busy call, and kept
    // for the rest of the program.
    static const int subscription = app::MessageBus::Default().Subscribe<QuorConnectionChangedMessage>(
        [](const QuorConnectionChangedMessage&) { ReleaseWhenIdle(); });
    (void)subscription;
    PendingUntilIdle().push_back(std::move(action));
}
