/*
 * Test helpers for file work: TestTempDir creates a uniquely named folder when constructed and
 * deletes it with its contents when destroyed. Free functions read and write whole files as raw
 * bytes and list leftover save temporaries.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TestTempDir {
public:
    TestTempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tracker-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX suffix in place, which is why the template sits in a
        // writable std::string; a failure throws so no test runs without its own folder.
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TestTempDir()
    {
        std::error_code ignored;
        // Owner permissions are added back first so remove_all can still delete the contents if a
        // test removed them; errors are ignored because a destructor must not throw.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file reads as an empty string, since a failed ifstream yields no characters.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Names under the folder (any depth) that a save's temporary file would have: "<file>.tmp.*".
inline std::vector<std::string> TempFilesUnder(const std::filesystem::path& dir)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.path().filename().string().find(".tmp.") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}
