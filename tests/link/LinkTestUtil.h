#pragma once

// Small peers and a log capture for the device-link tests.

#include "link/SocketUtil.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Collects every stream log line while it lives.
class StreamLogCapture {
public:
    StreamLogCapture();
    ~StreamLogCapture();
    std::vector<std::string> Lines() const;
    void Clear();

private:
    static void Hook(const std::string& line);
    static std::mutex mutex_;
    static std::vector<std::string> lines_;
};

// A UDP socket bound to `ip` and a chosen (or given) port, for playing the tracker or a
// foreign host.
class RawUdpPeer {
public:
    explicit RawUdpPeer(const std::string& ip = "127.0.0.1", uint16_t port = 0);
    uint16_t Port() const { return LocalPortOf(fd_.Get()); }
    void SendTo(uint16_t port, const std::string& bytes, const std::string& ip = "127.0.0.1") const;
    // One datagram within `timeoutMs`, with its sender's port; false when none came.
    bool Receive(std::string& bytes, uint16_t& fromPort, int timeoutMs = 1000) const;
    bool Receive(std::string& bytes, uint16_t& fromPort, std::string& fromIp, int timeoutMs = 1000) const;

private:
    UniqueFd fd_;
};

// A pseudo-terminal pair: the master plays the tracker, the slave is the port.
class PtyPair {
public:
    PtyPair();
    int Master() const { return master_.Get(); }
    // The slave's name relative to /dev, e.g. "pts/3".
    std::string SlaveName() const { return slaveName_; }
    void CloseMaster() { master_.Reset(); }

private:
    UniqueFd master_;
    std::string slaveName_;
};
