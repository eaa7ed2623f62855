#pragma once

#include "ui/Canvas.h"

#include <QWidget>

#include <functional>

namespace ui {

// An area that a page draws itself: every paint calls OnPaint with a canvas over the area.
// An exception from OnPaint stops at the paint's boundary and is shown.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget* parent = nullptr);

    std::function<void(Canvas& canvas)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
