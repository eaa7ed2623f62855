#include "ui/LocationSensor.h"

#include "ui/FakeLocationSource.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LocationSensor, WithoutASourceItCannotBeActivated)
{
    FakeLocationSources sources(/*noSource=*/true);
    ui::LocationSensor sensor;
    sensor.SetActive(true);
    EXPECT_FALSE(sensor.Active());
    EXPECT_TRUE(std::isnan(sensor.Latitude()));
}

TEST(LocationSensor, ASourceThatCanPositionByNoMeansIsNoSensor)
{
    // A location service that runs without any source behind it would never report.
    FakeLocationSources sources;
    sources.methods = QGeoPositionInfoSource::NoPositioningMethods;
    ui::LocationSensor sensor;
    sensor.SetActive(true);
    EXPECT_FALSE(sensor.Active());
    EXPECT_EQ(sources.Last(), nullptr); // dropped at once, never started

    sources.methods = QGeoPositionInfoSource::SatellitePositioningMethods;
    sensor.SetActive(true);
    EXPECT_TRUE(sensor.Active());
}

TEST(LocationSensor, ReportsPositionsWhileActiveAndForgetsThemWhenStartedAgain)
{
    FakeLocationSources sources;
    ui::LocationSensor sensor;
    int changes = 0;
    sensor.OnLocationChanged = [&] { ++changes; };
    sensor.SetActive(true);
    ASSERT_TRUE(sensor.Active());
    ASSERT_TRUE(sources.Last()->running);
    EXPECT_TRUE(std::isnan(sensor.Latitude()));

    sources.Last()->Report(-33.5, 10.0);
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(sensor.Latitude(), -33.5);
    EXPECT_DOUBLE_EQ(sensor.Longitude(), 10.0);
    EXPECT_TRUE(std::isnan(sensor.Altitude())); // a 2-D fix knows no altitude

    sources.Last()->Report(48.1, 11.6, 520.0);
    EXPECT_DOUBLE_EQ(sensor.Altitude(), 520.0);

    FakeLocationSource* first = sources.Last();
    sensor.SetActive(false);
    EXPECT_FALSE(sensor.Active());
    EXPECT_FALSE(first->running);
    EXPECT_TRUE(std::isnan(sensor.Latitude()));
    first->Report(1.0, 2.0); // a late report of a stopped source
    EXPECT_EQ(changes, 2);

    // Activated again, the sensor asks for a new source and knows no position yet.
    sensor.SetActive(true);
    EXPECT_NE(sources.Last(), first);
    EXPECT_TRUE(std::isnan(sensor.Latitude()));
}

TEST(LocationSensor, AnErrorStopsTheSensorAndTellsTheOwner)
{
    FakeLocationSources sources;
    ui::LocationSensor sensor;
    int changes = 0;
    sensor.OnLocationChanged = [&] { ++changes; };
    sensor.SetActive(true);
    sources.Last()->Fail();
    EXPECT_FALSE(sensor.Active());
    EXPECT_EQ(changes, 1);

    sources.refuseStart = true;
    ui::LocationSensor refused;
    refused.SetActive(true);
    EXPECT_FALSE(refused.Active());
}

} // namespace
