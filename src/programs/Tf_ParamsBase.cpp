/*
 * Implements the behaviour every program page shares: the Run/Stop action, the path a run takes,
 * and the animated error bar. Each QuorStatusChangedMessage calls RefreshActionState, which asks
 * AppCore whether this page's own mode is running. That decides editability, the button text and
 * which record the controls show. A run goes through the page's BuildTask, then a location check
 * for the two sky-following modes, then a connection. Only after all three does ConfirmRunTask get
 * the record. A stop goes through RunGuarded, then the tracker's StopTask, and then rewrites the
 * stored status to manual mode.
 */
#include "programs/Tf_ParamsBase.h"

#include "app/AppCore.h"
#include "app/FormsMan.h"
#include "app/LocManager.h"
#include "app/MessageDlgX.h"
#include "app/QuorStatus.h"
#include "app/ShellHooks.h"
#include "app/TStyleChangedMessage.h"
#include "app/Toaster.h"
#include "engine/QuorManager.h"
#include "foundation/TextFormat.h"
#include "foundation/Translate.h"
#include "screens/Tf_Location.h"
#include "ui/StyleSheets.h"
#include "ui/Texts.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Closed is 0.1 rather than 0: SetHeight rounds it to 0 px, and ShowError treats any height below
// 1 as closed.
constexpr double kClosedHeight = 0.1;
constexpr double kOpenHeight = 50.0;
constexpr double kErrorAnimationSeconds = 0.2;
constexpr int kErrorMargin = 5;

} // namespace

ErrorBarLayout::ErrorBarLayout(QWidget* parent) : QWidget(parent)
{
    SetHeight(kClosedHeight);
}

void ErrorBarLayout::SetHeight(double height)
{
    height_ = height;
    // Rounds to whole pixels and clamps negatives to 0, so 0.1 gives 0 px and 49.6 gives 50 px.
    setFixedHeight(std::max(0, static_cast<int>(std::lround(height))));
}

Tf_ParamsBase::Tf_ParamsBase(QWidget* parent)
    : ui::Form(parent), layError_(new ErrorBarLayout(this)), rectangle1_(new QFrame(layError_)),
      lbError_(new QLabel(rectangle1_))
{
    layError_->setObjectName("layError");
    rectangle1_->setObjectName("Rectangle1");
    lbError_->setObjectName("lbError");
    lbError_->setAlignment(Qt::AlignCenter);
    lbError_->setWordWrap(true);
    auto* barLayout = new QVBoxLayout(layError_);
    barLayout->setContentsMargins(0, 0, 0, 1);
    barLayout->addWidget(rectangle1_);
    auto* rectLayout = new QVBoxLayout(rectangle1_);
    rectLayout->setContentsMargins(kErrorMargin, 3, kErrorMargin, 3);
    rectLayout->addWidget(lbError_);

    aniError_.setObjectName("aniError");
    // The animation writes the Height property declared with Q_PROPERTY, so SetHeight resizes the
    // strip on each frame.
    aniError_.SetTarget(layError_, "Height");
    aniError_.SetStartValue(kClosedHeight);
    aniError_.SetStopValue(kOpenHeight);
    aniError_.SetDuration(kErrorAnimationSeconds);
    aniError_.SetInterpolation(ui::FloatAnimation::Interpolation::Quadratic);
    aniError_.SetAnimationType(ui::FloatAnimation::AnimationType::Out);

    // Styled once here and again on every style change through the subscription below.
    ApplyErrorBarStyle();

    // Both lambdas capture this, so the destructor must unsubscribe them before the page goes
    // away.
    statusSubscription_ = app::MessageBus::Default().Subscribe<QuorStatusChangedMessage>(
        [this](const QuorStatusChangedMessage&) { RefreshActionState(); });
    styleSubscription_ = app::MessageBus::Default().Subscribe<app::TStyleChangedMessage>(
        [this](const app::TStyleChangedMessage&) { ApplyErrorBarStyle(); });
}

void Tf_ParamsBase::ApplyErrorBarStyle()
{
    // The day's red bar would glare at night: there it is a dark red with the night's red text.
    rectangle1_->setStyleSheet(ui::CurrentStyle() == ui::Style::Night
                                   ? "QFrame#Rectangle1 { background-color: #3a0a0a; border: none; }"
                                     " QLabel { color: #ff3030; background: transparent; }"
                                   : "QFrame#Rectangle1 { background-color: #D05E5E; border: none; }"
                                     " QLabel { color: white; background: transparent; }");
}

Tf_ParamsBase::~Tf_ParamsBase()
{
    app::MessageBus::Default().Unsubscribe(statusSubscription_);
    app::MessageBus::Default().Unsubscribe(styleSubscription_);
}

bool Tf_ParamsBase::IsOwnProgramRunning() const
{
    const AppCore& core = GetAppCore();
    // GetStatus is checked for null before its mode is read.
    return core.IsTaskActive() && core.GetStatus() && core.GetStatus()->mode == GetShootingMode();
}

void Tf_ParamsBase::RefreshActionState()
{
    const bool running = IsOwnProgramRunning();
    // Editability is set first; a stopped page then rebuilds its record, so the button state and
    // error bar match the controls.
    SetEditable(!running);
    if (!running)
        BuildTask(nullptr);
    QAbstractButton* action = GetActionButton();
    ui::SetText(action, running ? "Stop" : "Run");
    if (!running)
        return;
    // With no stored params the controls keep their current values.
    if (const TaskParams* params = GetAppCore().GetParams())
        ShowTaskParams(*params);
    // A running program can always be stopped, also when its record fails this page's checks.
    action->setEnabled(true);
}

void Tf_ParamsBase::Refresh()
{
    RefreshActionState();
    GetScrollBox()->verticalScrollBar()->setValue(0);
}

void Tf_ParamsBase::DoAction()
{
    if (IsOwnProgramRunning()) {
        // The guard later calls OnStopConfirmed with this page as user.
        RunGuarded(Translate("Proceed to stop?"), "Stop", &Tf_ParamsBase::OnStopConfirmed, this);
        return;
    }
    // A box being edited gives up the focus and so commits what was typed.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    StartRun();
}

void Tf_ParamsBase::StartRun()
{
    std::string error;
    const TaskParams record = BuildTask(&error);
    // Any non-empty error stops the run with a toast; nothing reaches the tracker.
    if (!error.empty()) {
        app::ShowToast(error);
        return;
    }
    const int mode = GetShootingMode();
    if ((mode == kShootingAstrophotography || mode == kShootingAstroTimeLapse) && !app::GetLocManager().IsLocationSet()) {
        const std::string name = Translate(ModeName(mode));
        const std::string message = Format(
            Translate("%s requires location to be set.") + " " + Translate("Please check location settings."), {name});
        // Closing the dialog opens the location page, and the run is not resumed.
        app::MessageDlgX_Proceed(name, message, "OK", "",
                                 app::CloseDialogProc([this](ui::ModalResult result) { OnLocationPromptClosed(result); }));
        return;
    }
    // A record depends on the tracker (its firmware, its units): one built without a
    // connection is built and checked again once the connection is made.
    if (!GetAppCore().Connection()) {
        // After connecting, OnConnectedForRun calls StartRun again, so the record is rebuilt and
        // checked against the connected tracker.
        app::GetShellHooks().ShowConnectPopup(&Tf_ParamsBase::OnConnectedForRun, this);
        return;
    }
    ConfirmRunTask(record);
}

void Tf_ParamsBase::OnConnectedForRun(void* user, int result)
{
    // Any other result, or a connection that is gone, drops the run without a message.
    if (result == app::kConnectDone && GetAppCore().Connection())
        static_cast<Tf_ParamsBase*>(user)->StartRun();
}

void Tf_ParamsBase::OnLocationPromptClosed(ui::ModalResult)
{
    app::GetFormsMan().OpenForm(GetLocationForm());
}

void Tf_ParamsBase::OnStopConfirmed(void* user, bool statusRead, bool proceed)
{
    // Stops only when the status was read, the user agreed and a running record exists.
    if (statusRead && proceed && GetAppCore().GetParams())
        static_cast<Tf_ParamsBase*>(user)->Stop();
}

void Tf_ParamsBase::Stop()
{
    AppCore& core = GetAppCore();
    if (core.IsTaskDone()) {
        app::ShowToast(FormatTranslated("%s already done", {Translate(ModeName(GetShootingMode()))}));
        return;
    }
    CMC_Quor* connection = core.Connection();
    // A missing connection counts as kMrFailed and leads to the toast and disconnect below.
    const MountResult result = connection ? connection->StopTask() : kMrFailed;
    // Whatever the tracker answered, the stored status shows no program from now on.
    core.EditStatus().mode = kShootingManual;
    // Every subscribed page gets RefreshActionState, so this page's button turns back to Run.
    app::MessageBus::Default().Send(QuorStatusChangedMessage{});
    if (result != kMrOk) {
        app::ShowToast("Communication error");
        core.Disconnect(true, false);
    }
}

void Tf_ParamsBase::ShowError(const std::string& text)
{
    lbError_->setText(QString::fromStdString(text));
    // While a run is under way the bar is as open as that run will leave it.
    const bool open = aniError_.Running() ? !aniError_.Inverse() : layError_->Height() >= 1.0;
    const bool wanted = !text.empty();
    // Measures the wrapped text across the bar's width minus both margins and adds 8, never less
    // than 50. For example, a label 60 px tall gives 68.
    const double fit =
        std::max(kOpenHeight, double(lbError_->heightForWidth(std::max(1, width() - 2 * kErrorMargin)) + 8));
    if (wanted == open) {
        // Already open: a longer or shorter text snaps the bar to its new height without
        // animating.
        if (open && !aniError_.Running())
            layError_->SetHeight(fit);
        return;
    }
    // Opening ends at the text's height; the inverse run plays back toward the closed 0.1.
    aniError_.SetStopValue(fit);
    aniError_.SetInverse(!wanted);
    aniError_.Start();
}
