// What listening changes on the sound server, and how it is put back: the
// virtual output, streams moved onto it, the real output going away.

#include "ListenAudio.h"
#include "ListenServer.h"

#include "Eventually.h"
#include "ListenSession.h"
#include "StartError.h"
#include "VirtualOutput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>

using namespace selvane;
using namespace selvane::listentest;
using selvane::testing::eventually;

namespace {

bool has(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The sink the one stream not of ours is on: the test's player.
std::string sinkOfPlayer(ListenServer &server, uint32_t player)
{
    // Gives an empty string when the player's stream is no longer listed.
    for (const auto &[index, sink] : server.streamSinks())
        if (index == player)
            return sink;
    return {};
}

// The session runs in the test process itself, so its owner property must be this process's pid.
TEST(ListenSetup, TheVirtualOutputIsMarkedAsOursAndGoesAtStop)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    listen::ListenSession session({});
    ASSERT_EQ(startError(session), "");
    EXPECT_TRUE(has(server.sinks(), listen::kVirtualSinkName));
    EXPECT_EQ(server.sinkProperty(listen::kVirtualSinkName, "device.description"),
              listen::kVirtualSinkDescription);
    EXPECT_EQ(server.sinkProperty(listen::kVirtualSinkName, listen::kOwnerProperty),
              std::to_string(getpid()));
    EXPECT_EQ(session.status().output, "out");
    EXPECT_EQ(server.defaultSink(), "out"); // without moving, the default stays

    session.stop();
    // The sink is checked right after stop, with no waiting.
    EXPECT_FALSE(has(server.sinks(), listen::kVirtualSinkName));
}

TEST(ListenSetup, MovedStreamsAndTheDefaultGoBackAtStop)
{
    // The player starts on "other", not the default, so putting it back shows it returns to its
    // own sink and not merely to "out".
    ListenServer server({"module-null-sink sink_name=other"});
    ASSERT_TRUE(server.running()) << server.error();
    StreamPlayer player("other", std::vector<int16_t>(4410, 1000));
    ASSERT_TRUE(eventually([&] { return server.streamSinks().size() == 1; }));
    // The player is the only stream before the session starts, so the first entry is its own.
    const uint32_t playerIndex = server.streamSinks().front().first;

    listen::ListenOptions options;
    options.moveStreams = true;
    listen::ListenSession session(options);
    ASSERT_EQ(startError(session), "");
    EXPECT_EQ(server.defaultSink(), listen::kVirtualSinkName);
    EXPECT_EQ(sinkOfPlayer(server, playerIndex), listen::kVirtualSinkName);

    session.stop();
    EXPECT_EQ(server.defaultSink(), "out");
    // The player must be back on "other", not on the restored default "out".
    EXPECT_EQ(sinkOfPlayer(server, playerIndex), "other");
    EXPECT_FALSE(has(server.sinks(), listen::kVirtualSinkName));
}

// A stop does not wait for the server to remove the output; a start right
// after one (the window's item off and on) waits until it has.
TEST(ListenSetup, StartsAgainRightAfterAStop)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    listen::ListenSession session({});
    // Each start follows the previous stop at once, so every start has to wait out the removal
    // still under way.
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(startError(session), "") << "round " << round;
        session.stop();
    }
    ASSERT_EQ(startError(session), "");
    // Exactly one virtual sink must remain, listed after "out", so no earlier round left one
    // behind.
    EXPECT_EQ(server.sinks(), (std::vector<std::string>{"out", listen::kVirtualSinkName}));
}

TEST(ListenSetup, FollowsTheDefaultWhenTheRealOutputGoesAway)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    // With "spare" also present, ending up on "out" shows the session follows the default rather
    // than just any other sink.
    const auto spare = server.loadModule("module-null-sink", "sink_name=spare");
    const auto output = server.loadModule("module-null-sink", "sink_name=speakers");
    ASSERT_TRUE(spare && output) << server.error();
    listen::ListenOptions options;
    options.output = "speakers";
    listen::ListenSession session(options);
    ASSERT_EQ(startError(session), "");

    ASSERT_TRUE(server.pactl({"unload-module", std::to_string(*output)}));
    listen::ListenSession::Event event;
    // The lambda assigns each polled event, so `event` holds the first event that carries a
    // message.
    ASSERT_TRUE(eventually([&] { return !(event = session.poll()).message.empty(); }));
    EXPECT_FALSE(event.ended) << event.message;
    EXPECT_EQ(event.message, "the output speakers went away; playing into out now");
    EXPECT_EQ(session.status().output, "out");
    // The only stream left is the session's own playback, which must now be on "out".
    const auto streams = server.streamSinks();
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams.front().second, "out");
}

TEST(ListenSetup, EndsWhenNoOtherOutputIsLeft)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    listen::ListenSession session({});
    ASSERT_EQ(startError(session), "");
    std::string modules;
    ASSERT_TRUE(server.pactl({"list", "short", "modules"}, &modules));
    const size_t at = modules.find("sink_name=out");
    ASSERT_NE(at, std::string::npos);
    // rfind gives the newline before the match, and + 1 gives the start of that line; if the match
    // is on the first line, npos + 1 wraps to 0. The module's index is the first tab-separated
    // field.
    const std::string line = modules.substr(modules.rfind('\n', at) + 1);
    ASSERT_TRUE(server.pactl({"unload-module", line.substr(0, line.find('\t'))}));

    listen::ListenSession::Event event;
    // With no sink left to follow, the session must end by itself and remove its virtual output.
    ASSERT_TRUE(eventually([&] { return (event = session.poll()).ended; }));
    EXPECT_EQ(event.message, "the output out went away, and no other output is left");
    EXPECT_FALSE(has(server.sinks(), listen::kVirtualSinkName));
}

struct RefusedCase {
    const char *name;
    const char *output;
    const char *message;
};

void PrintTo(const RefusedCase &c, std::ostream *out) { *out << c.name; }

class Refused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(Refused, SaysWhyAndLeavesNothingBehind)
{
    ListenServer server;
    ASSERT_TRUE(server.running()) << server.error();
    listen::ListenOptions options;
    options.output = GetParam().output;
    listen::ListenSession session(options);
    EXPECT_EQ(startError(session), GetParam().message);
    // A refused start must create no virtual sink, so only "out" is left.
    EXPECT_EQ(server.sinks(), std::vector<std::string>{"out"});
}

// "ItsOwn" names the virtual output itself as the output, which the session refuses.
INSTANTIATE_TEST_SUITE_P(
    Outputs, Refused,
    ::testing::Values(RefusedCase{"Unknown", "nowhere", "no output named nowhere (outputs: out)"},
                      RefusedCase{"ItsOwn", "selvane_432",
                                  "cannot play into its own output selvane_432"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
