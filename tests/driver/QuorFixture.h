#pragma once

// Helpers for the tracker device-memory tests: a connected tracker controller on the fake
// tracker, and the device-memory traffic read back from the fake's request log.

#include "driver/CMC_Quor.h"

#include "DriverFixture.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// One device-memory access as the tracker saw it.
struct MemoryOp {
    char kind = 0; // 'r' read, 'w' write
    uint16_t address = 0;
    int value = -1; // the byte written; -1 for a read

    friend bool operator==(const MemoryOp&, const MemoryOp&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const MemoryOp& op)
{
    return out << op.kind << op.address << (op.kind == 'w' ? "=" + std::to_string(op.value) : "");
}

// The "C", "n" and "N" requests of a log as accesses: the last select gives the address.
inline std::vector<MemoryOp> MemoryOps(const std::vector<std::string>& requests)
{
    std::vector<MemoryOp> ops;
    uint16_t selected = 0;
    for (const std::string& r : requests) {
        if (r.size() < 4 || r[0] != ':' || r[2] != '1')
            continue;
        const std::string payload = r.substr(3, r.size() - 4);
        if (r[1] == 'C' && payload.size() == 4)
            selected = static_cast<uint16_t>(std::stoi(payload.substr(0, 2), nullptr, 16) |
                                             std::stoi(payload.substr(2, 2), nullptr, 16) << 8);
        else if (r[1] == 'n')
            ops.push_back({'r', selected, -1});
        else if (r[1] == 'N' && payload.size() == 2)
            ops.push_back({'w', selected, std::stoi(payload, nullptr, 16)});
    }
    return ops;
}

// The addresses of the writes among the accesses, in order.
inline std::vector<uint16_t> WrittenAddresses(const std::vector<MemoryOp>& ops)
{
    std::vector<uint16_t> addresses;
    for (const MemoryOp& op : ops)
        if (op.kind == 'w')
            addresses.push_back(op.address);
    return addresses;
}

// Consecutive addresses [first, first + count).
inline std::vector<uint16_t> Span(uint16_t first, int count)
{
    std::vector<uint16_t> addresses;
    for (int i = 0; i < count; ++i)
        addresses.push_back(static_cast<uint16_t>(first + i));
    return addresses;
}

inline std::vector<uint16_t>& operator+=(std::vector<uint16_t>& a, const std::vector<uint16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline fake::FakeDeviceConfig Firmware(uint8_t major, uint8_t minor, uint8_t model = 0x21)
{
    fake::FakeDeviceConfig d;
    d.firmwareMajor = major;
    d.firmwareMinor = minor;
    d.model = model;
    return d;
}

// A tracker controller connected to a fake tracker whose time moves only when the
// controller waits for a pending command: its 100 ms pauses pass on the fake's clock.
class QuorOnFake {
public:
    explicit QuorOnFake(const fake::FakeDeviceConfig& device = {}, int32_t timeoutMs = test_times::kReplyTimeoutMs)
        : link_(device, FakeLink::Extra::None, timeoutMs)
    {
        quor_ = link_.Connect<CMC_Quor>();
        if (quor_) {
            fake::FakeTracker& tracker = link_.Tracker();
            quor_->SetCommandWait([this, &tracker](int32_t ms) {
                waits_.push_back(ms);
                tracker.AdvanceTime(ms);
            });
        }
    }

    QuorOnFake(const QuorOnFake&) = delete; // the wait refers to this object
    QuorOnFake& operator=(const QuorOnFake&) = delete;

    CMC_Quor& Quor() { return *quor_; }
    bool Connected() const { return quor_ != nullptr; }
    fake::FakeTracker& Tracker() { return link_.Tracker(); }
    std::vector<std::string> Requests() const { return link_.Requests(); }
    std::vector<MemoryOp> Ops() const { return MemoryOps(link_.Requests()); }
    void ClearLog()
    {
        link_.Tracker().ClearRequests();
        waits_.clear();
    }
    const std::vector<int32_t>& Waits() const { return waits_; }

    template <typename F>
    auto Device(F&& f)
    {
        return link_.Tracker().WithDevice(std::forward<F>(f));
    }

private:
    FakeLink link_;
    std::unique_ptr<CMC_Quor> quor_;
    std::vector<int32_t> waits_;
};
