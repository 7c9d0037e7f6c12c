// A sound server that dies or hangs: no call waits for it, calls fail with a
// code and words, a hung server leaves the engine answering from what the
// server said last, and the engine goes on once a server answers again.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EngineTestSupport.h"
#include "PulseServer.h"

namespace selvane::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kSine = {"module-sine-source source_name=sine rate=44100"};

bool startsWith(const char *text, const std::string &start)
{
    return text && std::string(text).rfind(start, 0) == 0;
}

TEST(EngineServerLoss, AServerThatDiesMidRecordingFailsCallsAndANewOneWorks)
{
    auto first = std::make_unique<PulseServer>(kSine);
    ASSERT_TRUE(first->running()) << first->error();
    const uint32_t handle = openAndStart("sine");
    ASSERT_NE(handle, 0u);
    ASSERT_GE(waitForBytes(handle, 8820), 8820u);

    first->kill();
    ASSERT_TRUE(
        eventually([&] { return BASS_ChannelGetData(handle, nullptr, 0) == ENGINE_DATA_FAILED; }));
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    EXPECT_TRUE(startsWith(BASS_ErrorGetText(), "the sound server went away"))
        << BASS_ErrorGetText();
    std::vector<float> spectrum = sentinelSpectrum();
    float level = 0.0f;
    EXPECT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_DATA_FAILED);
    EXPECT_EQ(BASS_ChannelGetLevelEx(handle, &level, 0.1f, 17), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    EXPECT_EQ(BASS_ChannelIsActive(handle), ENGINE_ACTIVE_STOPPED);
    DeviceInfo info{};
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, &info), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    EXPECT_TRUE(startsWith(BASS_ErrorGetText(), "the sound server cannot be reached: "))
        << "with the server's own words: " << BASS_ErrorGetText();
    EXPECT_EQ(BASS_RecordFree(), 1);
    EXPECT_EQ(BASS_RecordInit(0), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    first.reset();

    PulseServer second(kSine);
    ASSERT_TRUE(second.running()) << second.error();
    ASSERT_TRUE(eventually([] { return deviceNumber("sine") >= 0; })) << "reconnected on its own";
    const uint32_t again = openAndStart("sine");
    ASSERT_NE(again, 0u) << BASS_ErrorGetCode();
    EXPECT_GE(waitForBytes(again, ENGINE_SPECTRUM_BYTES), ENGINE_SPECTRUM_BYTES);
    EXPECT_EQ(BASS_ChannelGetData(again, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_SPECTRUM_BYTES);
    BASS_RecordFree();
}

// Every request to a stopped server would go unanswered, so each call that
// succeeds here was answered from the engine's own listing.
TEST(EngineServerLoss, AHungServerIsAnsweredFromWhatItSaidLast)
{
    PulseServer server({"module-sine-source source_name=low rate=44100 frequency=432",
                        "module-sine-source source_name=high rate=44100 frequency=440"});
    ASSERT_TRUE(server.running()) << server.error();
    const int high = deviceNumber("high");
    ASSERT_GE(high, 0) << "listed before the server hangs";

    server.suspend();
    EXPECT_EQ(deviceNumber("low"), high - 1);
    DeviceInfo info{};
    ASSERT_EQ(BASS_RecordGetDeviceInfo(high, &info), 1) << BASS_ErrorGetText();
    EXPECT_STREQ(info.driver, "high");
    EXPECT_NE(info.flags & ENGINE_DEVICE_ENABLED, 0u);
    ASSERT_EQ(BASS_RecordInit(high), 1) << BASS_ErrorGetText();
    EXPECT_EQ(BASS_RecordGetInputName(0), nullptr) << "no ports";
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_PARAMETER);
    const uint32_t handle = BASS_RecordStart(kRate, 1, 0, nullptr, nullptr);
    ASSERT_NE(handle, 0u) << BASS_ErrorGetText();
    ChannelInfo channel{};
    EXPECT_EQ(BASS_ChannelGetInfo(handle, &channel), 1);
    EXPECT_TRUE(eventually([&] { return BASS_ChannelIsActive(handle) == ENGINE_ACTIVE_STALLED; }))
        << "no audio arrives, and the server does not answer";

    server.resume();
    EXPECT_GE(waitForBytes(handle, ENGINE_SPECTRUM_BYTES), ENGINE_SPECTRUM_BYTES)
        << "the recording asked for while the server hung goes on";
    EXPECT_EQ(BASS_ChannelIsActive(handle), ENGINE_ACTIVE_RECORDING);
    BASS_RecordFree();
}

// The sine source delivers 2-second blocks: the pauses between them are no
// stall. A server that hangs mid-recording stalls it until it goes on.
TEST(EngineServerLoss, ARecordingStallsWhileItsServerHangs)
{
    PulseServer server(kSine);
    ASSERT_TRUE(server.running()) << server.error();
    const uint32_t handle = openAndStart("sine");
    ASSERT_NE(handle, 0u);
    constexpr uint32_t kTwoBlocks = 2 * 2 * 88200;
    bool everStalled = false;
    ASSERT_TRUE(eventually([&] {
        everStalled |= BASS_ChannelIsActive(handle) != ENGINE_ACTIVE_RECORDING;
        return BASS_ChannelGetData(handle, nullptr, 0) >= kTwoBlocks;
    }, 10s));
    EXPECT_FALSE(everStalled);

    server.suspend();
    EXPECT_TRUE(eventually([&] { return BASS_ChannelIsActive(handle) == ENGINE_ACTIVE_STALLED; }));
    server.resume();
    EXPECT_TRUE(
        eventually([&] { return BASS_ChannelIsActive(handle) == ENGINE_ACTIVE_RECORDING; }));
    BASS_RecordFree();
}

// The first call of the process waits (bounded) for the server's first
// answer; later calls do not, and the connection completes once the server
// goes on.
TEST(EngineServerLoss, AServerThatHangsBeforeItAnswersIsReachedOnceItGoesOn)
{
    PulseServer server(kSine);
    ASSERT_TRUE(server.running()) << server.error();
    server.suspend();
    DeviceInfo info{};
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, &info), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_TIMEOUT);
    EXPECT_STREQ(BASS_ErrorGetText(), "the sound server does not answer");
    EXPECT_EQ(BASS_RecordInit(0), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_TIMEOUT);
    server.resume();
    EXPECT_TRUE(eventually([&] { return BASS_RecordGetDeviceInfo(0, &info) == 1; }))
        << BASS_ErrorGetText();
}

} // namespace
} // namespace selvane::testing
