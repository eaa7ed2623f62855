#pragma once

#include "ListenerEvent.h"

#include <atomic>

// The observer site, one per process (GetLocation). The location manager is its one writer;
// the astronomy code reads the values directly. Each value is an atomic double, so the motion
// tasks' worker threads may read while the main thread writes; nothing makes the four values
// consistent with one another during a change.
class CLocation {
public:
    CLocation() = default;
    CLocation(const CLocation&) = delete;
    CLocation& operator=(const CLocation&) = delete;

    int32_t AddListener(ListenerEvent<CLocation*>::Listener listener) { return changed_.Add(std::move(listener)); }
    void RemoveListener(int32_t id) { changed_.Remove(id); }
    // Tells the listeners that the site changed (the location page passes a null pointer).
    void NotifyChanged(CLocation* value) { changed_.Fire(value); }

private:
    ListenerEvent<CLocation*> changed_;

public:
    std::atomic<double> longitude{0.0};   // radians, positive West
    std::atomic<double> latitude{0.0};    // radians, positive North
    std::atomic<double> altitude{0.0};    // metres above sea level
    std::atomic<double> temperature{10.0}; // degrees Celsius, for refraction
};

// The site, created on first use and never destroyed.
CLocation* GetLocation();
