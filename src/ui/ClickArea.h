#pragma once

#include <QWidget>

namespace ui {

// A plain area that takes the pointer: it reports a press (any button), a release, the
// pointer leaving it, and a click (a left press released over it). Transparent unless a
// style sheet fills it.
class ClickArea : public QWidget {
    Q_OBJECT
public:
    explicit ClickArea(QWidget* parent = nullptr);

signals:
    void pressed();
    void released();
    void left();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool down_ = false;
};

} // namespace ui
