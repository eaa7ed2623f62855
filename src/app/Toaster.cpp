/*
 * Owns one toast rectangle holding a word-wrapped label and an opacity effect, and lends it to the
 * top page while a notice shows. Show sizes and places the rectangle on that page and starts the
 * fade animation; its finish handler runs the same animation reversed after a delay, then takes
 * the rectangle home. The page's destruction, a forms-manager change that reports a page not
 * shown, a new Show and the destructor all stop the fade and call TakeBack, which hides the
 * rectangle and reparents it to the toaster.
 */
#include "app/Toaster.h"

#include "app/AppInit.h"
#include "app/FormsMan.h"
#include "ui/Form.h"
#include "ui/MainWindow.h"
#include "ui/Texts.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

constexpr int kLabelMargin = 5;
constexpr double kFullOpacity = 0.99;

} // namespace

TToaster::TToaster(FormsMan& forms, QWidget* owner)
    : QWidget(owner), forms_(forms), toastRect_(new QFrame(this)), labMsg_(new QLabel(toastRect_)),
      opacity_(new QGraphicsOpacityEffect(toastRect_))
{
    setObjectName("Toaster");
    hide();
    toastRect_->setObjectName("ToastRect");
    toastRect_->setAttribute(Qt::WA_StyledBackground);
    toastRect_->hide();
    labMsg_->setObjectName("LabMsg");
    labMsg_->setWordWrap(true);
    labMsg_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* layout = new QVBoxLayout(toastRect_);
    layout->setContentsMargins(kLabelMargin, kLabelMargin, kLabelMargin, kLabelMargin);
    layout->addWidget(labMsg_, 0, Qt::AlignTop);
    // Starts transparent, so the rectangle stays invisible until the fade raises its opacity.
    opacity_->setOpacity(0);
    toastRect_->setGraphicsEffect(opacity_);

    fadeAnimation_.SetTarget(opacity_, "opacity");
    fadeAnimation_.SetStartValue(0);
    fadeAnimation_.SetStopValue(kFullOpacity);
    fadeAnimation_.SetDuration(1);
    fadeAnimation_.SetInterpolation(ui::FloatAnimation::Interpolation::Quadratic);
    fadeAnimation_.SetAnimationType(ui::FloatAnimation::AnimationType::Out);
    fadeAnimation_.OnFinish = [this] { FadeAnimationFinish(); };

    subscription_ = MessageBus::Default().Subscribe<FormsManChangeMessage>(
        [this](const FormsManChangeMessage& message) { OnFormsManChange(message); });
}

// Unsubscribes and clears the finish handler first, so nothing reaches this object while it is
// torn down; the rectangle is brought home so that it is destroyed with the toaster and not left
// on a page.
TToaster::~TToaster()
{
    MessageBus::Default().Unsubscribe(subscription_);
    fadeAnimation_.OnFinish = nullptr;
    fadeAnimation_.Stop();
    TakeBack();
}

double TToaster::Opacity() const
{
    return opacity_->opacity();
}

void TToaster::Show(std::string_view text)
{
    fadeAnimation_.Stop();
    TakeBack();
    ui::Form* top = forms_.TopForm();
    if (!top)
        return;

    // Example: a page 440 wide and 800 high gives a toast 360 wide at x 40; a label 30 high makes
    // it 40 high, at y 680 - 20 = 660.
    const float width = static_cast<float>((top->width() - 40) * 0.9);
    labMsg_->setText(ui::Tr(text));
    const int labelWidth = static_cast<int>(std::lround(width)) - 2 * kLabelMargin;
    const float height = static_cast<float>(labMsg_->heightForWidth(labelWidth) + 2 * kLabelMargin);
    const double x = (top->width() - width) * 0.5;
    const double y = top->height() * 0.85 - height * 0.5;

    host_ = top;
    // A page destroyed while its toast shows gives the rectangle back before it goes.
    connect(top, &ui::Form::Destroying, this, &TToaster::Withdraw);
    toastRect_->setParent(top);
    toastRect_->setGeometry(QRectF(x, y, width, height).toRect());
    toastRect_->raise();
    toastRect_->show();

    fadeAnimation_.SetInverse(false);
    fadeAnimation_.SetDelay(0);
    fadeAnimation_.Start();
}

void TToaster::FadeAnimationFinish()
{
    // The end of the fade-in starts the fade-out after a delay of 2; the end of the fade-out
    // returns the rectangle.
    if (!fadeAnimation_.Inverse()) {
        fadeAnimation_.SetInverse(true);
        fadeAnimation_.SetDelay(2);
        fadeAnimation_.Start();
    } else {
        fadeAnimation_.Stop();
        TakeBack();
    }
}

void TToaster::OnFormsManChange(const FormsManChangeMessage& message)
{
    if (!message.shown)
        Withdraw();
}

void TToaster::Withdraw()
{
    fadeAnimation_.Stop();
    TakeBack();
}

void TToaster::TakeBack()
{
    if (host_)
        disconnect(host_, &ui::Form::Destroying, this, &TToaster::Withdraw);
    host_ = nullptr;
    if (toastRect_->parent() == this)
        return;
    toastRect_->hide();
    toastRect_->setParent(this);
}

void ShowToast(std::string_view text)
{
    // Lives as long as the main window, which the application object ends.
    static QPointer<TToaster> toaster;
    if (!toaster)
        toaster = new TToaster(GetFormsMan(), &ui::GetMainWindow());
    toaster->Show(text);
}

} // namespace app
