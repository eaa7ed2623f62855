#pragma once

#include "SocketUtil.h"

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// One datagram received by a search socket.
struct BroadcastReply {
    std::vector<uint8_t> bytes; // the whole payload; empty for an empty datagram
    std::string ip;             // the sender's address
};

// The replies of one search socket in the order of arrival.
using ReplyList = std::vector<BroadcastReply>;

// Appends one received datagram to its socket's list; checks nothing.
void CollectReply(ReplyList& list, std::vector<uint8_t> bytes, std::string senderIp);

// A UDP socket of the LAN search, bound to one local address and a port the system
// chooses, whose listener thread hands every datagram to CollectReply. The list belongs
// to the listener until Stop has joined it.
class SearchSocket {
public:
    // Largest datagram taken whole.
    static constexpr size_t kBufferSize = 8192;

    // Binds and starts listening; throws Exception when the socket cannot be made.
    explicit SearchSocket(const std::string& localAddress);
    ~SearchSocket();
    SearchSocket(const SearchSocket&) = delete;
    SearchSocket& operator=(const SearchSocket&) = delete;

    // Sends `text` to `target`:`port` as a broadcast; throws Exception on failure.
    void Send(const std::string& text, const std::string& target, uint16_t port) const;
    // Ends the listener; nothing is received afterwards. Harmless when repeated.
    void Stop();

    const std::string& LocalAddress() const { return localAddress_; }
    uint16_t LocalPort() const { return LocalPortOf(fd_.Get()); }
    // The replies; read only after Stop.
    const ReplyList& Replies() const { return replies_; }

private:
    void Listen();

    std::string localAddress_;
    UniqueFd fd_;
    UniqueFd wake_;
    ReplyList replies_;
    std::thread listener_;
};
