#include "app/DoLater.h"

#include "ui/EventBoundary.h"

#include <QObject>
#include <QTimer>

namespace app {

namespace {

// One request: a one-shot timer and the event it runs; gone after the tick.
class TimerCleanupWrapper : public QObject {
public:
    explicit TimerCleanupWrapper(NotifyEvent event) : event_(std::move(event))
    {
        timer_.setSingleShot(true);
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, [this] { OnTick(); });
        timer_.start();
    }

private:
    void OnTick()
    {
        // Disposed of after the tick's dispatch, whatever the event did.
        deleteLater();
        ui::RunHandler([this] { event_(nullptr); });
    }

    NotifyEvent event_;
    QTimer timer_;
};

} // namespace

void DoLater(NotifyEvent event)
{
    new TimerCleanupWrapper(std::move(event));
}

} // namespace app
