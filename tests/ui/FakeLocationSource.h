#pragma once

// A location source for tests: the platform's positions replaced by ones the test reports.
// Install with FakeLocationSources, which hands every new sensor a fake and keeps them.

#include "ui/LocationSensor.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QPointer>

#include <vector>

class FakeLocationSource : public QGeoPositionInfoSource {
public:
    explicit FakeLocationSource(QObject* parent) : QGeoPositionInfoSource(parent) {}

    // Whether startUpdates fails at once, as a source without a working device does.
    bool refuseStart = false;
    // What the source can position by: none for a location service without any source.
    PositioningMethods methods = AllPositioningMethods;
    bool running = false;

    // Reports a position as the platform would (NaN for a value it does not know).
    void Report(double latitude, double longitude, double altitude = qQNaN())
    {
        QGeoCoordinate c(latitude, longitude);
        if (!qIsNaN(altitude))
            c.setAltitude(altitude);
        last_ = QGeoPositionInfo(c, QDateTime::currentDateTimeUtc());
        emit positionUpdated(last_);
    }

    void Fail()
    {
        error_ = AccessError;
        emit errorOccurred(error_);
    }

    QGeoPositionInfo lastKnownPosition(bool) const override { return last_; }
    PositioningMethods supportedPositioningMethods() const override { return methods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return error_; }
    void startUpdates() override
    {
        error_ = NoError;
        if (refuseStart) {
            Fail();
            return;
        }
        running = true;
    }
    void stopUpdates() override { running = false; }
    void requestUpdate(int) override {}

private:
    QGeoPositionInfo last_;
    Error error_ = NoError;
};

// While it lives every sensor gets a fake source (or none, with noSource); the fakes stay
// reachable through Sources().
class FakeLocationSources {
public:
    explicit FakeLocationSources(bool noSource = false)
    {
        ui::LocationSensor::SetSourceFactory([this, noSource](QObject* parent) -> QGeoPositionInfoSource* {
            if (noSource)
                return nullptr;
            auto* source = new FakeLocationSource(parent);
            source->refuseStart = refuseStart;
            source->methods = methods;
            sources_.push_back(source);
            return source;
        });
    }
    ~FakeLocationSources() { ui::LocationSensor::SetSourceFactory({}); }
    FakeLocationSources(const FakeLocationSources&) = delete;
    FakeLocationSources& operator=(const FakeLocationSources&) = delete;

    // The newest fake handed out, or null.
    FakeLocationSource* Last() const { return sources_.empty() ? nullptr : sources_.back().data(); }

    bool refuseStart = false;
    QGeoPositionInfoSource::PositioningMethods methods = QGeoPositionInfoSource::AllPositioningMethods;

private:
    std::vector<QPointer<FakeLocationSource>> sources_;
};
