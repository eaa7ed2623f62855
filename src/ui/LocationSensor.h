#pragma once

#include <QObject>
#include <QPointer>
#include <QGeoPositionInfo>

#include <functional>

class QGeoPositionInfoSource;

namespace ui {

// The platform's location sensor as a page uses it: switched on and off, read for the last
// position it reported, and telling its owner when that position changes or the sensor stops.
// Positions come from Qt Positioning's default source; a machine without one, or whose source
// can position by no means, has no sensor, and activating it then leaves it inactive. Main
// thread only.
class LocationSensor : public QObject {
    Q_OBJECT
public:
    // Makes the platform source, or returns null when the machine has none.
    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;

    explicit LocationSensor(QObject* parent = nullptr);
    ~LocationSensor() override;

    // True makes the platform's source and asks it for updates; the sensor then reads as
    // active until it is switched off or the source reports an error. False stops and drops
    // the source.
    void SetActive(bool active);
    bool Active() const { return active_; }

    // The last position reported since the sensor was activated: degrees (North and East
    // positive) and metres, each NaN while the sensor does not know it or is not active.
    double Latitude() const;
    double Longitude() const;
    double Altitude() const;

    // Called when a new position arrives and when the sensor stops on an error.
    std::function<void()> OnLocationChanged;

    // Where sensors get their source; tests install a fake one. An empty function restores
    // the platform's default source.
    static void SetSourceFactory(SourceFactory factory);

private:
    void PositionUpdated(const QGeoPositionInfo& info);
    void SourceFailed();
    void Changed();

    QPointer<QGeoPositionInfoSource> source_;
    QGeoPositionInfo position_;
    bool active_ = false;
};

} // namespace ui
