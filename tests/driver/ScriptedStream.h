#pragma once

#include "link/CStreamComm.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// An in-memory stream for the transport's and the line hooks' tests: it records what the driver
// does with it and answers each write through a responder. A read with nothing queued is an
// immediate time-out. Used from one thread only.
class ScriptedStream : public CStreamComm {
public:
    // Returns the bytes that arrive in answer to one write (may be empty: no answer).
    using Responder = std::function<std::string(const std::string& written)>;

    ScriptedStream() : CStreamComm(StreamSettings{}) {}

    bool Connect() override
    {
        connected = connectSucceeds;
        return connected;
    }
    void Disconnect() override { connected = false; }
    bool IsDisconnected() override { return !connected; }

    bool Read(uint8_t* buffer, uint32_t count, uint32_t* done) override
    {
        uint32_t n = 0;
        while (n < count && !inbound.empty()) {
            buffer[n++] = static_cast<uint8_t>(inbound.front());
            inbound.pop_front();
        }
        if (done)
            *done = n;
        return n > 0;
    }

    bool Write(const uint8_t* buffer, uint32_t count, uint32_t* done) override
    {
        const std::string bytes(reinterpret_cast<const char*>(buffer), count);
        writes.push_back(bytes);
        events.push_back("write");
        if (failWrites) {
            if (done)
                *done = 0;
            return false;
        }
        if (responder)
            Queue(responder(bytes));
        if (done)
            *done = count;
        return true;
    }

    void ResetForTransaction() override { events.push_back("reset"); }
    void PurgeRx() override
    {
        events.push_back("purgeRx");
        inbound.clear();
    }
    void PurgeTx() override { events.push_back("purgeTx"); }
    void SetRTS(bool on) override
    {
        rts = on;
        events.push_back(on ? "rts+" : "rts-");
    }
    bool GetCTS() override
    {
        ++ctsReads;
        if (ctsHighReads > 0)
            return ctsReads <= ctsHighReads;
        return ctsFollowsRts ? rts : cts;
    }
    void SetBaud(int32_t baud) override { bauds.push_back(baud); }

    void Queue(const std::string& bytes) { inbound.insert(inbound.end(), bytes.begin(), bytes.end()); }

    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == event;
        return n;
    }

    Responder responder;
    bool connectSucceeds = true;
    bool connected = false;
    bool failWrites = false;
    bool rts = false;
    bool cts = false;
    bool ctsFollowsRts = false;  // an adapter that loops RTS back to CTS
    int ctsHighReads = 0;        // when set, CTS reads high this many times, then low
    int ctsReads = 0;
    std::deque<char> inbound;
    std::vector<std::string> writes;
    std::vector<std::string> events;
    std::vector<int32_t> bauds;
};
