#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace ui {
class ClickArea;
}

namespace app {

// A tappable row of a settings list: the title at the left, a greyed detail text and an arrow
// at the right, and a light highlight under the texts while the row is pressed (with any
// button); the highlight goes on release or as soon as the pointer leaves the row. Every tap
// on the row lands on rectClick, which lies above everything: the page handles its clicked.
class Tfr_Clicker : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 48;

    explicit Tfr_Clicker(QWidget* parent = nullptr);

    QFrame* tbClickable;
    QFrame* rect;
    QLabel* lbTb;
    QToolButton* btn;
    QLabel* lbDetail;
    ui::ClickArea* rectClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clickMouseDown();
    void clickMouseUp();
    void clickMouseLeave();
};

} // namespace app
