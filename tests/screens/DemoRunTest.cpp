// The demo as scripts/run --demo starts it once built, run as a user would (offscreen):
// scripts/demo starts the fake tracker and the program that the build installed in the demo
// folder, which connects to the fake over the serial type. Nothing is built or installed here.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// Whether the fake tracker's log shows the app-connected flag set: a select of address 108
// followed by the write of 1.
bool AppConnectedInLog(const std::string& path)
{
    std::ifstream log(path);
    std::string line;
    bool selected = false;
    while (std::getline(log, line)) {
        if (selected && line.find(" :N101\\r ") != std::string::npos)
            return true;
        selected = line.find(" :C16C00\\r ") != std::string::npos;
    }
    return false;
}

TEST(DemoRunTest, StartsTheFakeTrackerAndConnectsToIt)
{
    const std::string build = TRACKER_BINARY_DIR;
    const std::string log = build + "/demo/fake-tracker.log";
    std::filesystem::remove(log);

    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "TRACKER_BUILD_DIR=" + build};
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 && entry.rfind("TRACKER_BUILD_DIR=", 0) != 0)
            env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string script = std::string(TRACKER_SOURCE_DIR) + "/scripts/demo";
    char* argv[] = {script.data(), nullptr};

    // A session of its own, so that the script, the fake and the program end together.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, script.c_str(), nullptr, &attributes, argv, envp.data()), 0);
    posix_spawnattr_destroy(&attributes);

    bool connected = false;
    int status = 0;
    bool ended = false;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!connected && !ended && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        connected = AppConnectedInLog(log);
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    EXPECT_FALSE(ended) << "scripts/demo ended early with status " << status;
    if (!ended) {
        kill(-pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(connected) << "the program did not connect to the demo's fake tracker";
    // The demo's program folder holds its data, as the install puts it.
    const std::filesystem::path folder = build + "/demo/tracker-console";
    EXPECT_TRUE(std::filesystem::exists(folder / "lang.lng"));
    EXPECT_TRUE(std::filesystem::exists(folder / "help" / "en.connect-help.html"));
}

} // namespace
