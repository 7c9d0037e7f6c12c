// The record streams the sound server runs for the engine: exactly one, on
// the device opened last, however quickly devices are changed, as
// `pactl list short source-outputs` shows them.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "PulseServer.h"

namespace selvane::testing {
namespace {

using Sources = std::vector<std::string>;

class EngineStreams : public ::testing::Test {
protected:
    PulseServer server{{"module-sine-source source_name=sine432 rate=44100 frequency=432",
                        "module-sine-source source_name=sine440 rate=44100 frequency=440"}};

    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(eventually([] { return deviceNumber("sine440") >= 0; }));
    }
    void TearDown() override { BASS_RecordFree(); }

    // The device change: the open device closed, `driver` opened and recorded.
    uint32_t change(const std::string &driver)
    {
        BASS_RecordFree();
        if (!BASS_RecordInit(deviceNumber(driver)))
            return 0;
        return BASS_RecordStart(kRate, 1, 0, nullptr, nullptr);
    }

    // Waits (bounded) until the server records exactly `expected`.
    ::testing::AssertionResult recordsOnly(const Sources &expected)
    {
        std::optional<Sources> seen;
        if (eventually([&] { return (seen = server.recordStreamSources()) == expected; }))
            return ::testing::AssertionSuccess();
        std::string listed;
        for (const std::string &source : seen.value_or(Sources{"(pactl failed)"}))
            listed += " " + source;
        return ::testing::AssertionFailure() << "the server records from:" << listed;
    }
};

// The server answers a new stream a moment after it is asked for; a stream
// closed before that answer must go all the same. A suspended server makes
// the moment as long as the test needs.
TEST_F(EngineStreams, AStreamClosedBeforeTheServerSetItUpGoesAway)
{
    server.suspend();
    ASSERT_NE(change("sine432"), 0u);
    const uint32_t handle = change("sine440");
    ASSERT_NE(handle, 0u);
    server.resume();

    EXPECT_TRUE(recordsOnly({"sine440"}));
    ASSERT_GE(waitForBytes(handle, ENGINE_SPECTRUM_BYTES), ENGINE_SPECTRUM_BYTES);
    std::vector<float> spectrum = sentinelSpectrum();
    ASSERT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_SPECTRUM_BYTES);
    EXPECT_EQ(peakCell(spectrum), 327) << "the audio is the chosen device's, 440 Hz";
    EXPECT_TRUE(recordsOnly({"sine440"}));

    BASS_RecordFree();
    EXPECT_TRUE(recordsOnly({}));
}

// Device changes as fast as a user can make them, and as start-up makes
// them (the default opened twice in a row).
TEST_F(EngineStreams, EveryDeviceChangeLeavesOneStreamOnTheChosenDevice)
{
    for (int round = 0; round < 20; ++round) {
        // Now and then the device just closed again, as start-up opens it.
        const std::string chosen = round % 3 == 0 ? "sine432" : "sine440";
        SCOPED_TRACE(round);
        ASSERT_NE(change(chosen), 0u);
        ASSERT_TRUE(recordsOnly({chosen}));
    }
    // The closed stream of a change made at once, with no wait between.
    ASSERT_NE(change("sine432"), 0u);
    ASSERT_NE(change("sine432"), 0u);
    EXPECT_TRUE(recordsOnly({"sine432"}));
}

} // namespace
} // namespace selvane::testing
