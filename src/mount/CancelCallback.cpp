/*
 * Implements both CancelCallback calls, each falling back to non-cancelling behaviour when its
 * function is empty.
 */
#include "CancelCallback.h"

#include "foundation/TimeUtil.h"

namespace ZK {

bool CancelCallback::IsCancelled() const
{
    return isCancelled && isCancelled();
}

bool CancelCallback::Wait(uint32_t ms) const
{
    if (wait)
        return wait(ms);
    SleepMs(static_cast<int32_t>(ms));
    return false;
}

} // namespace ZK
