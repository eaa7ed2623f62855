#pragma once

#include <mutex>

// A value that several threads read and write whole, for types too wide for a lock-free
// atomic (a Nullable<double> is 16 bytes).
template <typename T>
class LockedValue {
public:
    LockedValue() = default;
    explicit LockedValue(const T& v) : value_(v) {}
    LockedValue(const LockedValue&) = delete;
    LockedValue& operator=(const LockedValue&) = delete;

    T Load() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void Store(const T& v)
    {
        std::lock_guard lock(mutex_);
        value_ = v;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};
