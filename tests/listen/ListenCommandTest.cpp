// selvane-listen as a user runs it: its errors, its help, and the sound
// server left as it was after a signal, or after a kill at the next start.

#include "ListenServer.h"

#include "ChildProcess.h"
#include "VirtualOutput.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

using namespace selvane;
using namespace selvane::listentest;
using selvane::testing::spawnProcess;
using selvane::testing::waitForExit;

namespace {

constexpr auto kLimit = std::chrono::seconds(10);

bool eventually(const std::function<bool()> &condition)
{
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool hasVirtualOutput(ListenServer &server)
{
    const auto sinks = server.sinks();
    return std::find(sinks.begin(), sinks.end(), listen::kVirtualSinkName) != sinks.end();
}

std::string textOf(const std::filesystem::path &file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run of the program, its output and errors in a log of its own.
struct ListenRun {
    std::filesystem::path log;
    pid_t pid = -1;

    ListenRun(const std::filesystem::path &folder, const std::vector<std::string> &arguments)
        : log(folder / ("listen-" + std::to_string(++count) + ".log"))
    {
        std::vector<std::string> argv{SELVANE_LISTEN};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        pid = spawnProcess(argv, {}, log);
    }
    // The exit status, or -1 when it did not end by itself in time.
    int status()
    {
        const auto wait = waitForExit(pid, kLimit);
        return wait && WIFEXITED(*wait) ? WEXITSTATUS(*wait) : -1;
    }
    std::string output() const { return textOf(log); }

    static inline int count = 0;
};

struct ErrorCase {
    const char *name;
    std::vector<std::string> arguments;
    bool serverRuns;
    int status;
    const char *message;
};

void PrintTo(const ErrorCase &c, std::ostream *out) { *out << c.name; }

class CommandError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandError, IsClearAndLeavesNothingBehind)
{
    const ErrorCase &c = GetParam();
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    if (!c.serverRuns)
        server.kill();
    ListenRun run(server.runtimeDir(), c.arguments);
    EXPECT_EQ(run.status(), c.status);
    EXPECT_NE(run.output().find(c.message), std::string::npos) << run.output();
    if (c.serverRuns) {
        EXPECT_FALSE(hasVirtualOutput(server));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandError,
    ::testing::Values(
        ErrorCase{"NoServer",
                  {},
                  false,
                  1,
                  "selvane-listen: no sound server answers (is PulseAudio or PipeWire running?)"},
        ErrorCase{"TargetOutOfRange",
                  {"--to", "1000"},
                  true,
                  2,
                  "1000 Hz is not a tuning of A4 (220 to 880 Hz)"},
        ErrorCase{"TargetNotANumber", {"--to", "high"}, true, 2, "not a frequency in Hz: high"},
        ErrorCase{"UnknownOutput",
                  {"--output", "nowhere"},
                  true,
                  1,
                  "selvane-listen: no output named nowhere (outputs: out)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Command, HelpFitsEightyColumns)
{
    ListenServer server;
    ListenRun run(server.runtimeDir(), {"--help"});
    ASSERT_EQ(run.status(), 0);
    std::istringstream lines(run.output());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_GT(count, 10);
}

class Stopped : public ::testing::TestWithParam<int> {};

TEST_P(Stopped, BySignalRemovesTheOutputAndPutsStreamsBack)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    ListenRun run(server.runtimeDir(), {"--move", "-q"});
    ASSERT_TRUE(eventually([&] { return server.defaultSink() == listen::kVirtualSinkName; }))
        << run.output();
    ::kill(run.pid, GetParam());
    EXPECT_EQ(run.status(), 0) << run.output();
    EXPECT_FALSE(hasVirtualOutput(server));
    EXPECT_EQ(server.defaultSink(), "out");
}

INSTANTIATE_TEST_SUITE_P(Signals, Stopped, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto &info) { return std::string(sigabbrev_np(info.param)); });

TEST(Command, AKilledProcessesOutputIsRemovedAtTheNextStart)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    ListenRun killed(server.runtimeDir(), {"-q"});
    ASSERT_TRUE(eventually([&] { return hasVirtualOutput(server); })) << killed.output();
    ::kill(killed.pid, SIGKILL);
    waitForExit(killed.pid, kLimit);
    ASSERT_TRUE(hasVirtualOutput(server)); // left behind

    ListenRun next(server.runtimeDir(), {"-q"});
    ASSERT_TRUE(eventually([&] {
        return server.sinkProperty(listen::kVirtualSinkName, listen::kOwnerProperty) ==
               std::to_string(next.pid);
    })) << next.output();
    EXPECT_EQ(server.sinks().size(), 2u); // out and one selvane_432
    ::kill(next.pid, SIGTERM);
    EXPECT_EQ(next.status(), 0);
    EXPECT_FALSE(hasVirtualOutput(server));
}

TEST(Command, ARunningOneIsNotDisturbedByASecond)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    ListenRun first(server.runtimeDir(), {"-q"});
    ASSERT_TRUE(eventually([&] { return hasVirtualOutput(server); })) << first.output();
    ListenRun second(server.runtimeDir(), {"-q"});
    EXPECT_EQ(second.status(), 1);
    EXPECT_NE(second.output().find("Selvane already listens at 432 Hz (process " +
                                   std::to_string(first.pid) + ")"),
              std::string::npos)
        << second.output();
    EXPECT_EQ(server.sinkProperty(listen::kVirtualSinkName, listen::kOwnerProperty),
              std::to_string(first.pid));
    ::kill(first.pid, SIGINT);
    EXPECT_EQ(first.status(), 0);
}

} // namespace
