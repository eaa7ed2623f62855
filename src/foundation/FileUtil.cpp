#include "FileUtil.h"

#include "Exception.h"
#include "RtlUtil.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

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
