/*
 * Holds a value next to a presence flag. A default-constructed or cleared one is empty, Value
 * throws when it is empty, and two empty ones compare equal whatever they hold.
 */
#pragma once

#include "Exception.h"

#include <utility>

// An optional value: the value first, the presence flag after it.
template <typename T>
class Nullable {
public:
    Nullable() = default;
    Nullable(const T& v) : value_(v), hasValue_(true) {}
    Nullable(T&& v) : value_(std::move(v)), hasValue_(true) {}

    Nullable& operator=(const T& v)
    {
        value_ = v;
        hasValue_ = true;
        return *this;
    }

    // Only the flag drops; the old value stays in place until it is overwritten or the Nullable is
    // destroyed.
    void Clear() { hasValue_ = false; }
    bool HasValue() const { return hasValue_; }

    const T& Value() const
    {
        if (!hasValue_)
            throw Exception("Read null Nullable");
        return value_;
    }

    friend bool operator==(const Nullable& a, const Nullable& b)
    {
        if (a.hasValue_ != b.hasValue_)
            return false;
        return !a.hasValue_ || a.value_ == b.value_;
    }

private:
    T value_{};
    bool hasValue_ = false;
};
