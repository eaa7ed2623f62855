#pragma once

#include "app/ShellHooks.h"
#include "foundation/AsyncTask.h"
#include "link/LanBroadcast.h"
#include "screens/ConnectStep.h"
#include "ui/Form.h"
#include "ui/Timer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QToolButton;

namespace ui {
class AniIndicator;
class ClickLabel;
class ListBox;
} // namespace ui

using app::ConnectContinuation;

// The connect popup: the one place where the program connects to a tracker, or, on the
// user's request, disconnects. It is never a page of its own: its overlay (LayPopup, a dimmed
// layer with a centred panel) is lent to the navigator's top page while it shows.
//
// Not connected, showing it starts the LAN search (network type; one tracker found is
// connected at once, several are listed for the user to pick) or the connect to the stored
// serial port. Connected, it offers Disconnect, which switches the tracker's WiFi off when
// "Turn off WiFi" is ticked. When a shown popup hides, its continuation learns the result:
// 0 connected (or disconnected by the user), 2 cancelled (Cancel, the Back key, the Help
// link). A failed connect or a search without exactly one tracker leaves it open.
//
// The search and the connect step's exchanges run on worker tasks while the window stays
// painted and handles input. While one runs (the core's connection state is not Idle) a
// second one is never started: the popup's own actions are refused, and the entry points (and
// the main window's close, see Tf_Main) wait until the state is Idle again.
class Tf_ConnectPopup : public QWidget {
    Q_OBJECT
public:
    enum class PopupState { Hidden = 0, Showing = 1, Shown = 2, Hiding = 3 };

    explicit Tf_ConnectPopup(QWidget* owner = nullptr);
    ~Tf_ConnectPopup() override;

    // Keeps the continuation, empties the device list and shows the popup over the top page;
    // not connected, the search (or the serial connect) starts before this returns.
    void Open(ConnectContinuation continuation, void* user);
    // Keeps the continuation (which a silent attempt never calls), empties the device list
    // and, not connected, searches or connects without showing anything.
    void StartSilent(ConnectContinuation continuation, void* user);
    void ShowOverlay(bool show);
    // Hides a shown popup, which calls the continuation with the result; otherwise nothing.
    void Close();
    void RefreshLabels();
    void RefreshButtons();
    void Search();
    // The connect step's first half: shows "Connecting..." and arms TmUIRefresh, whose tick
    // runs DoConnect against target.
    void Connect(const ConnectTarget& target);
    // The connect step's second half: starts the exchanges on a worker, whose outcome comes
    // back to FinishConnect on the main thread.
    void DoConnect();
    // Shows the outcome and hands a successful connection to the core.
    void FinishConnect(ConnectOutcome outcome);

    void BtnActionClick();
    void btnCancelClick();
    void lstDevicesItemClick();
    void lbHelpClick();
    void cbWifiOffChange();
    void lbWifiClick();
    void PopupAnimationFinish();
    void TmUIRefreshTimer();
    void OnTopFormKeyUp(ui::KeyUpEvent& event);
    void OnAppEvent(Qt::ApplicationState state);

    PopupState State() const { return state_; }
    int Result() const { return result_; }
    const std::vector<FoundDevice>& Devices() const { return devices_; }
    // Drops the pending continuation when it was given with user.
    void ForgetUser(const void* user);

    QWidget* LayPopup = nullptr;
    QFrame* Rectangle1 = nullptr;
    QFrame* LayPopupContent = nullptr;
    QLabel* LbState = nullptr;
    QLabel* lbDeviceName = nullptr;
    ui::ClickLabel* lbWifi = nullptr;
    QWidget* layMiddle = nullptr;
    QCheckBox* cbWifiOff = nullptr;
    QWidget* layHelp = nullptr;
    QLabel* lbShortHelp1 = nullptr;
    QLabel* lbShortHelp2 = nullptr;
    QWidget* layList = nullptr;
    ui::ListBox* lstDevices = nullptr;
    QLabel* lbNotFound = nullptr;
    ui::ClickLabel* lbHelp = nullptr;
    QWidget* layBtns = nullptr;
    QToolButton* BtnAction = nullptr;
    QToolButton* btnCancel = nullptr;
    ui::AniIndicator* AniIndicator = nullptr;
    ui::Timer TmUIRefresh;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Reset(ConnectContinuation continuation, void* user);
    void SetStateText(const char* base, const char* suffix = "");
    void SetActionsEnabled(bool enabled);
    void FitOverlay();
    void TakeBack();
    void ApplyLook();

    ConnectContinuation continuation_ = nullptr;
    void* user_ = nullptr;
    int result_ = 0;
    PopupState state_ = PopupState::Hidden;
    bool hiding_ = false; // the direction of the show/hide step
    std::vector<FoundDevice> devices_;
    ConnectTarget target_;
    ZK::CAsyncTask connectTask_; // the exchanges under way, until FinishConnect
    QPointer<ui::Form> host_; // the page the overlay is lent to
    std::function<void(ui::KeyUpEvent&)> savedKeyUp_;
    QMetaObject::Connection appStateConnection_;
    const char* stateBase_ = "Not Connected";
    const char* stateSuffix_ = "";
    int styleSubscription_ = 0;
};

// The one popup, created on first use and kept.
Tf_ConnectPopup* GetConnectPopup();

// Shows the popup; when it hides, continuation(user, result) if continuation is set. While a
// search or connect runs it waits until that has ended; when that attempt connected (and no
// connection stood when it was asked for), continuation(user, 0) follows and no popup shows.
void ShowConnectPopup(ConnectContinuation continuation, void* user);
// Shows the popup for itself (the footer's connection button), connected or not; while a
// search or connect runs, once that has ended.
void OpenConnectPopup(ConnectContinuation continuation, void* user);
// The popup's search or direct connect without showing it; continuation becomes the pending
// one and is never called by the attempt. While one runs it waits until that has ended.
void StartSilentConnect(ConnectContinuation continuation, void* user);
// Forgets a pending continuation given with user, for a user that goes away first.
void ForgetConnectContinuation(const void* user);
// Points the core's hooks for the connect popup and the silent connect at this popup.
void InstallConnectHooks();

// A search or connect step is under way (the core's connection state is not Idle).
bool ConnectStepBusy();
// Runs action now when no step is under way; otherwise once the state is back to Idle, from
// the event loop, after the step has finished.
void WhenConnectIdle(std::function<void()> action);
