#pragma once

#include <stdexcept>
#include <string>

// Marks misuse and broken invariants; device and link failures are results, never this.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};
