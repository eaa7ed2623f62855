#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

// Cuts a byte stream into requests the way the controller reads its line: a request
// starts at ":" and ends at the next carriage return. Bytes outside a request are
// ignored, a ":" inside one starts it afresh, and a request that grows past kMaxLength
// without its carriage return is thrown away (no real request comes near that length).
class RequestFramer {
public:
    static constexpr size_t kMaxLength = 64;

    // Appends bytes; returns the requests they completed, each with ":" and the CR.
    std::vector<std::string> Feed(std::string_view bytes);

private:
    bool inRequest_ = false;
    std::string current_;
};

} // namespace fake
