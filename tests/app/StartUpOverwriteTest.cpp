/*
 * Tests where the start-up files are copied to and how a source folder is copied over an existing
 * destination. EnvScope changes XDG_DATA_HOME and HOME only for one scope and puts back what was
 * there before, so cases and tests do not see each other's environment. The copy tests build a
 * source tree and a destination inside a TestTempDir, call CopyStartUpFolder once, then read the
 * files back or check that an entry is absent.
 */
#include "app/StartUpOverwrite.h"

#include "foundation/Exception.h"
#include "foundation/FileUtil.h"
#include "foundation/TestTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;
using app::CopyStartUpFolder;
using app::StartUpDestination;

namespace {

// Sets or clears an environment variable while in scope.
class EnvScope {
public:
    // A null value unsets the variable. The old value is read before anything changes, so the
    // destructor can restore it.
    EnvScope(const char* name, const char* value) : name_(name)
    {
        // The text is copied into saved_ because the pointer getenv returns may not survive the
        // setenv or unsetenv below.
        if (const char* old = std::getenv(name))
            saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that had no value before is unset again, not left set to an empty text.
    ~EnvScope()
    {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Copying is deleted so that two objects can never restore the same variable.
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the scope. Every caller here passes a
    // literal.
    const char* name_;
    // Empty means the variable was unset. This is how unset is told apart from set to an empty
    // text, which the "" case below needs.
    std::optional<std::string> saved_;
};

// The name of this test program, under which it keeps its data.
const std::string kProgram = "app_tests";

} // namespace

// The cases expect XDG_DATA_HOME to be used only when it is set, not empty and absolute. For
// example {"relative/xdg", "/home/u"} gives /home/u/.local/share/app_tests. Without an absolute
// HOME the expected result is an empty path.
TEST(StartUpDestination, XdgDataHomeElseHomeUnderTheProgramName)
{
    const struct {
        const char* xdg;
        const char* home;
        const char* expect; // the folder before the program's name; nullptr: none
    } cases[] = {
        {"/data/xdg", "/home/u", "/data/xdg"},
        {nullptr, "/home/u", "/home/u/.local/share"},
        {"", "/home/u", "/home/u/.local/share"},
        {"relative/xdg", "/home/u", "/home/u/.local/share"},
        {nullptr, nullptr, nullptr},
        {nullptr, "relative-home", nullptr},
    };
    for (const auto& c : cases) {
        // Both scopes end with each iteration, so the next case starts from the test's own
        // environment.
        EnvScope xdg("XDG_DATA_HOME", c.xdg);
        EnvScope home("HOME", c.home);
        const fs::path destination = StartUpDestination();
        // A null expect stands for the empty path.
        if (c.expect)
            EXPECT_EQ(destination, fs::path(c.expect) / kProgram) << (c.xdg ? c.xdg : "-");
        else
            EXPECT_TRUE(destination.empty()) << (c.home ? c.home : "-");
    }
}

// The source has a nested folder, an empty folder, a dotfile and a read-only file. The destination
// already holds an older a.txt and a file of its own, mine.txt.
TEST(StartUpCopy, CopiesFilesAndFoldersDepthFirstOverwritingAndKeepingOthers)
{
    TestTempDir dir;
    const fs::path source = dir.Path() / "StartUp";
    const fs::path destination = dir.Path() / "data";
    fs::create_directories(source / "sub" / "deeper");
    fs::create_directories(source / "empty");
    fs::create_directories(destination);
    WriteFileBytes((source / "a.txt").string(), "new a");
    WriteFileBytes((source / ".hidden").string(), "hidden");
    WriteFileBytes((source / "readonly.txt").string(), "ro");
    // The source file can be read but not written. Its content must still arrive.
    fs::permissions(source / "readonly.txt", fs::perms::owner_read);
    WriteFileBytes((source / "sub" / "deeper" / "b.txt").string(), "b");
    // Files already in the destination: a.txt is expected to be overwritten and mine.txt to be
    // kept.
    WriteFileBytes((destination / "a.txt").string(), "old a");
    WriteFileBytes((destination / "mine.txt").string(), "kept");

    CopyStartUpFolder(source, destination);

    EXPECT_EQ(ReadFileBytes((destination / "a.txt").string()), "new a");
    EXPECT_EQ(ReadFileBytes((destination / ".hidden").string()), "hidden");
    EXPECT_EQ(ReadFileBytes((destination / "readonly.txt").string()), "ro");
    EXPECT_EQ(ReadFileBytes((destination / "sub" / "deeper" / "b.txt").string()), "b");
    EXPECT_TRUE(fs::is_directory(destination / "empty"));
    EXPECT_EQ(ReadFileBytes((destination / "mine.txt").string()), "kept");
}

// Links to a file and to a folder outside the source, and a named pipe, are all expected to be
// left out. Only the plain file crosses.
TEST(StartUpCopy, FollowsNoSymbolicLinkOutOfTheSource)
{
    TestTempDir dir;
    const fs::path source = dir.Path() / "StartUp";
    const fs::path outside = dir.Path() / "outside";
    const fs::path destination = dir.Path() / "data";
    fs::create_directories(source);
    fs::create_directories(outside / "folder");
    fs::create_directories(destination);
    WriteFileBytes((outside / "secret").string(), "secret");
    WriteFileBytes((outside / "folder" / "inner").string(), "inner");
    WriteFileBytes((source / "plain.txt").string(), "plain");
    fs::create_symlink(outside / "secret", source / "link-to-file");
    fs::create_directory_symlink(outside / "folder", source / "link-to-folder");
    // A named pipe is neither a regular file nor a folder.
    ASSERT_EQ(mkfifo((source / "fifo").c_str(), 0600), 0);

    CopyStartUpFolder(source, destination);

    EXPECT_TRUE(fs::exists(destination / "plain.txt"));
    // symlink_status looks at the entry itself, so even a copied link to a missing target would
    // count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "link-to-file")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "link-to-folder")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(destination / "fifo")));
}

// A folder already sits where the file "taken" must go, so the copy cannot place it and has to
// throw.
TEST(StartUpCopy, AFileThatCannotBeCopiedEndsTheCopyWithAnError)
{
    TestTempDir dir;
    const fs::path source = dir.Path() / "StartUp";
    const fs::path destination = dir.Path() / "data";
    fs::create_directories(source);
    fs::create_directories(destination / "taken");
    WriteFileBytes((source / "taken").string(), "x");
    EXPECT_THROW(CopyStartUpFolder(source, destination), Exception);
}

TEST(StartUpCopy, NoStartUpFolderBesideTheProgramCopiesNothing)
{
    TestTempDir dir;
    // Any copy would land under the temporary folder, which is what the last line checks.
    EnvScope xdg("XDG_DATA_HOME", dir.Path().c_str());
    // Precondition: there is no StartUp folder beside the test program.
    ASSERT_FALSE(fs::exists(fs::path(GetAppDir()) / "StartUp"));
    app::CopyStartUpFiles();
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}
