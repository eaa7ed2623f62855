#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace ui {
class Canvas;
class PaintBox;
class Timer;
} // namespace ui

// The polar clock: the pole star's place on a 12-hour dial in the northern view, the figure of
// Octans about the south pole in the southern view, and the site's longitude, its local time
// and the pole star's clock reading. Redrawn once a second while started.
//
// The time comes from the astronomy clock (GetSystemTicks), so a test that fixes that clock
// fixes the drawing and the texts.
class Tfr_PolarScope : public QWidget {
    Q_OBJECT
public:
    explicit Tfr_PolarScope(QWidget* parent = nullptr);
    ~Tfr_PolarScope() override;

    // With a saved location: the clock runs and the view follows the site's hemisphere;
    // without one the user is sent to the location page.
    void Start();
    void Stop();

    // Handlers.
    void TimerPScopeTimer();
    void btNorthSouthClick();
    void PaintBoxPaint(ui::Canvas& canvas);
    void OnLocationPromptClosed();

    const ui::Timer& Timer() const { return *TimerPScope_; }

private:
    void DrawNorth(ui::Canvas& canvas, double cx, double cy, double s);
    void DrawSouth(ui::Canvas& canvas, double cx, double cy, double s);
    // The labels' red, or the night style's own.
    void ShadeLabels();

    std::unique_ptr<ui::Timer> TimerPScope_;
    QToolButton* btNorth_;
    QToolButton* btSouth_;
    QLabel* LbLat_;
    QLabel* LbTime_;
    QLabel* lbPClock_;
    QWidget* LayPosPolaris_;
    QWidget* LayPosOctans_;
    ui::PaintBox* PaintBox_;
    int styleSubscription_ = -1;
};
