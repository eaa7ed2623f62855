// The program's start and its page changes, offscreen.
//
// StartUpToMainMenu: from spawning tracker-console (in a folder of its own, with its language
// table, whose settings name a fake tracker's pseudo-terminal as the serial port) to the fake's
// first request. The main menu's first painted frame starts the silent connect, whose first
// exchange follows one pass of the event loop, a 1 ms timer, the worker's start and the opening
// of the port: the figure is the time to the main menu painted plus those few milliseconds.
//
// PageTransition: with the main menu shown in this process, opening a page over it (its close
// handler, the page laid out and painted) and closing it again (the menu shown and painted):
// two transitions per iteration. The page carries a status footer, as most pages do.
//
// FirstFrameWithLateReplies/<ms>: in this process, from showing a fresh main menu (which starts
// the silent connect over the serial type to a fake tracker whose every reply is <ms> late) to
// the menu's first painted frame. The counter longest_stall_ms is the longest time the event
// loop went without a pass (nothing painted, no input handled) until the connect had ended.

#include "app/AppCore.h"
#include "app/AppInit.h"
#include "app/FormsMan.h"
#include "foundation/KVStore.h"
#include "link/ConnectorUtil.h"
#include "screens/Tf_ConnectPopup.h"
#include "screens/Tf_Main.h"
#include "screens/Tfr_StatusFooter.h"
#include "support/FakeTracker.h"
#include "support/pages/FrameWatch.h"
#include "ui/Application.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using pages::FrameWatch;

// A fresh folder under the temporary directory, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tracker-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("Cannot make a temporary folder");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Settings that make the program connect over the serial type to port: it never searches a
// network.
void WriteSerialSettings(const fs::path& file, const std::string& port)
{
    std::ofstream out(file, std::ios::binary);
    out << "\xEF\xBB\xBF{\"cxn.commtype\":1,\"cxn.serialname\":\"" << port << "\"}";
}

pid_t SpawnOffscreen(const std::string& program)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = program;
    std::string platform = "QT_QPA_PLATFORM=offscreen";
    char* argv[] = {path.data(), nullptr};
    char* envp[] = {platform.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.c_str(), &files, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&files);
    if (error != 0)
        throw std::runtime_error("Cannot start " + program);
    return pid;
}

void StartUpToMainMenu(benchmark::State& state)
{
    std::atomic<int64_t> firstRequestNs{0};
    fake::FakeTrackerOptions options;
    options.udpPort = fake::FakeTracker::kOff;
    options.pty = true;
    options.onRequest = [&](const fake::LoggedRequest&) {
        int64_t none = 0;
        firstRequestNs.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    };
    fake::FakeTracker tracker(options);

    TempFolder folder;
    const fs::path program = folder.Path() / "tracker-console";
    fs::copy_file(TRACKER_CONSOLE_PATH, program);
    // The language table the start-up loads, as beside the installed program.
    fs::copy_file(fs::path(TRACKER_CONSOLE_PATH).parent_path() / "lang.lng", folder.Path() / "lang.lng");
    WriteSerialSettings(folder.Path() / "Settings.txt", tracker.PtyPath().substr(5));
    for (auto _ : state) {
        firstRequestNs = 0;
        const Clock::time_point start = Clock::now();
        const pid_t pid = SpawnOffscreen(program.string());
        while (firstRequestNs == 0 && Clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const int64_t reached = firstRequestNs;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (reached == 0) {
            state.SkipWithError("the program sent nothing to the fake tracker");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(reached) - start.time_since_epoch()).count());
    }
}
BENCHMARK(StartUpToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void PageTransition(benchmark::State& state)
{
    TempFolder folder;
    // This run's own settings: the serial type on a port that does not exist.
    KVStore::DefaultFileName = (folder.Path() / "Settings.txt").string();
    WriteSerialSettings(KVStore::DefaultFileName, "tracker-bench-no-port");
    Tf_Main* menu = CreateMainForm();
    menu->Show();
    while (GetAppCore().GetConnectionState() != ConnectionState::Idle)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);

    ui::Form page;
    auto* layout = new QVBoxLayout(&page);
    layout->addStretch(1);
    layout->addWidget(new Tfr_StatusFooter(&page));
    for (auto _ : state) {
        app::GetFormsMan().OpenForm(&page);
        QCoreApplication::processEvents();
        page.Close();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(PageTransition)->Unit(benchmark::kMicrosecond);

// Runs the event loop, sleeping while it has nothing to do, until done() holds or half a
// minute has passed.
void RunLoopUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    poll.start();
    if (!done())
        loop.exec();
}

void FirstFrameWithLateReplies(benchmark::State& state)
{
    fake::FakeTrackerOptions options;
    options.udpPort = fake::FakeTracker::kOff;
    options.pty = true;
    fake::FakeTracker tracker(options);
    tracker.AddFault(fake::Fault::Delay(static_cast<int>(state.range(0)), "", 0));
    TempFolder folder;
    KVStore::DefaultFileName = (folder.Path() / "Settings.txt").string();
    WriteSerialSettings(KVStore::DefaultFileName, tracker.PtyPath().substr(5));
    ConnectorUtil::Instance().SetTimeoutMs(2000);

    FrameWatch::Clock::duration longestStall{};
    for (auto _ : state) {
        auto* menu = CreateMainForm();
        pages::FrameWatch watch(menu);
        const FrameWatch::Clock::time_point start = FrameWatch::Clock::now();
        menu->Show();
        RunLoopUntil([&] { return watch.Painted(); });
        state.SetIterationTime(std::chrono::duration<double>(watch.FirstPaint() - start).count());
        RunLoopUntil([] { return GetAppCore().Connection() != nullptr; });
        longestStall = std::max(longestStall, watch.LongestStall());
        if (!GetAppCore().Connection()) {
            state.SkipWithError("the silent connect failed");
            delete menu;
            return;
        }
        GetAppCore().Disconnect(true, false);
        delete menu;
    }
    state.counters["longest_stall_ms"] = std::chrono::duration<double, std::milli>(longestStall).count();
}
BENCHMARK(FirstFrameWithLateReplies)->Arg(0)->Arg(150)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    ui::Application application(argc, argv);
    app::StartUpInit();
    InstallConnectHooks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
