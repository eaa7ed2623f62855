/*
 * Splits incoming bytes into framed requests, keeping partial state across calls so that a request
 * split over several reads is joined before it is returned.
 */
#include "support/RequestFramer.h"

namespace fake {

std::vector<std::string> RequestFramer::Feed(std::string_view bytes)
{
    std::vector<std::string> done;
    for (char c : bytes) {
        if (c == ':') {
            inRequest_ = true;
            current_.assign(1, c);
            continue;
        }
        if (!inRequest_)
            continue;
        current_.push_back(c);
        // A CR is appended before the length check, so a 64-byte request ending in its CR is kept,
        // while 64 bytes without one are thrown away.
        if (c == '\r') {
            done.push_back(std::move(current_));
            current_.clear();
            inRequest_ = false;
        } else if (current_.size() >= kMaxLength) {
            current_.clear();
            inRequest_ = false;
        }
    }
    return done;
}

} // namespace fake
