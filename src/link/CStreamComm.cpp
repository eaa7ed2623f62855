/*
 * Defines the shared log hook; Log loads it atomically and prefixes each line with logTag.
 */
#include "CStreamComm.h"

std::atomic<StreamLogHookFn> StreamLogHook{nullptr};

void CStreamComm::Log(const std::string& message) const
{
    StreamLogHookFn hook = StreamLogHook.load();
    if (hook == nullptr)
        return;
    hook(logTag + message);
}
