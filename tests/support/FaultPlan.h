#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

enum class FaultKind {
    Drop,      // the request takes effect, its reply is not sent
    Delay,     // the request takes effect, its reply goes out delayMs later (real time)
    Duplicate, // the request takes effect, its reply is sent twice
    Garbage,   // the request takes effect, garbage bytes go out just before its reply
    Refuse,    // the request is not carried out and answered "!"
};

// One injected fault and the requests it hits. A request matches when the text after
// its ":" starts with match ("f2": status of axis 2; "C1": any address select; "": all).
struct Fault {
    FaultKind kind = FaultKind::Drop;
    std::string match;
    int skip = 0;  // matching requests that pass untouched before the fault starts
    int times = 1; // matching requests it hits; 0 for every one from then on
    int delayMs = 0;
    std::string garbage;

    static Fault Drop(std::string match = "", int times = 1);
    static Fault Delay(int ms, std::string match = "", int times = 1);
    static Fault Duplicate(std::string match = "", int times = 1);
    // The default garbage holds neither "=" nor "!", so a reader must skip it.
    static Fault Garbage(std::string match = "", int times = 1, std::string bytes = "#?~x\n");
    static Fault Refuse(std::string match, int times = 0);
    // Goes silent: drops every reply until the faults are cleared.
    static Fault Silent();
};

// The faults in force, in the order they were added: the first one that matches a
// request and is not used up decides about it (while it still skips, the request
// passes untouched). Used-up faults drop out. Not locked: its owner serialises access.
class FaultPlan {
public:
    void Add(const Fault& fault) { faults_.push_back({fault}); }
    void Clear() { faults_.clear(); }

    // The fault that hits this framed request, if any, counted as used.
    std::optional<Fault> Take(std::string_view request);

private:
    struct Entry {
        Fault fault;
        int seen = 0;
    };
    std::vector<Entry> faults_;
};

} // namespace fake
