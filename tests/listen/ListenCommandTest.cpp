// selvane-listen as a user runs it: its errors, its help, and the sound
// server left as it was after a signal, or after a kill at the next start.

#include "ListenAudio.h"
#include "ListenServer.h"

#include "ChildProcess.h"
#include "Eventually.h"
#include "ListenSession.h"
#include "VirtualOutput.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

using namespace selvane;
using namespace selvane::listentest;
using selvane::testing::eventually;
extern char **environ;

using selvane::testing::spawnProcess;
using selvane::testing::waitForExit;

namespace {

constexpr auto kLimit = std::chrono::seconds(10);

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
        EXPECT_FALSE(server.hasSink(listen::kVirtualSinkName));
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
    EXPECT_FALSE(server.hasSink(listen::kVirtualSinkName));
    EXPECT_EQ(server.defaultSink(), "out");
}

INSTANTIATE_TEST_SUITE_P(Signals, Stopped, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto &info) { return std::string(sigabbrev_np(info.param)); });

TEST(Command, AKilledProcessesOutputIsRemovedAtTheNextStart)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    ListenRun killed(server.runtimeDir(), {"-q"});
    ASSERT_TRUE(eventually([&] { return server.hasSink(listen::kVirtualSinkName); }))
        << killed.output();
    ::kill(killed.pid, SIGKILL);
    waitForExit(killed.pid, kLimit);
    ASSERT_TRUE(server.hasSink(listen::kVirtualSinkName)); // left behind

    ListenRun next(server.runtimeDir(), {"-q"});
    ASSERT_TRUE(eventually([&] {
        return server.sinkProperty(listen::kVirtualSinkName, listen::kOwnerProperty) ==
               std::to_string(next.pid);
    })) << next.output();
    EXPECT_EQ(server.sinks().size(), 2u); // out and one selvane_432
    ::kill(next.pid, SIGTERM);
    EXPECT_EQ(next.status(), 0);
    EXPECT_FALSE(server.hasSink(listen::kVirtualSinkName));
}

// Whether `signal` waits to be taken by process `pid` (a zombie has none).
bool pending(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("ShdPnd:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// How a first run with --move ends badly, and how the next one starts.
struct LeftBehindCase {
    const char *name;
    std::vector<int> signals; // sent to the first run, one right after the other
    std::vector<std::string> nextArguments;
    const char *note; // what the next run says it put back; empty: nothing to put back
};

void PrintTo(const LeftBehindCase &c, std::ostream *out) { *out << c.name; }

class LeftBehind : public ::testing::TestWithParam<LeftBehindCase> {};

// Two players, on the default output and on another one; a run with --move
// takes both and the default. However it ends, and whatever the next run
// does, once that one ends by SIGTERM the default and every stream are
// where they began.
TEST_P(LeftBehind, TheDefaultAndEveryStreamEndWhereTheyBegan)
{
    const LeftBehindCase &c = GetParam();
    ListenServer server({"module-null-sink sink_name=other"});
    ASSERT_TRUE(server.running()) << server.error();
    StreamPlayer onDefault("out", std::vector<int16_t>(4410, 1000));
    StreamPlayer onOther("other", std::vector<int16_t>(4410, 1000));
    ASSERT_TRUE(eventually([&] { return server.streamSinks().size() == 2; }));
    const auto began = server.streamSinks();
    const auto allOnVirtual = [&] {
        size_t on = 0;
        for (const auto &[index, sink] : server.streamSinks())
            for (const auto &[player, first] : began)
                on += index == player && sink == listen::kVirtualSinkName;
        return on == began.size();
    };

    ListenRun first(server.runtimeDir(), {"--move", "-q"});
    ASSERT_TRUE(eventually([&] {
        return server.defaultSink() == listen::kVirtualSinkName && allOnVirtual();
    })) << first.output();
    for (int signal : c.signals) { // each one after the one before has arrived
        ASSERT_TRUE(eventually([&] { return !pending(first.pid, c.signals.front()); }));
        ::kill(first.pid, signal);
    }
    if (c.signals != std::vector<int>{SIGKILL}) // a caught signal ends it cleanly
        EXPECT_EQ(first.status(), 0) << first.output();
    else
        waitForExit(first.pid, kLimit);

    // Started all through (a stop while it starts gives the start up, and
    // with it the note).
    ListenRun next(server.runtimeDir(), c.nextArguments);
    ASSERT_TRUE(eventually([&] {
        return next.output().find("selvane-listen: playing") != std::string::npos;
    })) << next.output();
    ::kill(next.pid, SIGTERM);
    EXPECT_EQ(next.status(), 0) << next.output();
    if (*c.note)
        EXPECT_NE(next.output().find(std::string("selvane-listen: ") + c.note), std::string::npos)
            << next.output();
    else
        EXPECT_EQ(next.output().find("earlier run"), std::string::npos) << next.output();

    EXPECT_FALSE(server.hasSink(listen::kVirtualSinkName));
    EXPECT_EQ(server.defaultSink(), "out");
    EXPECT_EQ(server.streamSinks(), began);
}

constexpr const char *kAllPutBack =
    "an earlier run ended without cleaning up: its output selvane_432 is removed, "
    "out is the default output again, 2 streams are back on their outputs";

INSTANTIATE_TEST_SUITE_P(
    Endings, LeftBehind,
    ::testing::Values(
        LeftBehindCase{"KilledThenMove", {SIGKILL}, {"--move"}, kAllPutBack},
        LeftBehindCase{"KilledThenOutputAndMove", {SIGKILL}, {"--output", "out", "--move"},
                       kAllPutBack},
        LeftBehindCase{"KilledThenPlain", {SIGKILL}, {}, kAllPutBack},
        LeftBehindCase{"TwoInterruptsThenMove", {SIGINT, SIGINT}, {"--move"}, ""},
        LeftBehindCase{"TwoHangUpsThenMove", {SIGHUP, SIGHUP}, {"--move"}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A hung server (stopped) does not hold the stop up: the program ends
// without its answers, and what it asked for is done once the server goes
// on. Waiting for the answers took over 9 s here; the stop's own time is
// in listen_bench.
TEST(Command, AStopDoesNotWaitForAHungServer)
{
    ListenServer server({"module-null-sink sink_name=other"});
    ASSERT_TRUE(server.running()) << server.error();
    StreamPlayer player("other", std::vector<int16_t>(4410, 1000));
    ASSERT_TRUE(eventually([&] { return server.streamSinks().size() == 1; }));
    const auto began = server.streamSinks();
    ListenRun run(server.runtimeDir(), {"--move", "-q"});
    ASSERT_TRUE(eventually([&] {
        return server.defaultSink() == listen::kVirtualSinkName &&
               server.streamSinks().size() == 2; // the player, and our playback
    })) << run.output();

    server.suspend();
    ::kill(run.pid, SIGINT);
    const auto ended = waitForExit(run.pid, std::chrono::seconds(5));
    server.resume();
    ASSERT_TRUE(ended) << run.output();
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0) << run.output();
    EXPECT_TRUE(eventually([&] { return !server.hasSink(listen::kVirtualSinkName); }));
    EXPECT_EQ(server.defaultSink(), "out");
    EXPECT_EQ(server.streamSinks(), began);
}

// Whether process `pid` catches `signal` by now (its handlers are in).
bool catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Nor does a hung server hold up a stop while the program starts: it
// gives up waiting and ends as a stop ends it, without an error (waiting,
// it would have failed at the server's time limit, saying so).
TEST(Command, AStopDuringTheStartDoesNotWaitForAHungServer)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    server.suspend();
    ListenRun run(server.runtimeDir(), {"-q"});
    ASSERT_TRUE(eventually([&] { return catches(run.pid, SIGINT); }));
    ::kill(run.pid, SIGINT);
    EXPECT_EQ(run.status(), 0) << run.output();
    EXPECT_EQ(run.output(), "");
    server.resume();
}

std::vector<int16_t> sine(double frequency)
{
    std::vector<int16_t> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / 44100.0)));
    return samples;
}

// A run whose errors go to a terminal, as a user's do: its status line
// shows there.
struct TerminalRun {
    int terminal = -1;
    pid_t pid = -1;
    std::string seen; // all it wrote

    explicit TerminalRun(const std::vector<std::string> &arguments)
    {
        std::vector<std::string> words{SELVANE_LISTEN};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environment{"TERM=xterm"};
        for (char **each = environ; *each; ++each)
            if (std::string_view(*each).rfind("TERM=", 0) != 0)
                environment.emplace_back(*each);
        const auto pointers = [](std::vector<std::string> &texts) {
            std::vector<char *> list;
            for (std::string &text : texts)
                list.push_back(text.data());
            list.push_back(nullptr);
            return list;
        };
        std::vector<char *> argv = pointers(words), envp = pointers(environment);
        winsize size{};
        size.ws_col = 200; // the whole status fits
        size.ws_row = 24;
        int other = -1;
        if (::openpty(&terminal, &other, nullptr, nullptr, &size) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::setsid();
            ::dup2(other, STDOUT_FILENO);
            ::dup2(other, STDERR_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(other);
    }
    ~TerminalRun()
    {
        if (pid > 0 && !waitForExit(pid, std::chrono::milliseconds(0))) {
            ::kill(pid, SIGKILL);
            waitForExit(pid, kLimit);
        }
        if (terminal >= 0)
            ::close(terminal);
    }
    // Reads what it writes until `text` shows after `from` (bounded).
    bool shows(const std::string &text, size_t from = 0)
    {
        const auto end = std::chrono::steady_clock::now() + 3 * kLimit;
        while (seen.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pollfd ready{terminal, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(terminal, buffer, sizeof buffer);
            if (got <= 0)
                return false; // it ended
            seen.append(buffer, static_cast<size_t>(got));
        }
        return true;
    }
};

// The real output stops taking sound (the server suspends it) while a
// player goes on: the status line says so, and stops saying so once the
// output plays again.
TEST(Command, TheStatusLineWarnsWhileNoSoundComesOut)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    TerminalRun run({});
    ASSERT_GT(run.pid, 0);
    ASSERT_TRUE(run.shows("assumed, measuring -> 432 Hz")) << run.seen; // nothing plays yet
    StreamPlayer player(listen::kVirtualSinkName, sine(440.0));
    ASSERT_TRUE(run.shows(" measured -> 432 Hz")) << run.seen; // sound comes through
    const std::string warning = std::string("warning: ") + listen::kSilentOutputWarning + "; A4 ";

    ASSERT_TRUE(server.pactl({"suspend-sink", "out", "1"})) << server.error();
    const size_t suspended = run.seen.size();
    ASSERT_TRUE(run.shows(warning, suspended)) << run.seen.substr(suspended);
    ASSERT_TRUE(server.pactl({"suspend-sink", "out", "0"})) << server.error();
    const size_t resumed = run.seen.size();
    // The next line without it.
    ASSERT_TRUE(run.shows("\rA4 ", resumed)) << run.seen.substr(resumed);
    ::kill(run.pid, SIGTERM);
    const auto ended = waitForExit(run.pid, kLimit);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(*ended) && WEXITSTATUS(*ended) == 0);
}

TEST(Command, ARunningOneIsNotDisturbedByASecond)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    ListenRun first(server.runtimeDir(), {"-q"});
    ASSERT_TRUE(eventually([&] { return server.hasSink(listen::kVirtualSinkName); }))
        << first.output();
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
