#include "ui/LocationSensor.h"

#include "ui/EventBoundary.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>

#include <cmath>
#include <limits>

namespace ui {

namespace {

LocationSensor::SourceFactory& Factory()
{
    static LocationSensor::SourceFactory factory;
    return factory;
}

QGeoPositionInfoSource* MakeSource(QObject* parent)
{
    if (Factory())
        return Factory()(parent);
    return QGeoPositionInfoSource::createDefaultSource(parent);
}

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

} // namespace

LocationSensor::LocationSensor(QObject* parent) : QObject(parent) {}

LocationSensor::~LocationSensor() = default;

void LocationSensor::SetSourceFactory(SourceFactory factory)
{
    Factory() = std::move(factory);
}

void LocationSensor::SetActive(bool active)
{
    if (!active) {
        active_ = false;
        // Each activation asks the platform anew, so a sensor that came up since is found;
        // the source may be the one whose signal is being delivered, so it goes later.
        if (source_) {
            source_->stopUpdates();
            source_->disconnect(this);
            source_->deleteLater();
            source_ = nullptr;
        }
        return;
    }
    if (active_)
        return;
    if (!source_) {
        source_ = MakeSource(this);
        if (!source_)
            return;
        // A location service without any source behind it knows no way to position and would
        // never report: no sensor, rather than a wait that cannot end.
        if (source_->supportedPositioningMethods() == QGeoPositionInfoSource::NoPositioningMethods) {
            delete source_;
            return;
        }
        connect(source_, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo& info) { PositionUpdated(info); });
        connect(source_, &QGeoPositionInfoSource::errorOccurred, this, [this] { SourceFailed(); });
    }
    // A position from an earlier run is no reading of this one.
    position_ = QGeoPositionInfo();
    active_ = true;
    // A source that cannot deliver says so through its error, during this call or later.
    source_->startUpdates();
}

double LocationSensor::Latitude() const
{
    const QGeoCoordinate c = position_.coordinate();
    return active_ && c.isValid() ? c.latitude() : kUnknown;
}

double LocationSensor::Longitude() const
{
    const QGeoCoordinate c = position_.coordinate();
    return active_ && c.isValid() ? c.longitude() : kUnknown;
}

double LocationSensor::Altitude() const
{
    const QGeoCoordinate c = position_.coordinate();
    return active_ && c.isValid() && c.type() == QGeoCoordinate::Coordinate3D ? c.altitude() : kUnknown;
}

void LocationSensor::PositionUpdated(const QGeoPositionInfo& info)
{
    if (!active_)
        return;
    position_ = info;
    Changed();
}

void LocationSensor::SourceFailed()
{
    if (!active_)
        return;
    SetActive(false);
    Changed();
}

void LocationSensor::Changed()
{
    if (OnLocationChanged)
        RunHandler(OnLocationChanged);
}

} // namespace ui
