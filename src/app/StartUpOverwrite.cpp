/*
 * Works out the per-user data folder from the environment and the executable's own name, then
 * copies the StartUp folder beside the executable into it. CopyStartUpFiles checks that the source
 * is a folder and works out the destination. It creates the destination and only then hands both
 * to the recursive CopyStartUpFolder, which overwrites files and descends into sub-folders.
 */
#include "StartUpOverwrite.h"

#include "foundation/Exception.h"
#include "foundation/FileUtil.h"

#include <cstdlib>

namespace fs = std::filesystem;

namespace app {

namespace {

// An environment folder that is set and absolute; relative ones are ignored, as the XDG rules ask.
fs::path AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return {};
    fs::path path(value);
    return path.is_absolute() ? path : fs::path();
}

std::string ProgramName()
{
    std::error_code ec;
    // A failed read sets the error code and yields an empty path, so the name is empty and
    // StartUpDestination returns an empty destination.
    return fs::read_symlink("/proc/self/exe", ec).filename().string();
}

} // namespace

fs::path StartUpDestination()
{
    fs::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (data.empty()) {
        const fs::path home = AbsoluteFromEnvironment("HOME");
        if (home.empty())
            return {};
        // For example, HOME=/home/u with no usable XDG_DATA_HOME gives /home/u/.local/share.
        data = home / ".local" / "share";
    }
    const std::string name = ProgramName();
    if (name.empty())
        return {};
    return data / name;
}

void CopyStartUpFiles()
{
    const fs::path source = fs::path(GetAppDir()) / "StartUp";
    std::error_code ec;
    if (!fs::is_directory(source, ec))
        return;
    const fs::path destination = StartUpDestination();
    if (destination.empty())
        return;
    fs::create_directories(destination, ec);
    if (!fs::is_directory(destination, ec))
        return;
    CopyStartUpFolder(source, destination);
}

void CopyStartUpFolder(const fs::path& source, const fs::path& destination)
{
    std::error_code ec;
    fs::directory_iterator entries(source, ec);
    if (ec)
        throw Exception("Cannot read folder \"" + source.string() + "\": " + ec.message());
    for (const fs::directory_entry& entry : entries) {
        const fs::file_status status = entry.symlink_status(ec);
        const fs::path target = destination / entry.path().filename();
        if (fs::is_regular_file(status)) {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
            if (ec)
                throw Exception("Cannot copy \"" + entry.path().string() + "\" to \"" + target.string() +
                                "\": " + ec.message());
        } else if (fs::is_directory(status)) {
            std::error_code created;
            fs::create_directories(target, created);
            // Recurses only when creation reported no error and the target is a folder. Otherwise,
            // for instance when a file of that name already sits in the destination, the
            // sub-folder is skipped.
            if (!created && fs::is_directory(target, created))
                CopyStartUpFolder(entry.path(), target);
        }
    }
}

} // namespace app
