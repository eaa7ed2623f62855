#pragma once

#include "link/ConnectionInfo.h"

#include <cstdint>
#include <string>

// The stored connection choice under the "cxn." settings keys. Holds no state: every
// accessor opens the settings store with autosave, so a setter has written the whole
// settings file before it returns. A missing key or a value of another type reads as
// the default.
class ConnectorUtil {
public:
    static ConnectorUtil& Instance();

    CommType GetCommType() const;          // "cxn.commtype", 0
    void SetCommType(CommType value);
    int32_t GetResends() const;            // "cxn.resends", 2
    void SetResends(int32_t value);
    int32_t GetTimeoutMs() const;          // "cxn.timeoutms", 200
    void SetTimeoutMs(int32_t value);
    std::string GetIp() const;             // "cxn.ip", ""
    void SetIp(const std::string& value);
    std::string GetSerialName() const;     // "cxn.serialname", ""
    void SetSerialName(const std::string& value);
    bool GetDoSearch() const;              // "cxn.dosearch", true
    void SetDoSearch(bool value);
    bool GetCxOnlyDev() const;             // "cxn.cxonlydev", true
    void SetCxOnlyDev(bool value);

    ConnectorUtil(const ConnectorUtil&) = delete;
    ConnectorUtil& operator=(const ConnectorUtil&) = delete;

private:
    ConnectorUtil() = default;
};

// A request built from the stored keys (each read on its own), with no baud rate and no
// second address.
ConnectionInfo LoadConnectionInfo();
