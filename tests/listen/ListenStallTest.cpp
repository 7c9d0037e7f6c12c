// Listening through stalls, as a loaded machine or a hung server has them:
// selvane-listen (the program as a user runs it) or the sound server is
// stopped (SIGSTOP) for 0.1 to 10 s, again and again, and each time sound
// must come out of the real output again and stay. Dropouts during a stall
// are expected; silence after it is the fault.

#include "ListenAudio.h"
#include "ListenServer.h"

#include "ChildProcess.h"
#include "VirtualOutput.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <thread>

using namespace selvane;
using namespace selvane::listentest;

namespace {

constexpr double kRate = 44100.0;
constexpr double kSound =
    3000.0; // RMS of 16-bit samples: the 12,000-amplitude sine, shifted, with gaps
constexpr auto kLimit = std::chrono::seconds(20);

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

std::vector<int16_t> sine(double frequency, double seconds)
{
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(
            12000.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / kRate)));
    return samples;
}

// The last half second at the output holds sound, and was recorded after
// `since` samples.
bool soundSince(const StreamRecorder &out, size_t since)
{
    return out.received() >= since + static_cast<size_t>(0.5 * kRate) &&
           rms(out.latest(0.5)) >= kSound;
}

enum class Stalled { Program, Server };

struct StallCase {
    const char *name;
    Stalled who;
    std::vector<double> seconds; // one stall after another
};

void PrintTo(const StallCase &c, std::ostream *out) { *out << c.name; }

class Stalls : public ::testing::TestWithParam<StallCase> {};

TEST_P(Stalls, SoundComesBackAfterEachAndStays)
{
    const StallCase &c = GetParam();
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    const auto log = server.runtimeDir() / "listen.log";
    const pid_t listen = selvane::testing::spawnProcess({SELVANE_LISTEN, "-q"}, {}, log);
    ASSERT_GT(listen, 0);
    const auto sinks = [&] { return server.sinks(); };
    ASSERT_TRUE(eventually([&] {
        const auto names = sinks();
        return std::find(names.begin(), names.end(), listen::kVirtualSinkName) != names.end();
    }));
    StreamPlayer player(listen::kVirtualSinkName, sine(440.0, 1.0));
    StreamRecorder in(std::string(listen::kVirtualSinkName) + ".monitor");
    StreamRecorder out("out.monitor");
    ASSERT_TRUE(eventually([&] { return soundSince(out, 0); })) << out.error() << player.error();
    // What was played arrives: the input's level, for the messages.
    const auto input = [&] {
        return "; the input's level " + std::to_string(rms(in.latest(0.5))) + player.error() +
               in.error() + out.error();
    };

    const pid_t stalled = c.who == Stalled::Program ? listen : server.pid();
    for (const double seconds : c.seconds) {
        ::kill(stalled, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        ::kill(stalled, SIGCONT);
        const size_t resumed = out.received();
        EXPECT_TRUE(eventually([&] { return soundSince(out, resumed); }))
            << "no sound after a stall of " << seconds << " s" << input();
        const size_t back = out.received();
        // Silent for good was the fault: it stays.
        ASSERT_TRUE(eventually([&] { return out.received() >= back + 3 * kRate; }));
        EXPECT_GE(rms(out.latest(0.5)), kSound)
            << "silent again after a stall of " << seconds << " s" << input();
    }
    // It did not only make sound: the sound is the shifted sine.
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(out.latest(1.0), kRate)), 0.0, 1.0);
    ::kill(listen, SIGTERM);
    const auto status = selvane::testing::waitForExit(listen, kLimit);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

INSTANTIATE_TEST_SUITE_P(
    OfEither, Stalls,
    ::testing::Values(
        StallCase{"Program", Stalled::Program, {0.12, 0.3, 0.5, 0.12, 0.3, 0.5, 1.0, 3.0, 10.0}},
        StallCase{"Server", Stalled::Server, {0.12, 0.5, 1.0, 3.0, 10.0}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
