#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace ui {

// A busy spinner: a ring of dots that turns while the spinner is visible and enabled. The style
// sheets give its colour (ui--AniIndicator { qproperty-color: ...; }).
class AniIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor color MEMBER color_ DESIGNABLE true)
public:
    explicit AniIndicator(QWidget* parent = nullptr);

    // Whether the ring is turning now.
    bool Spinning() const { return timer_.isActive(); }
    // The dot drawn brightest, 0..11; it moves on at every step.
    int Step() const { return step_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateRunning();

    QTimer timer_;
    int step_ = 0;
    QColor color_{0x60, 0x60, 0x60};
};

} // namespace ui
