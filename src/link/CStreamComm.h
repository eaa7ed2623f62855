#pragma once

#include "StreamSettings.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

// Receives one log line of a stream. Nothing in the running program installs one, so
// stream lines are dropped unless a caller (a test, a debugging build) sets it.
using StreamLogHookFn = void (*)(const std::string& line);
extern std::atomic<StreamLogHookFn> StreamLogHook;

// A byte stream to the tracker. Link trouble is a result (false, done 0), never an
// exception; the owner serialises all calls, so a stream takes no lock of its own.
class CStreamComm {
public:
    explicit CStreamComm(StreamSettings s) : settings(std::move(s)) {}
    virtual ~CStreamComm() = default;

    CStreamComm(const CStreamComm&) = delete;
    CStreamComm& operator=(const CStreamComm&) = delete;

    // Opens with `settings`; true when the stream is usable.
    virtual bool Connect() = 0;
    // Closes; harmless on a closed stream.
    virtual void Disconnect() = 0;
    // True when the stream is not usable.
    virtual bool IsDisconnected() = 0;
    // Waits at most the stream's time-out and copies up to `count` bytes. `done` (may be
    // null) receives the bytes delivered and is 0 whenever the result is false.
    virtual bool Read(uint8_t* buffer, uint32_t count, uint32_t* done) = 0;
    // Sends `count` bytes; `done` (may be null) receives count, or 0 on failure.
    virtual bool Write(const uint8_t* buffer, uint32_t count, uint32_t* done) = 0;
    // Called once at the start of every request/reply transaction.
    virtual void ResetForTransaction() {}
    // Discards input that has arrived but not been read.
    virtual void PurgeRx() = 0;
    // Discards output not yet sent.
    virtual void PurgeTx() {}
    virtual void SetRTS(bool /*on*/) {}
    virtual bool GetCTS() { return false; }
    virtual void SetBaud(int32_t /*baud*/) {}

    // Passes logTag + message to StreamLogHook when one is set.
    void Log(const std::string& message) const;

    const StreamSettings& Settings() const { return settings; }

protected:
    // Logs a socket failure inside an operation as label + ": Exception: " + message.
    void LogException(const std::string& label, const std::string& message) const
    {
        Log(label + ": Exception: " + message);
    }
    static void SetDone(uint32_t* done, uint32_t n)
    {
        if (done != nullptr)
            *done = n;
    }

    StreamSettings settings;
    std::string logTag;
};
