#pragma once

#include <QLineEdit>

class QAction;

namespace ui {

// A line edit for a secret: it shows dots instead of the text until the user taps the eye at
// its right end, which shows the text until the next tap. It also has the clear button.
class PasswordEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordEdit(QWidget* parent = nullptr);

    bool Revealed() const { return echoMode() == QLineEdit::Normal; }
    void SetRevealed(bool revealed);
    // The eye button (objectName "actReveal").
    QAction* RevealAction() const { return reveal_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void PaintIcon();

    QAction* reveal_;
};

} // namespace ui
