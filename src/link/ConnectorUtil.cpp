/*
 * Maps each field of the connection choice onto its own key in the settings store and builds a
 * request from the stored values. The singleton is only an access point: every getter and setter
 * makes a temporary KVStore, so no value is cached between calls.
 */
#include "ConnectorUtil.h"

#include "foundation/KVStore.h"

namespace {

// These key texts are the stored format: renaming one makes settings already saved under it read
// as the default.
const char kCommTypeKey[] = "cxn.commtype";
const char kResendsKey[] = "cxn.resends";
const char kTimeoutKey[] = "cxn.timeoutms";
const char kIpKey[] = "cxn.ip";
const char kSerialNameKey[] = "cxn.serialname";
const char kDoSearchKey[] = "cxn.dosearch";
const char kCxOnlyDevKey[] = "cxn.cxonlydev";

} // namespace

ConnectorUtil& ConnectorUtil::Instance()
{
    // Allocated once and never deleted, so the instance outlives static destruction; C++11 makes
    // this first initialisation thread-safe.
    static ConnectorUtil* instance = new ConnectorUtil();
    return *instance;
}

// Whatever int is stored is returned unchecked; a value other than 0, 1 or 2 later makes
// CreateStream return null.
CommType ConnectorUtil::GetCommType() const { return KVStore(true).GetInt(kCommTypeKey, kCommNetwork); }
void ConnectorUtil::SetCommType(CommType value) { KVStore(true).SetInt(kCommTypeKey, value); }
int32_t ConnectorUtil::GetResends() const { return KVStore(true).GetInt(kResendsKey, 2); }
void ConnectorUtil::SetResends(int32_t value) { KVStore(true).SetInt(kResendsKey, value); }
int32_t ConnectorUtil::GetTimeoutMs() const { return KVStore(true).GetInt(kTimeoutKey, 200); }
void ConnectorUtil::SetTimeoutMs(int32_t value) { KVStore(true).SetInt(kTimeoutKey, value); }
std::string ConnectorUtil::GetIp() const { return KVStore(true).GetString(kIpKey, ""); }
void ConnectorUtil::SetIp(const std::string& value) { KVStore(true).SetString(kIpKey, value); }
std::string ConnectorUtil::GetSerialName() const { return KVStore(true).GetString(kSerialNameKey, ""); }
void ConnectorUtil::SetSerialName(const std::string& value) { KVStore(true).SetString(kSerialNameKey, value); }
bool ConnectorUtil::GetDoSearch() const { return KVStore(true).GetBool(kDoSearchKey, true); }
void ConnectorUtil::SetDoSearch(bool value) { KVStore(true).SetBool(kDoSearchKey, value); }
bool ConnectorUtil::GetCxOnlyDev() const { return KVStore(true).GetBool(kCxOnlyDevKey, true); }
void ConnectorUtil::SetCxOnlyDev(bool value) { KVStore(true).SetBool(kCxOnlyDevKey, value); }

ConnectionInfo LoadConnectionInfo()
{
    const ConnectorUtil& cxn = ConnectorUtil::Instance();
    // baud stays empty here, so a serial stream made from this request opens at the default 9600
    // (see OpenBaud).
    ConnectionInfo info;
    info.commType = cxn.GetCommType();
    info.resends = cxn.GetResends();
    info.timeoutMs = cxn.GetTimeoutMs();
    info.ip = cxn.GetIp();
    info.serialName = cxn.GetSerialName();
    return info;
}
