#pragma once

#include "ui/Form.h"

#include <limits>

class QAbstractButton;
class QFrame;
class QLabel;
class QSpinBox;
class QToolButton;

namespace ui {
class LocationSensor;
class Timer;
} // namespace ui

// The observer's site: read from the location sensor, or typed in as degrees, minutes and
// seconds. The choice is kept in "loc.use_sensor"; every save goes through SaveReading, which
// stores the site and fires the site's change event. Created hidden at start-up, when it may
// read the sensor once in the background (at most 20 s) and save the first valid reading.
class Tf_Location : public ui::Form {
    Q_OBJECT
public:
    // One reading of the site: radians (latitude North positive, longitude West positive)
    // and metres.
    struct Reading {
        bool valid = false;
        double latitude = std::numeric_limits<double>::quiet_NaN();
        double longitude = std::numeric_limits<double>::quiet_NaN();
        double altitude = 0;
    };

    explicit Tf_Location(QWidget* parent = nullptr);
    ~Tf_Location() override;

    // Whether the altitude rows show; on until start-up turns them off for the whole run.
    static void ShowAltitudeRows(bool show);
    static bool AltitudeRowsShown();

    // The start-up read: with the sensor enabled in the settings and no read running, reads
    // the sensor in the background.
    void StartBackgroundRead();
    void StartRead(bool background);
    Reading ReadSensor() const;
    void RefreshSensorRows();
    // Stores a valid reading as the site (Exception for one that is not valid).
    static void SaveReading(const Reading& reading);
    void LocSensor_OnChange();

    void FormShow();
    void FormClose(ui::CloseAction& action);
    void SwcLocationGpsSwitch();
    void LocSensorLocationChanged();
    void btBackClick();
    void TmOneShotBackgroundTimer();

    QFrame* tbTool = nullptr;
    QLabel* lbTitle = nullptr;
    QToolButton* btBack = nullptr;
    QAbstractButton* SwcLocationGps = nullptr;
    QWidget* layGps = nullptr;
    QFrame* tbGpsStatus = nullptr;
    QLabel* lbGpsStatus = nullptr;
    QWidget* SpinnerGpsWaiting = nullptr;
    QWidget* layReading = nullptr;
    QLabel* lbGpsLat = nullptr;
    QLabel* lbGpsLong = nullptr;
    QFrame* tbGpsLong = nullptr;
    QFrame* tbGpsAlt = nullptr;
    QLabel* lbGpsAlt = nullptr;
    QWidget* layManual = nullptr;
    QSpinBox* EdLatD = nullptr;
    QSpinBox* EdLatM = nullptr;
    QSpinBox* EdLatS = nullptr;
    QToolButton* BtnLatN = nullptr;
    QToolButton* BtnLatS = nullptr;
    QSpinBox* EdLonD = nullptr;
    QSpinBox* EdLonM = nullptr;
    QSpinBox* EdLonS = nullptr;
    QToolButton* BtnLonW = nullptr;
    QToolButton* BtnLonE = nullptr;
    QFrame* tbManualAlt = nullptr;
    QSpinBox* EdAltMeters = nullptr;
    ui::Timer* TmOneShotBackground = nullptr;
    ui::LocationSensor* LocSensor = nullptr;

private:
    void FillManualFields();
    Reading ManualReading() const;
};

// The one location page, created on first use and kept.
Tf_Location* GetLocationForm();
