#pragma once

#include "app/PopupHelper.h"

#include <QWidget>

#include <memory>
#include <string>

class QFrame;
class QLabel;
class QPushButton;

namespace app {

// Receives the answer of an in-window dialog: 1 confirmed, 2 cancelled.
class IDialogXCallback {
public:
    virtual ~IDialogXCallback() = default;
    virtual void OnDialogXResult(int result) = 0;
};

// An in-window confirmation dialog: its layer (a dimmed overlay with a centred panel holding a
// title, a prompt and one or two buttons) fades in over the navigator's top page and out after
// the user's choice; the choice reaches the callback once the layer has gone. The texts are
// shown as given (the caller translates them). The hardware Back key, once the layer is in,
// cancels. A dialog whose page goes away meanwhile reports the answer it has (cancelled when
// none was given).
class Tf_DialogX : public QWidget {
    Q_OBJECT
public:
    explicit Tf_DialogX(QWidget* owner = nullptr);
    ~Tf_DialogX() override;

    // Returns at once. An empty cancelText gives one button across the whole row. While the
    // dialog is on its way in, shown or on its way out, the texts, buttons and callback change
    // but nothing is animated again.
    void ShowDialog(const std::string& title, const std::string& prompt, const std::string& confirmText,
                    const std::string& cancelText, std::shared_ptr<IDialogXCallback> callback);

    PopupHelper& Popup() { return popup_; }

    QWidget* LayPopup;
    QFrame* RectOverlay;
    QFrame* LayPopupContent;
    QWidget* LayBtns;
    QPushButton* BtnConfirm;
    QPushButton* BtnCancel;
    QPushButton* BtnConfirmBig;
    QWidget* LayTitle;
    QLabel* LbTitle;
    QWidget* LayMiddle;
    QLabel* LbPrompt;

private:
    void BtnClick(QObject* sender);
    void OnPopupEvent(PopupHelper::Event event);

    std::shared_ptr<IDialogXCallback> callback_;
    int result_ = 2;
    PopupHelper popup_;
};

} // namespace app
