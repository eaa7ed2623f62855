#pragma once

// Small peers and a log capture for the device-link tests.

#include "link/SocketUtil.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

// Plays trackers for the LAN search on loopback: a thread receives each request on the
// first voice's socket and sends back what `answer` gives, each datagram from the socket
// of the voice (local address) it names.
class SearchResponder {
public:
    struct Datagram {
        std::string voice; // the sender's address, one of the voices
        std::string bytes;
    };
    // `n` counts the requests from `fromIp`, starting at 0.
    using Answer = std::function<std::vector<Datagram>(const std::string& fromIp, int n)>;

    SearchResponder(const std::vector<std::string>& voices, Answer answer);
    ~SearchResponder();
    uint16_t Port() const { return voices_.front().second->Port(); }
    // Every request received, as sender address + ":" + bytes.
    std::vector<std::string> Requests() const;

private:
    void Run();

    std::vector<std::pair<std::string, std::unique_ptr<RawUdpPeer>>> voices_;
    Answer answer_;
    UniqueFd wake_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};
