/*
 * Checks that GetAppDir gives the executable's folder without a trailing slash, and that
 * StoreTextIfChanged writes FRC.dat in that folder with a UTF-8 mark only when its text differs
 * from the text already stored, ignoring any mark.
 */
#include "foundation/FileUtil.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(FileUtil, AppDirIsTheExecutablesFolderNotTheWorkingDirectory)
{
    const fs::path cwd = fs::current_path();
    // Moving to the temp folder shows that the result does not follow the working directory; the
    // old one is restored straight away.
    fs::current_path(fs::temp_directory_path());
    const std::string dir = GetAppDir();
    fs::current_path(cwd);
    char exe[4096];
    // On Linux, /proc/self/exe links to the executable. readlink does not NUL-terminate, so n
    // bounds the string.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(dir, fs::path(std::string(exe, n)).parent_path().string());
    EXPECT_NE(dir.back(), '/');
}

TEST(FileUtil, StoreTextIfChangedKeepsFrcDatWithByteOrderMark)
{
    const fs::path frc = fs::path(GetAppDir()) / "FRC.dat";
    fs::remove(frc);

    // Empty text against a missing file counts as unchanged and creates nothing.
    EXPECT_FALSE(StoreTextIfChanged(""));
    EXPECT_FALSE(fs::exists(frc));

    EXPECT_TRUE(StoreTextIfChanged("abcde"));
    EXPECT_EQ(ReadFileBytes(frc), "\xEF\xBB\xBF" "abcde");
    EXPECT_FALSE(StoreTextIfChanged("abcde"));

    // Without a mark the same text still compares equal, and the file is left alone.
    std::ofstream(frc, std::ios::binary) << "Gr\xC3\xBC\xC3\x9F" "e";
    EXPECT_FALSE(StoreTextIfChanged("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_EQ(ReadFileBytes(frc), "Gr\xC3\xBC\xC3\x9F" "e");

    // Changed text rewrites the file and puts the mark back.
    EXPECT_TRUE(StoreTextIfChanged("x"));
    EXPECT_EQ(ReadFileBytes(frc), "\xEF\xBB\xBF" "x");
    fs::remove(frc);
}
