/*
 * Mirrors the observer site held by CLocation into the key-value settings store and back. Init
 * copies the stored longitude, latitude, altitude and temperature into the site and hooks the
 * site's change event to the message bus. The getters read the site, and each setter writes the
 * site and then the store. The sensor, location-set and fixed-time flags and the temperature
 * setting exist only in the store.
 */
#include "LocManager.h"

#include "MessageBus.h"

#include "astro/CLocation.h"
#include "foundation/KVStore.h"

namespace app {

namespace {

constexpr const char* kLongitudeKey = "loc.long";
constexpr const char* kLatitudeKey = "loc.lat";
constexpr const char* kAltitudeKey = "loc.alt";
constexpr const char* kTemperatureKey = "loc.temp_cel";
constexpr const char* kUseSensorKey = "loc.use_sensor";
constexpr const char* kLocationSetKey = "loc.set";
constexpr const char* kFixedTimeKey = "loc.fixed_time";

} // namespace

void CLocManager::Init()
{
    CLocation* site = GetLocation();
    site->longitude = KVStore::LoadDouble(kLongitudeKey, 0.0);
    site->latitude = KVStore::LoadDouble(kLatitudeKey, 0.0);
    site->altitude = KVStore::LoadDouble(kAltitudeKey, 0.0);
    // Without a stored value the temperature starts at 10 degrees Celsius; the other three fall
    // back to 0.
    site->temperature = KVStore::LoadDouble(kTemperatureKey, 10.0);
    // Each call adds another listener, so a second Init would send two ChangedMessage per change
    // event.
    site->AddListener([](CLocation*) { MessageBus::Default().Send(ChangedMessage{}); });
}

double CLocManager::GetLongitude() const
{
    return GetLocation()->longitude;
}

double CLocManager::GetLatitude() const
{
    return GetLocation()->latitude;
}

double CLocManager::GetAltitude() const
{
    return GetLocation()->altitude;
}

void CLocManager::SetLongitude(double value)
{
    GetLocation()->longitude = value;
    // Only the value is stored; no change event is fired here, so a caller that changes several
    // fields fires one event at the end.
    KVStore::StoreDouble(kLongitudeKey, value);
}

void CLocManager::SetLatitude(double value)
{
    GetLocation()->latitude = value;
    KVStore::StoreDouble(kLatitudeKey, value);
}

void CLocManager::SetAltitude(double value)
{
    GetLocation()->altitude = value;
    KVStore::StoreDouble(kAltitudeKey, value);
}

bool CLocManager::IsNorthern() const
{
    return GetLatitude() >= 0;
}

bool CLocManager::GetUseSensor() const
{
    // Stored as an integer, so any non-zero value reads as true, and a missing key means the
    // sensor is used.
    return KVStore::LoadInt(kUseSensorKey, 1) != 0;
}

void CLocManager::SetUseSensor(bool value)
{
    KVStore::StoreInt(kUseSensorKey, value ? 1 : 0);
}

bool CLocManager::IsLocationSet() const
{
    return KVStore::LoadInt(kLocationSetKey, 0) != 0;
}

void CLocManager::SetLocationSet(bool value)
{
    KVStore::StoreInt(kLocationSetKey, value ? 1 : 0);
}

bool CLocManager::GetFixedTime() const
{
    // Unlike the two flags above, this one is stored as a bool.
    return KVStore::LoadBool(kFixedTimeKey, false);
}

void CLocManager::SetFixedTime(bool value)
{
    KVStore::StoreBool(kFixedTimeKey, value);
}

void CLocManager::SetTemperatureSetting(double value)
{
    KVStore::StoreDouble(kTemperatureKey, value);
}

CLocManager& GetLocManager()
{
    // Allocated once and never deleted, so no destructor runs at exit.
    static CLocManager* manager = new CLocManager();
    return *manager;
}

} // namespace app
