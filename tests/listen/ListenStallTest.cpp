// Listening through stalls, as a loaded machine or a hung server has them:
// selvane-listen (the program as a user runs it) or the sound server is
// stopped (SIGSTOP) for 0.1 to 10 s, again and again, and each time sound
// must come out of the real output again and stay. Dropouts during a stall
// are expected; silence after it is the fault.

#include "ListenAudio.h"
#include "ListenServer.h"

#include "ChildProcess.h"
#include "Eventually.h"
#include "ListenSession.h"
#include "StartError.h"
#include "VirtualOutput.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <thread>

using namespace selvane;
using namespace selvane::listentest;
using selvane::testing::eventually;

namespace {

constexpr double kRate = 44100.0;
constexpr double kSound =
    3000.0; // RMS of 16-bit samples: the 12,000-amplitude sine, shifted, with gaps
constexpr auto kLimit = std::chrono::seconds(20);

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
    ASSERT_TRUE(eventually([&] { return server.hasSink(listen::kVirtualSinkName); }));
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

// A gap is a dropout where it is heard: the same stalls of the server
// (1.5 s, so the playback surely runs dry) count none while only silence
// goes through, as before a player's first sound, and do count in sound.
TEST(StallDropouts, CountInSoundOnly)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    listen::ListenSession session({});
    ASSERT_EQ(startError(session), "");
    StreamRecorder out("out.monitor");
    const auto stall = [&] {
        server.suspend();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        server.resume();
        const size_t resumed = out.received();
        return eventually([&] { return out.received() >= resumed + static_cast<size_t>(kRate); });
    };
    ASSERT_TRUE(out.waitFor(1.0, kLimit)) << out.error();
    for (int each = 0; each < 3; ++each)
        ASSERT_TRUE(stall()) << "the output did not go on after a stall" << out.error();

    const size_t silent = out.received();
    StreamPlayer player(listen::kVirtualSinkName, sine(440.0, 1.0));
    ASSERT_TRUE(eventually([&] { return soundSince(out, silent); })) << player.error();
    EXPECT_EQ(session.status().underruns, 0u) << "dropouts counted in silence";

    ASSERT_TRUE(stall()) << out.error();
    EXPECT_TRUE(eventually([&] { return session.status().underruns > 0; }))
        << "no dropout counted in sound";
}

} // namespace
