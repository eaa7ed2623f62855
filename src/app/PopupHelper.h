#pragma once

#include "ui/FloatAnimation.h"
#include "ui/Form.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QGraphicsOpacityEffect;
class QWidget;

namespace app {

// Moves a layer (an overlay with its content) onto the top page of the form navigator and
// animates it in, and back out and home again: a fade (opacity 0.5 to 1) or a slide up from
// the page's bottom edge, 0.3 s each way. While the layer is shown it takes over the page's
// key-up handler and reports the hardware Back key; the page gets its handler back when the
// layer starts to leave.
//
// | state   | Show                 | Hide                                        | run ends           |
// | Hidden  | onto the page: Showing | nothing                                   |                    |
// | Showing | nothing              | stop where it stands (no Shown), reverse: Hiding | Shown, follows the page's size |
// | Shown   | nothing              | reverse run: Hiding                         |                    |
// | Hiding  | nothing              | nothing                                     | home again: Hidden |
//
// A page destroyed while the layer lies on it is never touched again: the layer comes home at
// once and Hidden is reported.
class PopupHelper : public QObject {
    Q_OBJECT
    Q_PROPERTY(double layerOpacity READ LayerOpacity WRITE SetLayerOpacity)
    Q_PROPERTY(double layerY READ LayerY WRITE SetLayerY)
public:
    enum class Event { Shown, Hidden, Back };
    enum class AnimationKind { Fade, SlideUp };
    enum class State { Hidden, Showing, Shown, Hiding };

    PopupHelper(std::function<void(Event)> eventCallback, QWidget* homeParent, QWidget* layer, AnimationKind kind);
    ~PopupHelper() override;

    void Show();
    void Hide();

    State GetState() const { return state_; }
    // The page the layer lies on while it is away from home.
    ui::Form* Host() const { return host_; }
    ui::FloatAnimation& Animation() { return animation_; }

    double LayerOpacity() const;
    void SetLayerOpacity(double opacity);
    double LayerY() const;
    void SetLayerY(double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartRun(bool show);
    void OnAnimationFinish();
    void OnFormKeyUp(ui::KeyUpEvent& key);
    void GiveHandlersBack();
    void ComeHome();
    void HostDestroyed();

    std::function<void(Event)> eventCallback_;
    QWidget* homeParent_;
    QWidget* layer_;
    AnimationKind kind_;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    ui::FloatAnimation animation_;
    State state_ = State::Hidden;
    QPointer<ui::Form> host_;
    std::function<void(ui::KeyUpEvent&)> savedKeyUp_;
    bool handlersTaken_ = false;
    bool followsHost_ = false;
    bool stopping_ = false;
};

} // namespace app
