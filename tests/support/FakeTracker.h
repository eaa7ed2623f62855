#pragma once

// A fake tracker: the motor controller of the tracker as its protocol describes it, served
// over UDP (each datagram answered to its sender; also the ":e1\r" LAN search), TCP and a
// pseudo-terminal that stands in for a serial port. Tests of the device link and the
// driver talk to it in place of the hardware; tools/fake-tracker runs it from the shell.
//
// Usage:
//
//   fake::FakeTrackerOptions options;
//   options.udpPort = 0;          // an ephemeral port (11880 only inside *NetTest.cpp)
//   options.tcpPort = 0;          // optional; kOff by default, as is the pty
//   options.manualTime = true;    // device time moves only with AdvanceTime
//   fake::FakeTracker tracker(options);
//   // point the stream at 127.0.0.1:tracker.UdpPort(), TcpPort() or PtyPath()
//
//   tracker.AddFault(fake::Fault::Drop("n1"));      // lose the reply of the next "n"
//   tracker.AddFault(fake::Fault::Refuse("f2"));    // answer every "f" of axis 2 with "!"
//   tracker.AdvanceTime(60000);                     // a minute passes on the tracker
//   tracker.WithDevice([](fake::FakeDevice& d) {    // anything else, under the lock
//       d.SetVoltage(7.4);
//       d.Memory().Poke(fake::addr::kProgramCommand, 1); // 32 stays busy
//   });
//   EXPECT_EQ(tracker.RequestTexts(), (std::vector<std::string>{":e1\r", ":q1010000\r"}));
//
// See FakeDevice.h for the protocol and what each command does, FakeMemory.h for the
// device memory, FakeAxis.h for the motion, FaultPlan.h for the faults.

#include "support/FakeDevice.h"
#include "support/FaultPlan.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fake {

enum class Transport { Udp, Tcp, Pty };

// One request as the tracker received it, in arrival order.
struct LoggedRequest {
    Transport transport = Transport::Udp;
    std::string peer;    // "address:port" of the sender, or the pty path
    std::string request; // the exact bytes, ":" to CR
    std::string reply;   // what the controller answered ("!\r" when refused by a fault)
    std::optional<FaultKind> fault; // the fault that hit it, if any
    bool secret = false; // reads or writes a WiFi password byte
};

// One line for a log: transport, peer, request, reply and fault, control bytes escaped.
// The data of a request or reply that carries a password byte is shown as "**".
std::string DescribeRequest(const LoggedRequest& entry);

struct FakeTrackerOptions {
    static constexpr int kOff = -1;

    std::string bindAddress = "127.0.0.1"; // "0.0.0.0" to hear LAN broadcasts
    int udpPort = 11880; // 0 for an ephemeral port, kOff for none
    int tcpPort = kOff;  // 0 for an ephemeral port
    bool pty = false;
    bool manualTime = false; // device time stands still until AdvanceTime
    double timeSpeed = 1.0;  // otherwise device time runs this many times real time
    FakeDeviceConfig device;
    // Called on the I/O thread after each request, outside the fake's lock.
    std::function<void(const LoggedRequest&)> onRequest;
};

// The fake tracker with its sockets and its one I/O thread. Every public operation is
// safe from any thread. Construction opens everything (Exception on failure, e.g. a
// port in use); destruction stops and joins the thread and closes everything.
class FakeTracker {
public:
    static constexpr int kOff = FakeTrackerOptions::kOff;

    explicit FakeTracker(const FakeTrackerOptions& options = {});
    ~FakeTracker();
    FakeTracker(const FakeTracker&) = delete;
    FakeTracker& operator=(const FakeTracker&) = delete;

    int UdpPort() const; // kOff when not served
    int TcpPort() const;
    std::string PtyPath() const; // "/dev/pts/N"; empty without a pty

    void AddFault(const Fault& fault);
    void ClearFaults();

    std::vector<LoggedRequest> Requests() const;
    std::vector<std::string> RequestTexts() const;
    void ClearRequests();
    // Waits (real time) until at least count requests are logged; false on time-out.
    bool WaitForRequests(size_t count, int timeoutMs) const;

    // Manual time only (Exception otherwise): lets ms of device time pass.
    void AdvanceTime(int64_t ms);
    // Scaled real time from now on (leaves manual time).
    void SetTimeSpeed(double factor);

    // Runs f with the device under the fake's lock and returns its result by value.
    template <typename F>
    auto WithDevice(F&& f)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::forward<F>(f)(device_);
    }

private:
    struct Io;
    struct Outcome {
        std::vector<std::string> sends;
        int delayMs = 0;
    };

    // Runs one request through the faults and the device, logs it; called by the I/O thread.
    Outcome Serve(Transport transport, const std::string& peer, const std::string& request);
    static void Distort(const Fault& fault, Outcome& outcome);

    mutable std::mutex mutex_;
    mutable std::condition_variable logged_;
    FakeDevice device_;
    FaultPlan faults_;
    std::vector<LoggedRequest> log_;
    std::function<void(const LoggedRequest&)> onRequest_;
    std::unique_ptr<Io> io_; // last: its thread stops before the members it uses go
};

} // namespace fake
