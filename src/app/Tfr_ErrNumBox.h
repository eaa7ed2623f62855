#pragma once

#include <QFrame>

namespace ui {
class NumberBox;
}

namespace app {

// A number box lying on a red rectangle: while the page shows rectErr, a red border frames the
// box and marks its value as refused. The page reads and writes numbox and decides rectErr's
// visibility; typing never changes it. rectErr shows until the page first decides.
class Tfr_ErrNumBox : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 42;

    explicit Tfr_ErrNumBox(QWidget* parent = nullptr);

    QFrame* rectErr;
    ui::NumberBox* numbox;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace app
