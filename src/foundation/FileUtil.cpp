#include "FileUtil.h"

#include "Exception.h"
#include "RtlUtil.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fcntl.h>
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

bool ReplaceFileContents(const std::string& path, const std::string& bytes, std::string& error)
{
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    // Write bits, not only access(): a file marked read-only stays so even for root.
    if (exists && ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        error = "the file is read-only";
        return false;
    }
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail(errno, true);
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(n < 0 ? errno : EIO, true);
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail(errno, true);
    if (::close(fd) != 0)
        return fail(errno, false);
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return fail(errno, false);
    // Make the rename itself durable; the new contents are already safe either way.
    const int dir = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
