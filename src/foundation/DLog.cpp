/*
 * Implements the process-wide log. Log writes each message to standard error, then builds a
 * timestamped line for the listener and the file when either is present. SetFileLogging and
 * ClearLog manage the file under the same recursive lock, which lets them log their own open and
 * close lines.
 */
#include "DLog.h"

#include "Exception.h"
#include "FileUtil.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* LevelTag(LogLevel level)
{
    // Any level other than info or warning gets the error tag.
    switch (level) {
    case kLogInfo:
        return " |I| ";
    case kLogWarning:
        return " |W| ";
    default:
        return " |E| ";
    }
}

std::string FormatNow(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a caller-owned struct, unlike localtime's shared one, so threads calling
    // it at once do not clash.
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &local);
    return buf;
}

} // namespace

DLog& DLog::Instance()
{
    // Created on first use and never destroyed, so that logging from other statics' teardown
    // stays valid; the local static makes the first call safe from any thread.
    static DLog* instance = new DLog();
    return *instance;
}

bool DLog::IsFileOpen() const
{
    return file_.is_open();
}

void DLog::Log(LogLevel level, const std::string& message)
{
    std::lock_guard lock(mutex_);
    const std::string out = message + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    // Skips the clock and formatting when only standard error gets the message.
    if (!listener_ && !IsFileOpen())
        return;
    const std::string line = FormatNow("%H:%M:%S") + LevelTag(level) + message;
    if (listener_)
        listener_(line);
    if (IsFileOpen()) {
        // The file gets CRLF line ends, while standard error gets a bare newline.
        file_ << line << "\r\n";
        file_.flush();
        if (!file_)
            throw Exception("Log: cannot write " + LogFilePath());
    }
}

void DLog::Fatal(const std::string& message)
{
    Log(kLogError, message);
    throw Exception("App internal error: " + message);
}

void DLog::SetFileLogging(bool on)
{
    std::lock_guard lock(mutex_);
    if (on == IsFileOpen())
        return;
    if (on) {
        std::error_code ignored;
        fs::create_directory(GetLogDir(), ignored);
        const std::string path = LogFilePath();
        // Tested before opening, since opening in append mode creates the file; only a new or
        // empty file gets the byte-order mark.
        const bool empty = !fs::exists(path, ignored) || fs::file_size(path, ignored) == 0;
        file_.open(path, std::ios::binary | std::ios::app);
        if (!file_.is_open())
            throw Exception("Cannot open file \"" + path + "\". " + std::strerror(errno));
        if (empty)
            file_ << "\xEF\xBB\xBF";
        Info("Log: file open " + FormatNow("%Y.%m.%d"));
    } else {
        // Logged before closing so the close line still reaches the file.
        Info("Log: file close " + FormatNow("%Y.%m.%d"));
        file_.close();
        // Clears any error state so a later open starts with a good stream.
        file_.clear();
    }
}

void DLog::ClearLog()
{
    // Held across close, delete and reopen so no other thread logs or toggles the file in between.
    // The recursive mutex lets the nested calls lock again.
    std::lock_guard lock(mutex_);
    const bool wasOpen = IsFileOpen();
    SetFileLogging(false);
    std::error_code ec;
    // Removing a file that does not exist is not an error.
    fs::remove(LogFilePath(), ec);
    if (ec)
        throw Exception("Cannot delete file \"" + LogFilePath() + "\". " + ec.message());
    SetFileLogging(wasOpen);
}

void DLog::SetListener(Listener listener)
{
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::string DLog::GetLogDir()
{
    return (fs::path(GetAppDir()) / "kxlogs").string();
}

std::string DLog::LogFilePath()
{
    return (fs::path(GetLogDir()) / "log.txt").string();
}
