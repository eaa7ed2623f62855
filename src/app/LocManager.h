#pragma once

namespace app {

// Keeps the observer site (astro/CLocation.h) and its stored copy in the settings in step, and
// holds the two location flags. The setters write the site first and the settings second;
// they send nothing: whoever changes the site fires its change event once when done, which
// the listener of Init turns into one ChangedMessage on the default message bus.
class CLocManager {
public:
    // Sent on app::MessageBus::Default() each time the observer site's change event fires.
    struct ChangedMessage {};

    // Loads the stored site into CLocation and attaches the change listener; once per process.
    void Init();

    double GetLongitude() const; // radians, positive West
    double GetLatitude() const;  // radians, positive North
    double GetAltitude() const;  // metres
    void SetLongitude(double value);
    void SetLatitude(double value);
    void SetAltitude(double value);
    // The equator counts as northern; a latitude that is not a number does not.
    bool IsNorthern() const;

    bool GetUseSensor() const;
    void SetUseSensor(bool value);
    bool IsLocationSet() const;
    void SetLocationSet(bool value);
    bool GetFixedTime() const;
    void SetFixedTime(bool value);
    // Writes the stored temperature only; the site's value is left alone.
    void SetTemperatureSetting(double value);
};

// The one location manager, created on first use and never destroyed.
CLocManager& GetLocManager();

} // namespace app
