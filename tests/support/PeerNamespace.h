#pragma once

// A second network namespace joined to the test's own private one by a veth pair, for a
// fake tracker that the LAN search finds over a real broadcast. Only inside a *NetTest
// (scripts/in-netns): nothing touches the machine's own interfaces. Tests may hold several,
// each with its own index.

#include "support/FakeTracker.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

class PeerNamespace {
public:
    // The pair vtestN/vpeerN on 10.89.N.0/24: this side .1, the peer .2.
    explicit PeerNamespace(int index) : local_("vtest" + std::to_string(index)), subnet_("10.89." + std::to_string(index) + ".")
    {
        bool ok = false;
        const std::string self = std::to_string(::getpid());
        const std::string peer = "vpeer" + std::to_string(index);
        std::thread([&] {
            if (::unshare(CLONE_NEWNET) != 0)
                return;
            ns_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            ok = ns_ >= 0 && Run("ip link set lo up") && Run("ip link add " + local_ + " type veth peer name " + peer) &&
                 Run("ip link set " + local_ + " netns " + self) && Run("ip addr add " + PeerAddress() + "/24 dev " + peer) &&
                 Run("ip link set " + peer + " up");
        }).join();
        ready_ = ok && Run("ip addr add " + LocalAddress() + "/24 dev " + local_) && Run("ip link set " + local_ + " up");
    }
    ~PeerNamespace()
    {
        Run("ip link del " + local_ + " 2>/dev/null");
        if (ns_ >= 0)
            ::close(ns_);
    }
    PeerNamespace(const PeerNamespace&) = delete;
    PeerNamespace& operator=(const PeerNamespace&) = delete;

    bool Ready() const { return ready_; }
    std::string LocalAddress() const { return subnet_ + "1"; }
    std::string PeerAddress() const { return subnet_ + "2"; }

    // Runs f on a thread inside the peer namespace: sockets it makes stay there.
    void Inside(const std::function<void()>& f) const
    {
        std::thread([&] {
            if (::setns(ns_, CLONE_NEWNET) == 0)
                f();
        }).join();
    }

    // A fake tracker listening on the trackers' port inside the peer namespace; onRequest is
    // the fake's request hook.
    std::unique_ptr<fake::FakeTracker> StartTracker(const fake::FakeDeviceConfig& device,
                                                    std::function<void(const fake::LoggedRequest&)> onRequest = {}) const
    {
        fake::FakeTrackerOptions options;
        options.onRequest = std::move(onRequest);
        options.bindAddress = "0.0.0.0";
        options.udpPort = 11880;
        options.device = device;
        std::unique_ptr<fake::FakeTracker> tracker;
        Inside([&] { tracker = std::make_unique<fake::FakeTracker>(options); });
        return tracker;
    }

private:
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

    std::string local_;
    std::string subnet_;
    int ns_ = -1;
    bool ready_ = false;
};
