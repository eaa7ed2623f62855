#include "FileUtil.h"

#include "Exception.h"
#include "RtlUtil.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Exception("Cannot open file \"" + path.string() + "\". " + std::strerror(errno));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Exception("Cannot read file \"" + path.string() + "\"");
    return bytes;
}

} // namespace

std::string GetAppDir()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        throw Exception("Cannot find the program folder: " + ec.message());
    return exe.parent_path().string();
}

void AcceptVersionText(const std::string&) {}

bool StoreTextIfChanged(const std::string& text)
{
    const fs::path path = fs::path(GetAppDir()) / "FRC.dat";
    std::string old;
    if (fs::exists(path)) {
        old = ReadWholeFile(path);
        if (old.starts_with(kBom))
            old.erase(0, kBom.size());
    }
    if (Utf8ToUtf16(old) == Utf8ToUtf16(text))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Exception("Cannot create file \"" + path.string() + "\". " + std::strerror(errno));
    out << kBom << text;
    out.flush();
    if (!out)
        throw Exception("Cannot write file \"" + path.string() + "\"");
    return true;
}

std::string FollowLinks(const std::string& path)
{
    // The kernel's own limit on links in one lookup.
    constexpr int kMaxLinks = 40;
    fs::path p = path;
    for (int i = 0; i <= kMaxLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec)))
            return p.string();
        const fs::path target = fs::read_symlink(p, ec);
        if (ec)
            throw Exception("Cannot read link \"" + p.string() + "\": " + ec.message());
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    throw Exception("Too many levels of links at \"" + path + "\"");
}

namespace {

// Writes all bytes and flushes them to disk; errno tells a failure.
bool WriteAllAndSync(int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// Creates prefix + six random characters exclusively (as mkstemp does, but with the usual
// 0666 less umask for a new file); returns the descriptor, or -1 with errno set.
constexpr char kUniqueChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kUniqueLength = 6;

// How old an unlocked temporary file must be before it counts as left over: a live writer
// leaves its file unlocked only for the moments between creating and locking it and between
// closing and renaming it, and the file was written to just then.
constexpr auto kLeftoverAge = std::chrono::minutes(1);

int CreateUniqueFile(const std::string& prefix, std::string& name)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kUniqueChars - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (size_t i = 0; i < kUniqueLength; ++i)
            name += kUniqueChars[pick(random)];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool IsUniqueName(const std::string& name, const std::string& prefix)
{
    return name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix) &&
           name.find_first_not_of(kUniqueChars, prefix.size()) == std::string::npos;
}

// Removes the temporary files of earlier replacements of target whose writer is gone (killed
// part-way): a writer locks its file from just after creating it until it closes it, just
// before the rename, so a file that is locked, or younger than kLeftoverAge, belongs to a
// replacement still running. A lock dies with its writer, so a killed one's file is free.
void RemoveLeftovers(const std::string& target)
{
    const fs::path folder = fs::path(target).parent_path();
    const std::string prefix = fs::path(target).filename().string() + ".tmp.";
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.empty() ? "." : folder, ec)) {
        std::error_code entryError;
        if (!IsUniqueName(entry.path().filename().string(), prefix) || !entry.is_regular_file(entryError) ||
            fs::file_time_type::clock::now() - entry.last_write_time(entryError) < kLeftoverAge || entryError)
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(entry.path().c_str());
        ::close(fd);
    }
}

} // namespace

bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string& error)
{
    std::string target;
    try {
        target = FollowLinks(path);
    } catch (const Exception& e) {
        error = e.what();
        return false;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Write bits, not only access(): a file marked read-only stays so even for root.
    if (exists && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        error = "the file is read-only";
        return false;
    }
    std::string tmp;
    const int fd = CreateUniqueFile(target + ".tmp.", tmp);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    auto fail = [&](int err, bool open) {
        error = std::strerror(err);
        if (open)
            ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    // Marks the file as being written, until its close, for RemoveLeftovers of other saves.
    if (::flock(fd, LOCK_EX) != 0)
        return fail(errno, true);
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail(errno, true);
    if (!WriteAllAndSync(fd, bytes))
        return fail(errno, true);
    if (::close(fd) != 0)
        return fail(errno, false);
    if (::rename(tmp.c_str(), target.c_str()) != 0)
        return fail(errno, false);
    // Make the rename itself durable; the new contents are already safe either way.
    const int dir = ::open(fs::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    RemoveLeftovers(target);
    return true;
}

bool WriteNewFile(const std::string& path, const std::string& bytes, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const bool written = WriteAllAndSync(fd, bytes);
    int err = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    if (written)
        err = errno;
    ::unlink(path.c_str());
    error = std::strerror(err);
    errno = err;
    return false;
}
