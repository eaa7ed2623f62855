#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>

// Log levels: 0 info, 1 warning, anything else error.
using LogLevel = int32_t;
inline constexpr LogLevel kLogInfo = 0;
inline constexpr LogLevel kLogWarning = 1;
inline constexpr LogLevel kLogError = 2;

// The process-wide diagnostic log. Every message goes to standard error as one line; when a
// listener is set or the file "kxlogs/log.txt" beside the executable is open, each also gets
// the line "hh:nn:ss" + level tag + message. Safe to call from any thread.
class DLog {
public:
    using Listener = std::function<void(const std::string& line)>;

    static DLog& Instance();

    void Log(LogLevel level, const std::string& message);
    void Info(const std::string& message) { Log(kLogInfo, message); }
    void Warning(const std::string& message) { Log(kLogWarning, message); }
    // Logs at the error level, then raises Exception "App internal error: " + message.
    [[noreturn]] void Fatal(const std::string& message);

    // Opens (appending, with a byte-order mark only for an empty file) or closes the file,
    // each with a dated line. Raises Exception when the file cannot be opened.
    void SetFileLogging(bool on);
    // Deletes the file, keeping the on/off state. Raises Exception when the delete fails.
    void ClearLog();
    // An empty listener removes it. The listener runs under the log's (recursive) lock, so
    // it may log itself but must not wait for another thread that logs.
    void SetListener(Listener listener);

    static std::string GetLogDir();
    static std::string LogFilePath();

    DLog(const DLog&) = delete;
    DLog& operator=(const DLog&) = delete;

private:
    DLog() = default;

    bool IsFileOpen() const;

    mutable std::recursive_mutex mutex_;
    std::ofstream file_;
    Listener listener_;
};
