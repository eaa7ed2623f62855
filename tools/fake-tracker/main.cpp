// fake-tracker: serves the fake tracker until Ctrl-C, for manual runs of the program.

#include "support/FakeTracker.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// The defaults named here are the ones ParseArgs and the tracker options use; keep them in step
// when either changes.
const char kUsage[] =
    "usage: fake-tracker [--udp-port N|off] [--tcp-port N|off] [--pty] [--bind ADDRESS]\n"
    "                    [--speed FACTOR] [--verbose]\n"
    "  --udp-port  UDP port of the controller and the LAN search (default 11880)\n"
    "  --tcp-port  also serve TCP on this port (default off)\n"
    "  --pty       also serve a pseudo-terminal standing in for a serial port\n"
    "  --bind      local address to listen on (default 0.0.0.0, which hears broadcasts)\n"
    "  --speed     the tracker's time runs FACTOR times real time (default 1)\n"
    "  --verbose   print every request and its reply (WiFi passwords hidden)\n";

// Prints the problem, if there is one, then the usage, and exits. An empty problem is the --help
// case, which prints to stdout and exits with 0; any other problem goes to stderr with status 2.
[[noreturn]] void Usage(const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "fake-tracker: %s\n", problem.c_str());
    std::fputs(kUsage, problem.empty() ? stdout : stderr);
    std::exit(problem.empty() ? 0 : 2);
}

// Returns kOff for "off"; otherwise the whole text must be a port from 0 to 65535. std::stoi
// throws when there are no digits or on overflow, and used must reach the end of the text, so
// "80x" is refused. Every failure ends in Usage, which never returns.
int ParsePort(const std::string& text)
{
    if (text == "off")
        return fake::FakeTracker::kOff;
    try {
        size_t used = 0;
        int port = std::stoi(text, &used);
        if (used == text.size() && port >= 0 && port <= 65535)
            return port;
    } catch (const std::exception&) {
    }
    Usage("bad port: " + text);
}

// The speed must be a positive number that uses all of the text. For example, "0.5" runs the
// tracker's time at half speed, while "0", "-2" or "2x" end in Usage.
double ParseSpeed(const std::string& text)
{
    try {
        size_t used = 0;
        double speed = std::stod(text, &used);
        if (used == text.size() && speed > 0.0)
            return speed;
    } catch (const std::exception&) {
    }
    Usage("bad speed: " + text);
}

fake::FakeTrackerOptions ParseArgs(int argc, char** argv)
{
    fake::FakeTrackerOptions options;
    options.bindAddress = "0.0.0.0";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // value takes the next argument by advancing i, so the loop skips it. A flag given last
        // with no value after it ends in Usage.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--udp-port")
            options.udpPort = ParsePort(value());
        else if (arg == "--tcp-port")
            options.tcpPort = ParsePort(value());
        else if (arg == "--pty")
            options.pty = true;
        else if (arg == "--bind")
            options.bindAddress = value();
        else if (arg == "--speed")
            options.timeSpeed = ParseSpeed(value());
        else if (arg == "--verbose" || arg == "-v")
            options.onRequest = [](const fake::LoggedRequest& e) {
                std::printf("%s\n", fake::DescribeRequest(e).c_str());
                std::fflush(stdout);
            };
        else if (arg == "--help" || arg == "-h")
            Usage("");
        else
            Usage("unknown argument: " + arg);
    }
    // With both ports off and no pty there is nothing to serve, so these options are refused.
    if (options.udpPort == fake::FakeTracker::kOff && options.tcpPort == fake::FakeTracker::kOff && !options.pty)
        Usage("nothing to serve");
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    fake::FakeTrackerOptions options = ParseArgs(argc, argv);

    // Blocked before the I/O thread starts, so only sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // The tracker is built after the signal mask is set. Any exception from building it or
        // printing its ports is reported below and ends with status 1.
        fake::FakeTracker tracker(options);
        if (tracker.UdpPort() != fake::FakeTracker::kOff)
            std::printf("fake-tracker: UDP %s:%d\n", options.bindAddress.c_str(), tracker.UdpPort());
        if (tracker.TcpPort() != fake::FakeTracker::kOff)
            std::printf("fake-tracker: TCP %s:%d\n", options.bindAddress.c_str(), tracker.TcpPort());
        if (!tracker.PtyPath().empty())
            std::printf("fake-tracker: serial port %s (port name \"%s\")\n", tracker.PtyPath().c_str(),
                        tracker.PtyPath().substr(5).c_str());
        std::printf("fake-tracker: running; Ctrl-C stops\n");
        std::fflush(stdout);
        int signal = 0;
        // Waits until SIGINT or SIGTERM arrives; leaving the try block then destroys the tracker
        // before main returns 0.
        sigwait(&stopSignals, &signal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fake-tracker: %s\n", e.what());
        return 1;
    }
    return 0;
}
