/*
 * Builds a connect target from the stored settings and the chosen address, turns it into stream
 * settings, and runs the blocking connect exchanges in a fixed order: open, connect, read the
 * name, read status and parameters, set the app-connected flag. Each exchange must succeed before
 * the next one runs, and the controller reaches the caller only when all of them have.
 */
#include "screens/ConnectStep.h"

#include "app/QuorStatus.h"
#include "link/ConnectionInfo.h"
#include "link/ConnectorUtil.h"
#include "mount/MountResult.h"

#include <utility>

ConnectTarget StoredConnectTarget(const std::string& chosenIp)
{
    const ConnectorUtil& stored = ConnectorUtil::Instance();
    ConnectTarget target;
    target.commType = stored.GetCommType();
    target.timeoutMs = stored.GetTimeoutMs();
    // The serial type ignores chosenIp and takes the stored port. The network types take chosenIp
    // as given, even when it is empty; RunConnectExchanges then refuses that target.
    if (target.commType == kCommSerial)
        target.serialName = stored.GetSerialName();
    else
        target.ip = chosenIp;
    return target;
}

StreamSettings MakeStreamSettings(const ConnectTarget& target)
{
    StreamSettings settings;
    settings.commType = target.commType;
    settings.timeoutMs = target.timeoutMs;
    if (target.commType == kCommSerial) {
        settings.serialName = target.serialName;
    } else {
        settings.ip = target.ip;
        settings.port = kTrackerPort;
    }
    return settings;
}

int32_t ResendCount(CommType type)
{
    return type == kCommSerial ? 0 : 2;
}

ConnectOutcome RunConnectExchanges(const ConnectTarget& target)
{
    if (target.commType != kCommSerial && target.ip.empty())
        return {};

    // The controller is held by a unique_ptr, so every early `return {}` below destroys it.
    auto quor = std::make_unique<CMC_Quor>();
    quor->Open(MakeStreamSettings(target));
    // Set after Open and before Connect, so the connect sequence already uses these resends.
    quor->resends = ResendCount(target.commType);
    if (quor->Connect() != kMrOk)
        return {};

    ConnectOutcome outcome;
    if (quor->ReadDeviceName(outcome.deviceName) != kMrOk)
        return {};
    if (!ReadStatusAndParams(quor.get(), outcome.status, outcome.params))
        return {};
    if (quor->SetAppConnected(true) != kMrOk)
        return {};
    // The connection is filled in last, so Ok() is true only when every exchange above passed.
    outcome.connection = std::move(quor);
    return outcome;
}
