#include "foundation/DLog.h"
#include "foundation/Exception.h"

#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

namespace fs = std::filesystem;

TEST(DLog, BareMessageToStandardErrorAndTaggedLineToListener)
{
    DLog& log = DLog::Instance();
    EXPECT_EQ(&log, &DLog::Instance());

    testing::internal::CaptureStderr();
    log.Info("Broadcast: unexpected response from 10.0.0.7");
    log.Log(7, "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Broadcast: unexpected response from 10.0.0.7\n\n");

    std::vector<std::string> lines;
    log.SetListener([&](const std::string& line) { lines.push_back(line); });
    testing::internal::CaptureStderr();
    log.Info("A: i");
    log.Warning("A: w");
    log.Log(7, "");
    EXPECT_THROW(
        try { log.Fatal("A: f"); } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "App internal error: A: f");
            throw;
        },
        Exception);
    log.SetListener(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "A: i\nA: w\n\nA: f\n");

    ASSERT_EQ(lines.size(), 4u);
    const std::regex time("^[0-2][0-9]:[0-5][0-9]:[0-6][0-9]");
    for (const std::string& l : lines)
        EXPECT_TRUE(std::regex_search(l, time)) << l;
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
    fs::remove_all(DLog::GetLogDir());

    log.SetFileLogging(true);
    log.SetFileLogging(true);
    log.Info("T: one");
    log.SetFileLogging(false);
    log.SetFileLogging(false);
    const std::regex first("^\xEF\xBB\xBF"
                           "\\d\\d:\\d\\d:\\d\\d \\|I\\| Log: file open \\d{4}\\.\\d\\d\\.\\d\\d\r\n"
                           "\\d\\d:\\d\\d:\\d\\d \\|I\\| T: one\r\n"
                           "\\d\\d:\\d\\d:\\d\\d \\|I\\| Log: file close \\d{4}\\.\\d\\d\\.\\d\\d\r\n$");
    const std::string firstBytes = ReadFileBytes(file);
    EXPECT_TRUE(std::regex_match(firstBytes, first)) << firstBytes;

    log.SetFileLogging(true);
    const std::string appended = ReadFileBytes(file);
    EXPECT_EQ(appended.rfind("\xEF\xBB\xBF"), 0u) << "no second byte-order mark";
    EXPECT_GT(appended.size(), firstBytes.size());

    log.ClearLog();
    const std::string fresh = ReadFileBytes(file);
    EXPECT_EQ(fresh.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(fresh.find("Log: file open"), std::string::npos);
    EXPECT_EQ(fresh.find("T: one"), std::string::npos);

    log.SetFileLogging(false);
    log.ClearLog();
    EXPECT_FALSE(fs::exists(file));
    log.Info("T: not in a file");
    EXPECT_FALSE(fs::exists(file));
    fs::remove_all(DLog::GetLogDir());
}
