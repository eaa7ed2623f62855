/*
 * Checks DLog, a process-wide logger. Every message goes bare, with a newline, to standard error.
 * While a listener is set, the listener also receives the message behind an HH:MM:SS time stamp
 * and a level tag. With file logging on, tagged lines go to log.txt in the kxlogs folder, between
 * an open line and a close line that each carry a date. HasShape compares text against a pattern
 * in which '#' matches any digit, so that times and dates can be checked.
 */
#include "foundation/DLog.h"
#include "foundation/Exception.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

// True when text has the shape of pattern, where '#' stands for any digit.
bool HasShape(const std::string& text, const std::string& pattern)
{
    // Lengths must match first, so a missing or extra digit fails.
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (pattern[i] == '#' ? !digit : text[i] != pattern[i])
            return false;
    }
    return true;
}

} // namespace

TEST(DLog, BareMessageToStandardErrorAndTaggedLineToListener)
{
    DLog& log = DLog::Instance();
    EXPECT_EQ(&log, &DLog::Instance());

    testing::internal::CaptureStderr();
    log.Info("Broadcast: unexpected response from 10.0.0.7");
    // Level 7 with an empty message still prints a newline, and the listener tags it |E|, as it
    // tags Fatal.
    log.Log(7, "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Broadcast: unexpected response from 10.0.0.7\n\n");

    std::vector<std::string> lines;
    log.SetListener([&](const std::string& line) { lines.push_back(line); });
    testing::internal::CaptureStderr();
    log.Info("A: i");
    log.Warning("A: w");
    log.Log(7, "");
    // Fatal logs first, then throws an Exception that adds a prefix. The inner catch checks that
    // text and rethrows for EXPECT_THROW.
    EXPECT_THROW(
        try { log.Fatal("A: f"); } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "App internal error: A: f");
            throw;
        },
        Exception);
    log.SetListener(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "A: i\nA: w\n\nA: f\n");

    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& l : lines)
        EXPECT_TRUE(HasShape(l.substr(0, 8), "##:##:##")) << l;
    EXPECT_EQ(lines[0].substr(8), " |I| A: i");
    EXPECT_EQ(lines[1].substr(8), " |W| A: w");
    EXPECT_EQ(lines[2].substr(8), " |E| ");
    EXPECT_EQ(lines[3].substr(8), " |E| A: f");
}

TEST(DLog, FileLoggingAppendsAndClears)
{
    DLog& log = DLog::Instance();
    const fs::path file = DLog::LogFilePath();
    EXPECT_EQ(fs::path(DLog::GetLogDir()).filename(), "kxlogs");
    EXPECT_EQ(file.filename(), "log.txt");
    // Removing the folder first makes the file's contents depend only on this test.
    fs::remove_all(DLog::GetLogDir());

    log.SetFileLogging(true);
    // A repeated switch does nothing: the file shows one open line and one close line.
    log.SetFileLogging(true);
    log.Info("T: one");
    log.SetFileLogging(false);
    log.SetFileLogging(false);
    const std::string firstBytes = ReadFileBytes(file);
    // The file starts with a UTF-8 byte-order mark, and its lines end in CRLF.
    EXPECT_TRUE(HasShape(firstBytes, "\xEF\xBB\xBF"
                                     "##:##:## |I| Log: file open ####.##.##\r\n"
                                     "##:##:## |I| T: one\r\n"
                                     "##:##:## |I| Log: file close ####.##.##\r\n"))
        << firstBytes;

    log.SetFileLogging(true);
    const std::string appended = ReadFileBytes(file);
    // rfind returns the last mark, so an offset of 0 means there is only one: reopening appends
    // without a new mark.
    EXPECT_EQ(appended.rfind("\xEF\xBB\xBF"), 0u) << "no second byte-order mark";
    EXPECT_GT(appended.size(), firstBytes.size());

    // ClearLog while logging restarts the file, with a fresh mark and open line and the earlier
    // lines gone.
    log.ClearLog();
    const std::string fresh = ReadFileBytes(file);
    EXPECT_EQ(fresh.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(fresh.find("Log: file open"), std::string::npos);
    EXPECT_EQ(fresh.find("T: one"), std::string::npos);

    log.SetFileLogging(false);
    // With logging off, ClearLog deletes the file, and later messages do not recreate it.
    log.ClearLog();
    EXPECT_FALSE(fs::exists(file));
    log.Info("T: not in a file");
    EXPECT_FALSE(fs::exists(file));
    fs::remove_all(DLog::GetLogDir());
}
