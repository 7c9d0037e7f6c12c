// What the real window records, over the real engine and a private sound
// server: one record stream, on the device chosen, from start-up on; and a
// measurement of what plays from Start on, not what was buffered before.
#include "LiveWindow.h"

#include "PulseServer.h"
#include "TestSignals.h"

#include <QComboBox>
#include <QPushButton>

namespace selvane::test {
namespace {

using selvane::testing::PulseServer;
using Sources = std::vector<std::string>;

// Waits (bounded) until the server records exactly from `expected`.
::testing::AssertionResult recordsOnly(PulseServer &server, const Sources &expected)
{
    std::optional<Sources> seen;
    if (waitFor([&] { return (seen = server.recordStreamSources()) == expected; }))
        return ::testing::AssertionSuccess();
    std::string listed;
    for (const std::string &source : seen.value_or(Sources{"(pactl failed)"}))
        listed += " " + source;
    return ::testing::AssertionFailure() << "the server records from:" << listed;
}

// Start-up opens the default device twice (once as the list selects it,
// once more at its end); each device change closes one stream and opens
// another, and a second pick at once closes a stream the server has not set
// up yet. The server must be left with one, on the device chosen.
TEST(LiveStart, StartUpAndEveryDeviceChangeLeaveOneStreamOnTheChosenDevice)
{
    PulseServer server({sineSource("low", 432), sineSource("high", 440)});
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "low"));
    EXPECT_TRUE(recordsOnly(server, {"low"})) << "after start-up";

    auto *devices = control<QComboBox>(live.window, "comboDevice");
    ASSERT_EQ(devices->count(), 2);
    for (int change = 1; change <= 6; ++change) {
        SCOPED_TRACE(change);
        const int other = 1 - devices->currentIndex();
        for (int pick = 0; pick < change % 2 + 1; ++pick)
            pickDevice(devices, other); // every other round twice
        EXPECT_TRUE(recordsOnly(server, {other == 0 ? "low" : "high"}));
    }
}

// The source plays 440 Hz until Start and 432 Hz from then on. The engine
// holds the newest seconds of what it recorded; none of the 440 Hz may
// reach the measurement.
TEST(LiveStart, TheMeasurementHearsWhatPlaysFromStartOn)
{
    PulseServer server;
    ASSERT_TRUE(server.addPipeSource("music")) << server.error();
    LiveWindow live;
    ASSERT_TRUE(live.startOver(server, "music"));
    const uint32_t channel = live.window.detectorState().recordChannel;
    ASSERT_NE(channel, 0u);

    constexpr uint32_t kBefore = 4 * 88200; // four seconds, well within the engine's six
    ASSERT_TRUE(server.writeToPipe("music", selvane::testing::sineSamples(440, 0.5, 4.0)));
    ASSERT_TRUE(waitFor([&] { return live.engine.channelGetData(channel, nullptr, 0) >= kBefore; }))
        << "the engine holds the audio played before Start";

    const std::vector<int16_t> after = selvane::testing::sineSamples(432, 0.5, 3.0);
    bool fed = false;
    auto feed = [&] {
        if (!fed)
            fed = server.writeToPipe("music", after);
    };
    ASSERT_TRUE(live.measure("2", feed));
    EXPECT_EQ(live.frequencyText(), QLatin1String("433.3006")) << "the 432 Hz sine's reading";
    EXPECT_TRUE(live.shows("Img432"));
    EXPECT_FALSE(live.shows("Img432No"));
}

} // namespace
} // namespace selvane::test
