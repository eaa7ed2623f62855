/*
 * Builds an in-window dialog layer over its owner and runs it through PopupHelper with a fade.
 * ShowDialog fills in the texts and chooses one wide button or a Cancel/Confirm pair. It then
 * sizes the panel to the top form and asks the helper to show the layer. A button press or the
 * Back event records result_ and asks the helper to hide. Only the helper's Hidden event passes
 * result_ to the callback, so the answer arrives after the layer has gone.
 */
#include "app/Tf_DialogX.h"

#include "app/FormsMan.h"
#include "ui/EventBoundary.h"
#include "ui/Form.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// These are the panel's starting size. ShowDialog resets the width from the top form each time it
// shows; the height stays 260.
constexpr int kContentWidth = 263;
constexpr int kContentHeight = 260;

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

Tf_DialogX::Tf_DialogX(QWidget* owner)
    : QWidget(owner), LayPopup(new QWidget(this)), RectOverlay(new QFrame(LayPopup)),
      LayPopupContent(new QFrame(LayPopup)), LayBtns(new QWidget(LayPopupContent)),
      BtnConfirm(new QPushButton("Confirm", LayBtns)), BtnCancel(new QPushButton("Cancel", LayBtns)),
      BtnConfirmBig(new QPushButton("Confirm", LayBtns)), LayTitle(new QWidget(LayPopupContent)),
      LbTitle(new QLabel("Title", LayTitle)), LayMiddle(new QWidget(LayPopupContent)),
      LbPrompt(new QLabel("Message", LayMiddle)),
      popup_([this](PopupHelper::Event event) { OnPopupEvent(event); }, this, LayPopup, PopupHelper::AnimationKind::Fade)
{
    setObjectName("f_DialogX");
    hide();
    resize(320, 430);
    LayPopup->setObjectName("LayPopup");
    LayPopup->resize(320, 430);
    RectOverlay->setObjectName("RectOverlay");
    RectOverlay->setAttribute(Qt::WA_StyledBackground);
    LayPopupContent->setObjectName("LayPopupContent");
    LayPopupContent->setAttribute(Qt::WA_StyledBackground);
    LayPopupContent->setFixedSize(kContentWidth, kContentHeight);
    auto* layer = new QGridLayout(LayPopup);
    layer->setContentsMargins(0, 0, 0, 0);
    layer->addWidget(RectOverlay, 0, 0);
    // Both sit in the same grid cell: the overlay fills the layer and the panel is centred on top
    // of it.
    layer->addWidget(LayPopupContent, 0, 0, Qt::AlignCenter);

    LayTitle->setObjectName("LayTitle");
    LayTitle->setFixedHeight(60);
    LbTitle->setObjectName("LbTitle");
    LbTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = LbTitle->font();
    titleFont.setPointSize(18);
    LbTitle->setFont(titleFont);
    auto* title = new QVBoxLayout(LayTitle);
    title->setContentsMargins(0, 0, 0, 0);
    title->addWidget(LbTitle);

    LayMiddle->setObjectName("LayMiddle");
    LbPrompt->setObjectName("LbPrompt");
    LbPrompt->setAlignment(Qt::AlignCenter);
    LbPrompt->setWordWrap(true);
    auto* middle = new QVBoxLayout(LayMiddle);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(LbPrompt);

    LayBtns->setObjectName("LayBtns");
    LayBtns->setFixedHeight(50);
    BtnConfirm->setObjectName("BtnConfirm");
    BtnCancel->setObjectName("BtnCancel");
    BtnConfirmBig->setObjectName("BtnConfirmBig");
    BtnConfirmBig->hide();
    auto* buttons = new QHBoxLayout(LayBtns);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Each button passes itself through the lambda, so BtnClick tells Cancel apart from the two
    // Confirm buttons by pointer.
    for (QPushButton* button : {BtnCancel, BtnConfirm, BtnConfirmBig}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        buttons->addWidget(button);
        ui::Connect(button, &QPushButton::clicked, this, [this, button] { BtnClick(button); });
    }

    auto* content = new QVBoxLayout(LayPopupContent);
    content->setContentsMargins(10, 10, 10, 10);
    content->setSpacing(5);
    content->addWidget(LayTitle);
    content->addWidget(LayMiddle, 1);
    content->addWidget(LayBtns);
}

Tf_DialogX::~Tf_DialogX() = default;

void Tf_DialogX::ShowDialog(const std::string& title, const std::string& prompt, const std::string& confirmText,
                            const std::string& cancelText, std::shared_ptr<IDialogXCallback> callback)
{
    // The callback is replaced before showing, and it stays held after the answer has been
    // delivered.
    callback_ = std::move(callback);
    LbTitle->setText(Q(title));
    LbPrompt->setText(Q(prompt));
    BtnConfirm->setText(Q(confirmText));
    BtnConfirmBig->setText(Q(confirmText));
    BtnCancel->setText(Q(cancelText));
    const bool two = !cancelText.empty();
    BtnConfirm->setVisible(two);
    BtnCancel->setVisible(two);
    BtnConfirmBig->setVisible(!two);
    if (ui::Form* top = GetFormsMan().TopForm())
        LayPopupContent->setFixedWidth(std::min(500, static_cast<int>(0.822 * top->width())));
    popup_.Show();
}

void Tf_DialogX::BtnClick(QObject* sender)
{
    // Any button other than Cancel, so either Confirm button, gives 1.
    result_ = sender == BtnCancel ? 2 : 1;
    popup_.Hide();
}

void Tf_DialogX::OnPopupEvent(PopupHelper::Event event)
{
    switch (event) {
    case PopupHelper::Event::Back:
        result_ = 2;
        popup_.Hide();
        break;
    case PopupHelper::Event::Hidden:
        // The answer goes out on Hidden only, after the fade-out, and only when a callback is set.
        if (callback_)
            callback_->OnDialogXResult(result_);
        break;
    case PopupHelper::Event::Shown:
        break;
    }
}

} // namespace app
