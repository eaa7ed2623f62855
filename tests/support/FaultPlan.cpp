/*
 * Scripts faults for the fake tracker's replies. Each Fault is built by a named factory and added
 * to a FaultPlan in order. For every framed request, Take finds the first entry whose match
 * prefixes the text after ":", counts that request against the entry, and hands the fault back
 * once the entry's skip count is spent. It drops the entry when its hits are used up.
 */
#include "support/FaultPlan.h"

namespace fake {

namespace {

Fault Make(FaultKind kind, std::string match, int times)
{
    Fault f;
    f.kind = kind;
    f.match = std::move(match);
    f.times = times;
    return f;
}

} // namespace

Fault Fault::Drop(std::string match, int times)
{
    return Make(FaultKind::Drop, std::move(match), times);
}

Fault Fault::Delay(int ms, std::string match, int times)
{
    Fault f = Make(FaultKind::Delay, std::move(match), times);
    f.delayMs = ms;
    return f;
}

Fault Fault::Duplicate(std::string match, int times)
{
    return Make(FaultKind::Duplicate, std::move(match), times);
}

Fault Fault::Garbage(std::string match, int times, std::string bytes)
{
    Fault f = Make(FaultKind::Garbage, std::move(match), times);
    f.garbage = std::move(bytes);
    return f;
}

Fault Fault::Refuse(std::string match, int times)
{
    return Make(FaultKind::Refuse, std::move(match), times);
}

Fault Fault::Silent()
{
    // An empty match prefixes every body and times 0 never runs out, so every request is dropped
    // until Clear.
    return Make(FaultKind::Drop, "", 0);
}

std::optional<Fault> FaultPlan::Take(std::string_view request)
{
    // Skips the leading ":" the framer keeps, so ":f2\r" is compared as "f2\r" and a match of "f2"
    // fits it.
    std::string_view body = request.empty() ? request : request.substr(1);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (body.substr(0, it->fault.match.size()) != it->fault.match)
            continue;
        ++it->seen;
        // A matching entry that is still skipping decides too: later entries are not tried for
        // this request.
        if (it->seen <= it->fault.skip)
            return std::nullopt;
        Fault hit = it->fault;
        // With skip 1 and times 2, the third matching request gives seen 3, so 3 - 1 >= 2 and the
        // entry goes. The copy in hit stays valid after the erase.
        if (hit.times != 0 && it->seen - it->fault.skip >= hit.times)
            faults_.erase(it);
        return hit;
    }
    return std::nullopt;
}

} // namespace fake
