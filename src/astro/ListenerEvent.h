#pragma once

#include "foundation/Exception.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// An in-process event: listener functions keyed by ids that only grow, fired in id order on a
// copy of the set, under a recursive mutex, refusing a nested firing unless allowReentry.
//
// A small separate lock guards the map and the id counter, so listeners may be added and removed
// from any thread, also while another thread fires; the firing lock is never needed for that.
template <typename T>
class ListenerEvent {
public:
    using Listener = std::function<void(T)>;

    explicit ListenerEvent(bool allowReentry = false) : allowReentry_(allowReentry) {}
    ListenerEvent(const ListenerEvent&) = delete;
    ListenerEvent& operator=(const ListenerEvent&) = delete;

    // Stores the listener under a new id and returns the id.
    int32_t Add(Listener listener)
    {
        std::lock_guard lock(mapMutex_);
        const int32_t id = nextId_++;
        listeners_.emplace(id, std::move(listener));
        return id;
    }

    // Removes the listener with that id; an unknown id throws "No matching listener".
    void Remove(int32_t id)
    {
        Listener removed;
        {
            std::lock_guard lock(mapMutex_);
            const auto it = listeners_.find(id);
            if (it == listeners_.end())
                throw Exception("No matching listener");
            removed = std::move(it->second);
            listeners_.erase(it);
        }
        // The function is destroyed outside the lock: its captures may be arbitrary.
    }

    // Calls every listener registered when the firing starts, in id order, with the value.
    // A listener that throws ends the firing; the exception passes on to the caller.
    void Fire(const T& value)
    {
        std::lock_guard fireLock(fireMutex_);
        if (depth_ > 0 && !allowReentry_)
            throw Exception("Reentrant event");
        DepthGuard guard(depth_);
        std::map<int32_t, Listener> copy;
        {
            std::lock_guard lock(mapMutex_);
            copy = listeners_;
        }
        for (const auto& entry : copy)
            entry.second(value);
    }

private:
    struct DepthGuard {
        explicit DepthGuard(int32_t& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;
        int32_t& depth;
    };

    const bool allowReentry_;
    int32_t nextId_ = 0;
    std::map<int32_t, Listener> listeners_;
    int32_t depth_ = 0; // only touched under fireMutex_
    std::recursive_mutex fireMutex_;
    std::mutex mapMutex_;
};
