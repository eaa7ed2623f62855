/*
 * Drives a popup layer between its home parent and the top form through a four-state cycle, with
 * one FloatAnimation run in each direction. Show and Hide set up the animation and call StartRun,
 * which moves the layer onto the form or releases its key handler. OnAnimationFinish completes the
 * step that matches the run's direction. The host pointer, the borrowed key handler and the
 * layer's parent are shared state that ComeHome, GiveHandlersBack and HostDestroyed each reset.
 */
#include "app/PopupHelper.h"

#include "app/FormsMan.h"
#include "foundation/DLog.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace app {

namespace {

constexpr double kDuration = 0.3;

} // namespace

PopupHelper::PopupHelper(std::function<void(Event)> eventCallback, QWidget* homeParent, QWidget* layer,
                         AnimationKind kind)
    : eventCallback_(std::move(eventCallback)), homeParent_(homeParent), layer_(layer), kind_(kind)
{
    if (kind_ == AnimationKind::Fade) {
        // The effect is parented to the layer, so it is deleted together with the layer.
        opacity_ = new QGraphicsOpacityEffect(layer_);
        layer_->setGraphicsEffect(opacity_);
    }
    animation_.OnFinish = [this] { OnAnimationFinish(); };
}

PopupHelper::~PopupHelper()
{
    // Cleared before stopping, so the stop cannot call OnAnimationFinish on an object that is
    // being destroyed.
    animation_.OnFinish = nullptr;
    animation_.StopAtCurrent();
    if (host_) {
        GiveHandlersBack();
        host_->removeEventFilter(this);
    }
    ComeHome();
}

double PopupHelper::LayerOpacity() const
{
    return opacity_ ? opacity_->opacity() : 1.0;
}

void PopupHelper::SetLayerOpacity(double opacity)
{
    if (opacity_)
        opacity_->setOpacity(opacity);
}

double PopupHelper::LayerY() const
{
    return layer_->y();
}

void PopupHelper::SetLayerY(double y)
{
    layer_->move(layer_->x(), static_cast<int>(y));
}

void PopupHelper::Show()
{
    if (state_ != State::Hidden)
        return;
    animation_.SetAnimationType(ui::FloatAnimation::AnimationType::Out);
    animation_.SetDuration(kDuration);
    animation_.SetInterpolation(ui::FloatAnimation::Interpolation::Quadratic);
    if (kind_ == AnimationKind::Fade) {
        animation_.SetTarget(this, "layerOpacity");
        animation_.SetStartValue(0.5);
        animation_.SetStopValue(1.0);
    } else {
        ui::Form* top = GetFormsMan().TopForm();
        animation_.SetTarget(this, "layerY");
        // The layer starts one page height below its place and rises to y 0; without a top form it
        // starts at 0.
        animation_.SetStartValue(top ? top->height() : 0);
        animation_.SetStopValue(0);
    }
    StartRun(true);
}

void PopupHelper::Hide()
{
    if (state_ == State::Hidden || state_ == State::Hiding)
        return;
    if (state_ == State::Showing) {
        // The stop ends the run, so OnAnimationFinish marks the layer Shown and takes the key
        // handler; stopping_ keeps it from reporting Shown and from following the page's size.
        stopping_ = true;
        animation_.StopAtCurrent();
        stopping_ = false;
        // The reverse run starts where the layer stands: a fade stopped at opacity 0.8 goes back
        // from 0.8 to 0.5 instead of jumping to 1.
        animation_.SetStopValue(kind_ == AnimationKind::Fade ? LayerOpacity() : LayerY());
    }
    StartRun(false);
}

void PopupHelper::StartRun(bool show)
{
    DLog::Instance().Info("Popup helper: get top form");
    // A hide reuses the page the layer lies on; if that page is gone, nothing runs and the state
    // stays as it was.
    ui::Form* top = show ? GetFormsMan().TopForm() : host_.data();
    if (!top)
        return;
    // The layer keeps the size it has at the start of each run; resizes follow the page again only
    // after a completed show.
    followsHost_ = false;
    layer_->resize(top->size());
    if (show) {
        host_ = top;
        // UniqueConnection keeps repeated shows on the same page from connecting the slot twice.
        connect(top, &ui::Form::Destroying, this, &PopupHelper::HostDestroyed, Qt::UniqueConnection);
        top->installEventFilter(this);
        layer_->setParent(top);
        layer_->move(0, 0);
        layer_->show();
        layer_->raise();
        animation_.SetInverse(false);
        state_ = State::Showing;
        animation_.Start();
    } else {
        // The page gets its key handler back as soon as the hide starts, before the layer has
        // left.
        GiveHandlersBack();
        animation_.SetInverse(true);
        DLog::Instance().Info("Popup helper: animation start, start");
        state_ = State::Hiding;
        animation_.Start();
        DLog::Instance().Info("Popup helper: animation start, end");
    }
}

void PopupHelper::OnAnimationFinish()
{
    // An inverse run is a finished hide; a forward run is a finished show or a show stopped by
    // Hide.
    if (animation_.Inverse()) {
        DLog::Instance().Info("Popup helper: hiding done");
        state_ = State::Hidden;
        ComeHome();
        if (eventCallback_)
            eventCallback_(Event::Hidden);
        return;
    }
    if (host_) {
        savedKeyUp_ = host_->OnKeyUp;
        // The page's handler is saved, then replaced, until GiveHandlersBack or HostDestroyed.
        host_->OnKeyUp = [this](ui::KeyUpEvent& key) { OnFormKeyUp(key); };
        handlersTaken_ = true;
    }
    state_ = State::Shown;
    if (!stopping_) {
        followsHost_ = true;
        if (eventCallback_)
            eventCallback_(Event::Shown);
    }
}

void PopupHelper::OnFormKeyUp(ui::KeyUpEvent& key)
{
    if (key.key != ui::kKeyHardwareBack)
        return;
    // Clearing the key marks the Back press as consumed.
    key.key = 0;
    if (eventCallback_)
        eventCallback_(Event::Back);
}

void PopupHelper::GiveHandlersBack()
{
    if (!handlersTaken_)
        return;
    handlersTaken_ = false;
    if (host_)
        host_->OnKeyUp = std::move(savedKeyUp_);
    savedKeyUp_ = nullptr;
}

void PopupHelper::ComeHome()
{
    if (host_) {
        disconnect(host_, &ui::Form::Destroying, this, &PopupHelper::HostDestroyed);
        host_->removeEventFilter(this);
    }
    host_ = nullptr;
    followsHost_ = false;
    // The layer is hidden and moved back only if it is not home already, so a second ComeHome
    // changes nothing.
    if (layer_->parentWidget() != homeParent_) {
        layer_->hide();
        layer_->setParent(homeParent_);
    }
}

void PopupHelper::HostDestroyed()
{
    // The page is going: nothing of it is touched, its handler goes with it.
    handlersTaken_ = false;
    savedKeyUp_ = nullptr;
    host_->removeEventFilter(this);
    disconnect(host_, &ui::Form::Destroying, this, &PopupHelper::HostDestroyed);
    host_ = nullptr;
    const bool wasAway = state_ != State::Hidden;
    // The finish callback is off while the run stops, so no finish step runs for a page that is
    // going.
    animation_.OnFinish = nullptr;
    animation_.StopAtCurrent();
    animation_.OnFinish = [this] { OnAnimationFinish(); };
    state_ = State::Hidden;
    ComeHome();
    if (wasAway && eventCallback_)
        eventCallback_(Event::Hidden);
}

bool PopupHelper::eventFilter(QObject* watched, QEvent* event)
{
    // The filter only watches; returning the base result lets the page handle its own resize.
    if (watched == host_ && event->type() == QEvent::Resize && followsHost_)
        layer_->resize(host_->size());
    return QObject::eventFilter(watched, event);
}

} // namespace app
