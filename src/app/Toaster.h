#pragma once

#include "app/MessageBus.h"
#include "ui/FloatAnimation.h"

#include <QPointer>
#include <QWidget>

#include <string_view>

class QFrame;
class QGraphicsOpacityEffect;
class QLabel;

namespace ui {
class Form;
}

namespace app {

class FormsMan;
struct FormsManChangeMessage;

// Shows the translation of text as a toast over the navigator's top page: it fades in for
// 1 s, stays 2 s and fades out for 1 s. A new toast replaces the one showing at once; a page
// being covered or closed takes the toast with it. Nothing is shown before there is a main
// form.
void ShowToast(std::string_view text);

// The hidden form that owns the toast's rectangle between notices and lends it to the top
// page while one shows. One toast at a time.
class TToaster : public QWidget {
    Q_OBJECT
public:
    explicit TToaster(FormsMan& forms, QWidget* owner = nullptr);
    ~TToaster() override;

    void Show(std::string_view text);

    QFrame* ToastRect() const { return toastRect_; }
    QLabel* LabMsg() const { return labMsg_; }
    ui::FloatAnimation& FadeAnimation() { return fadeAnimation_; }
    // The opacity the toast shows with.
    double Opacity() const;
    // Takes the toast showing away at once (nothing when none shows).
    void Withdraw();

private:
    void FadeAnimationFinish();
    void OnFormsManChange(const FormsManChangeMessage& message);
    void TakeBack();

    FormsMan& forms_;
    QFrame* toastRect_;
    QLabel* labMsg_;
    QGraphicsOpacityEffect* opacity_;
    ui::FloatAnimation fadeAnimation_;
    QPointer<ui::Form> host_;
    MessageBus::SubscriptionId subscription_;
};

} // namespace app
