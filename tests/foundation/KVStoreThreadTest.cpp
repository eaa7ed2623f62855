#include "foundation/DLog.h"
#include "foundation/KVStore.h"
#include "TestTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Two stores opened on the same unreadable file save at the same moment, again and again:
// every save must succeed, the file must hold one store's whole settings, and the unreadable
// bytes must be kept. Rounds in fresh folders give the two threads many chances to meet.
TEST(KVStoreThreads, TwoStoresSavingAtOnceBothSucceed)
{
    std::mutex mutex;
    std::vector<std::string> failures;
    DLog::Instance().SetListener([&](const std::string& line) {
        std::lock_guard lock(mutex);
        if (line.find("cannot") != std::string::npos)
            failures.push_back(line);
    });
    const std::string unreadable = "not JSON";
    constexpr int kSaves = 20;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TestTempDir dir;
        const std::string path = dir.File("Settings.txt");
        WriteFileBytes(path, unreadable);
        KVStore first(path, false);
        KVStore second(path, false);
        first.SetString("who", "first");
        second.SetString("who", "second");

        std::latch ready(2);
        auto saveMany = [&ready](KVStore& store) {
            ready.arrive_and_wait();
            for (int i = 0; i < kSaves; ++i) {
                store.SetInt("n", i);
                store.Save();
            }
        };
        std::thread a(saveMany, std::ref(first));
        std::thread b(saveMany, std::ref(second));
        a.join();
        b.join();

        const std::string last = "\"n\":" + std::to_string(kSaves - 1) + "}";
        const std::string content = ReadFileBytes(path);
        EXPECT_TRUE(content == kBom + "{\"who\":\"first\"," + last || content == kBom + "{\"who\":\"second\"," + last)
            << content;
        EXPECT_EQ(ReadFileBytes(path + ".bad"), unreadable);
        EXPECT_TRUE(TempFilesUnder(dir.Path()).empty());
    }
    DLog::Instance().SetListener(nullptr);
    EXPECT_TRUE(failures.empty()) << failures.front();
}

} // namespace
