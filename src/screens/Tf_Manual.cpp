/*
 * Runs the manual-control page: it builds the layout, turns axis 0 while an arrow button is held,
 * and keeps the turned amount and the retry indicator current. Showing the page subscribes to
 * connection messages, starts the retry listener and a one-shot position read. Pressing an arrow
 * starts a slew and a continuous reader, and releasing stops both. The reader runs on its own
 * worker and posts each reading to the main thread, where lastPosition_ is updated and
 * RefreshControls redraws. Every reader and the retry listener are removed before the connection
 * they use can go, whether on close, on ConnectionClosing or in the destructor.
 */
#include "screens/Tf_Manual.h"

#include "app/AppCore.h"
#include "app/MessageBus.h"
#include "app/ShellHooks.h"
#include "app/TStyleChangedMessage.h"
#include "astro/AstroFormat.h"
#include "foundation/MainThread.h"
#include "screens/Tf_SettingsRows.h"
#include "screens/Tfr_StatusFooter.h"
#include "ui/AniIndicator.h"
#include "ui/EventBoundary.h"
#include "ui/StyleSheets.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// Pause between two reads of a continuous reader. WaitForCancel waits this long, so a stop request
// also ends the pause.
constexpr uint32_t kReadPauseMs = 500;

// The core's current connection, or null when none is connected. It is looked up again at every
// step rather than kept, so each handler sees the connection that holds now.
CMC_Quor* HeldConnection() { return GetAppCore().Connection(); }

// The turned amount's grey of the day style; the night style keeps its own red.
void ShadeTurnAmount(QLabel* label)
{
    // The empty style sheet clears the override, so the night style's own colour applies.
    label->setStyleSheet(ui::CurrentStyle() == ui::Style::Day ? "color: rgb(103, 103, 103);" : "");
}

// A press that ends outside its button, with no move before the release (a touch lifted
// elsewhere), gives Qt's button no released signal: the axis would go on turning. This watcher
// tells such a release too.
class ReleaseOutsideWatcher : public QObject {
public:
    // Parented to the button, so the watcher is destroyed with it.
    ReleaseOutsideWatcher(QPushButton* button, std::function<void()> onRelease)
        : QObject(button), button_(button), onRelease_(std::move(onRelease))
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The test runs before the button handles the release, so isDown is still true only for a
        // press that began on the button and has not been released yet.
        if (watched == button_ && event->type() == QEvent::MouseButtonRelease && button_->isDown()) {
            const auto* release = static_cast<QMouseEvent*>(event);
            if (!button_->rect().contains(release->position().toPoint()))
                ui::RunHandler(onRelease_);
        }
        // Returning false still passes the release on to the button, so the watcher only adds the
        // stop call and hides nothing.
        return false;
    }

private:
    QPushButton* button_;
    std::function<void()> onRelease_;
};

} // namespace

// Builds the page from top to bottom: the toolbar, then the adjustment area with the amount row
// above the arrow row, then the status footer. It then wires the handlers.
Tf_Manual::Tf_Manual(QWidget* parent) : ui::Form(parent)
{
    setObjectName("f_Manual");
    SetCaption("Manual");

    QFrame* Tb = screens::MakeToolBar(this, "Tb", BtnBack_, "BtnBack", "Back", LbTitle_, "LbTitle", "Manual Control");

    auto* LayAdjustment = new QWidget(this);
    LayAdjustment->setObjectName("LayAdjustment");
    auto* adjustment = new QVBoxLayout(LayAdjustment);
    adjustment->setContentsMargins(0, 0, 0, 2);

    auto* LayProgTotal = new QWidget(LayAdjustment);
    LayProgTotal->setObjectName("LayProgTotal");
    auto* progTotal = new QHBoxLayout(LayProgTotal);
    progTotal->setContentsMargins(50, 0, 50, 0);
    LbTurnAmount_ = new QLabel(LayProgTotal);
    LbTurnAmount_->setObjectName("LbTurnAmount");
    LbTurnAmount_->setAlignment(Qt::AlignCenter);
    QFont amountFont = LbTurnAmount_->font();
    amountFont.setPixelSize(32);
    LbTurnAmount_->setFont(amountFont);
    ShadeTurnAmount(LbTurnAmount_);
    progTotal->addWidget(LbTurnAmount_);

    auto* LayBtns = new QWidget(LayAdjustment);
    LayBtns->setObjectName("LayBtns");
    auto* btns = new QHBoxLayout(LayBtns);
    btns->setContentsMargins(0, 0, 0, 0);
    // Each arrow button is 120 px wide with a 56 px glyph, and it stretches only in height.
    auto makeTurnButton = [&](const char* name, const QString& arrow) {
        auto* button = new QPushButton(arrow, LayBtns);
        button->setObjectName(name);
        button->setFixedWidth(120);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        QFont arrowFont = button->font();
        arrowFont.setPixelSize(56);
        button->setFont(arrowFont);
        return button;
    };
    BtnL_ = makeTurnButton("BtnL", QStringLiteral("\u25C0"));
    BtnR_ = makeTurnButton("BtnR", QStringLiteral("\u25B6"));

    auto* LayBetweenBtns = new QWidget(LayBtns);
    LayBetweenBtns->setObjectName("LayBetweenBtns");
    auto* between = new QVBoxLayout(LayBetweenBtns);
    between->setContentsMargins(5, 0, 5, 0);
    between->addStretch(1);
    AniRetry_ = new ui::AniIndicator(LayBetweenBtns);
    AniRetry_->setObjectName("AniRetry");
    AniRetry_->setFixedSize(120, 50);
    AniRetry_->setVisible(false);
    between->addWidget(AniRetry_, 0, Qt::AlignHCenter);
    between->addSpacing(30);
    BtnReset_ = new QPushButton(LayBetweenBtns);
    BtnReset_->setObjectName("BtnReset");
    BtnReset_->setMinimumHeight(48);
    ui::SetText(BtnReset_, "Zero");
    between->addWidget(BtnReset_);

    btns->addWidget(BtnL_);
    btns->addWidget(LayBetweenBtns, 1);
    btns->addWidget(BtnR_);

    // Stretch factors 1 and 3 give the amount row a quarter of the area's height and the button
    // row three quarters.
    adjustment->addWidget(LayProgTotal, 1);
    adjustment->addWidget(LayBtns, 3);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(Tb);
    page->addWidget(LayAdjustment, 1);
    fr_StatusFooter_ = new Tfr_StatusFooter(this);
    fr_StatusFooter_->setObjectName("fr_StatusFooter");
    page->addWidget(fr_StatusFooter_);

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    ui::Connect(BtnBack_, &QToolButton::clicked, this, [this] { BtnBackClick(); });
    ui::Connect(BtnReset_, &QPushButton::clicked, this, [this] { BtnResetClick(); });
    // On each arrow, pressed starts the turn. Qt's released signal and the outside-release watcher
    // both lead to the same stop.
    for (QPushButton* button : {BtnL_, BtnR_}) {
        ui::Connect(button, &QPushButton::pressed, this, [this, button] { BtnLRMouseDown(button); });
        ui::Connect(button, &QPushButton::released, this, [this] { BtnLRMouseUp(); });
        new ReleaseOutsideWatcher(button, [this] { BtnLRMouseUp(); });
    }
    // This subscription lasts for the page's whole life and is dropped only in the destructor. The
    // connection subscriptions last only while the page is shown.
    styleSubscription_ = app::MessageBus::Default().Subscribe<app::TStyleChangedMessage>(
        [this](const app::TStyleChangedMessage&) { ShadeTurnAmount(LbTurnAmount_); });

    // With no reading yet, this shows "---" and leaves BtnReset disabled.
    RefreshControls();
}

// The reader's task captures this, so it must be cancelled and joined before the page's members
// go.
Tf_Manual::~Tf_Manual()
{
    app::MessageBus::Default().Unsubscribe(styleSubscription_);
    Unsubscribe();
    StopBgPosRead();
    StopWatchingRetries();
}

void Tf_Manual::FormShow()
{
    // Subscribing comes first, so a connection made from the popup reaches ConnectionChanged.
    Subscribe();
    if (HeldConnection()) {
        WatchRetries();
        // The one-shot read shows where the axis stands without moving it.
        StartBgPosRead(true);
    } else {
        // A connection made there reaches ConnectionChanged.
        app::GetShellHooks().ShowConnectPopup(nullptr, nullptr);
    }
    RefreshControls();
}

void Tf_Manual::FormClose(ui::CloseAction&)
{
    // Unsubscribing first keeps a connection message from starting a new reader while the page is
    // being left.
    Unsubscribe();
    StopBgPosRead();
    if (CMC_Quor* mount = HeldConnection())
        mount->StopAxisOrTrack(0); // the axis never keeps turning once the page is left
    StopWatchingRetries();
    RefreshControls();
}

void Tf_Manual::BtnBackClick() { Close(); }

void Tf_Manual::BtnLRMouseDown(const QObject* sender)
{
    CMC_Quor* mount = HeldConnection();
    if (!mount)
        return;
    // Any sender other than BtnL_ gets index 0.
    const double rate = SlewRate[sender == BtnL_ ? 1 : 0];
    // A move that fails is retried inside its motion task; AniRetry follows its retry state.
    mount->StartAxisSlew(0, rate, nullptr);
    // Replaces any one-shot reader with a continuous one, so the amount follows the axis while it
    // turns.
    StartBgPosRead(false);
}

void Tf_Manual::BtnLRMouseUp()
{
    CMC_Quor* mount = HeldConnection();
    if (!mount)
        return;
    mount->StopAxisOrTrack(0);
    // No read follows: the amount stays at the last position read while the axis moved.
    StopBgPosRead();
    RefreshControls();
}

// Makes the current reading the zero point. For example, a last reading of 5.0 shows 0 at once,
// and a later reading of 4.5 shows minus 0.5 formatted. BtnReset is enabled only once a reading
// exists, so lastPosition_ holds a value here.
void Tf_Manual::BtnResetClick()
{
    zeroReference_ = lastPosition_.Value();
    RefreshTurnAmount();
}

void Tf_Manual::ConnectionChanged()
{
    CMC_Quor* mount = HeldConnection();
    // With no connection, only the reader is stopped. The retry listener is removed by
    // ConnectionClosing while the old connection is still whole.
    if (!mount) {
        StopBgPosRead();
    } else if (mount != watchedMount_) {
        // A new connection; a message about the one already watched (a change of the
        // connection state) leaves the reader that runs alone.
        WatchRetries();
        StartBgPosRead(true);
    }
    fr_StatusFooter_->OnConnectionOrStatusChanged();
    RefreshControls();
}

void Tf_Manual::ConnectionClosing()
{
    StopBgPosRead();
    StopWatchingRetries();
}

void Tf_Manual::StartBgPosRead(bool once)
{
    CMC_Quor* mount = HeldConnection();
    if (!mount)
        return;
    // One reader at a time, so that every reader of a connection is joined before it goes.
    StopBgPosRead();
    readFailed_ = false;
    // The task captures the mount pointer. It stays valid because the reader is joined before that
    // connection can be destroyed.
    positionReader_ = ZK::CAsyncTask_Obj::Create(
        [this, mount, once](const ZK::CAsyncTask& self) { ReadPositions(mount, once, self); }, false);
}

// Each pass reads axis 0, records whether the read failed, and posts the result to the main
// thread. A failed read posts a refresh without a position.
void Tf_Manual::ReadPositions(CMC_Quor* mount, bool once, const ZK::CAsyncTask& self)
{
    while (!self->IsCancelRequested()) {
        double angle = 0.0;
        const MountResult r = mount->GetAxisPosition(0, &angle);
        // readFailed_ is atomic because it is written here on the worker and read by
        // RefreshControls on the main thread.
        readFailed_ = r != kMrOk;
        // Skipped on the main thread once this reader is stopped: a reading of a connection
        // that is gone never shows.
        self->TaskPostOnMain([this, angle, ok = r == kMrOk] {
            if (ok)
                lastPosition_ = angle;
            RefreshControls();
        });
        // In once mode, a failed read does not end the loop. It retries every kReadPauseMs until
        // one succeeds, and AniRetry shows meanwhile.
        if (once && r == kMrOk)
            return;
        if (self->WaitForCancel(kReadPauseMs))
            return;
    }
}

void Tf_Manual::StopBgPosRead()
{
    if (!positionReader_)
        return;
    // Blocks until the loop returns, which can take one pending read or the rest of the current
    // pause.
    positionReader_->CancelAndJoin();
    // Clearing the handle makes RefreshControls ignore a readFailed_ left behind by a stopped
    // reader.
    positionReader_.reset();
}

void Tf_Manual::WatchRetries()
{
    CMC_Quor* mount = HeldConnection();
    // One listener per connection: a repeated call for the watched connection does nothing.
    if (!mount || mount == watchedMount_)
        return;
    StopWatchingRetries();
    // Runs on a motion task's worker: it only queues the refresh, never waits for the main
    // thread. A refresh may arrive after the listener is gone, so it checks that the page is.
    const QPointer<Tf_Manual> page(this);
    // Add returns the id that StopWatchingRetries later passes to Remove.
    retryListener_ = mount->taskManager.RetryStateChanged.Add([page](ZK::MotionTaskRetryState) {
        QueueOnMainThread([page] {
            if (page)
                page->RefreshControls();
        });
    });
    watchedMount_ = mount;
}

void Tf_Manual::StopWatchingRetries()
{
    if (!watchedMount_)
        return;
    // This needs watchedMount_ to still exist, which is why ConnectionClosing calls it while the
    // connection is whole.
    watchedMount_->taskManager.RetryStateChanged.Remove(retryListener_);
    watchedMount_ = nullptr;
    retryListener_ = -1;
}

void Tf_Manual::Subscribe()
{
    app::MessageBus& bus = app::MessageBus::Default();
    // The -1 guards stop a repeated showing from subscribing twice.
    if (changedSubscription_ < 0)
        changedSubscription_ = bus.Subscribe<QuorConnectionChangedMessage>(
            [this](const QuorConnectionChangedMessage&) { ConnectionChanged(); });
    if (closingSubscription_ < 0)
        closingSubscription_ = bus.Subscribe<QuorConnectionClosingMessage>(
            [this](const QuorConnectionClosingMessage&) { ConnectionClosing(); });
}

void Tf_Manual::Unsubscribe()
{
    app::MessageBus& bus = app::MessageBus::Default();
    if (changedSubscription_ >= 0)
        bus.Unsubscribe(changedSubscription_);
    if (closingSubscription_ >= 0)
        bus.Unsubscribe(closingSubscription_);
    changedSubscription_ = closingSubscription_ = -1;
}

// AniRetry shows when a running reader's last read failed, or when the motion tasks report axis 0
// retrying.
void Tf_Manual::RefreshControls()
{
    BtnReset_->setEnabled(lastPosition_.HasValue());
    // A stale failure flag counts only while a reader exists.
    bool retrying = positionReader_ && readFailed_;
    if (CMC_Quor* mount = HeldConnection())
        retrying = retrying || mount->taskManager.GetRetryState().axis0Retrying.HasValue();
    AniRetry_->setVisible(retrying);
    RefreshTurnAmount();
}

// The sign is written separately and only the magnitude is formatted. For example, a reading of
// 1.25 with zero point 2.0 gives d = -0.75, shown as "-" followed by the formatted 0.75.
void Tf_Manual::RefreshTurnAmount()
{
    if (!lastPosition_.HasValue()) {
        LbTurnAmount_->setText("---");
        return;
    }
    const double d = lastPosition_.Value() - zeroReference_;
    LbTurnAmount_->setText(QString::fromStdString((d < 0 ? "-" : "") + FormatAngleDegMin(std::fabs(d))));
}

Tf_Manual* GetManualForm()
{
    // Kept until the process ends, as every page.
    static Tf_Manual* form = new Tf_Manual;
    return form;
}
