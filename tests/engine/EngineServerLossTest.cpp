// A sound server that dies or hangs: calls fail with a code, nothing
// crashes or waits without end, and the engine recovers once a server is back.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "EngineTestSupport.h"
#include "PulseServer.h"

namespace selvane::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kSine = {"module-sine-source source_name=sine rate=44100"};

// Polls (bounded) until the bytes-waiting query fails.
bool waitUntilChannelFails(uint32_t handle)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (BASS_ChannelGetData(handle, nullptr, 0) != ENGINE_DATA_FAILED)
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        else
            std::this_thread::sleep_for(10ms);
    return true;
}

TEST(EngineServerLoss, AServerThatDiesMidRecordingFailsCallsAndANewOneWorks)
{
    auto first = std::make_unique<PulseServer>(kSine);
    ASSERT_TRUE(first->running()) << first->error();
    const uint32_t handle = openAndStart("sine");
    ASSERT_NE(handle, 0u);
    ASSERT_GE(waitForBytes(handle, 8820), 8820u);

    first->kill();
    ASSERT_TRUE(waitUntilChannelFails(handle));
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    std::vector<float> spectrum = sentinelSpectrum();
    float level = 0.0f;
    EXPECT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_DATA_FAILED);
    EXPECT_EQ(BASS_ChannelGetLevelEx(handle, &level, 0.1f, 17), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    DeviceInfo info{};
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, &info), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    EXPECT_EQ(BASS_RecordFree(), 1);
    EXPECT_EQ(BASS_RecordInit(0), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_SERVER);
    first.reset();

    PulseServer second(kSine);
    ASSERT_TRUE(second.running()) << second.error();
    const uint32_t again = openAndStart("sine");
    ASSERT_NE(again, 0u) << BASS_ErrorGetCode();
    EXPECT_GE(waitForBytes(again, ENGINE_SPECTRUM_BYTES), ENGINE_SPECTRUM_BYTES);
    EXPECT_EQ(BASS_ChannelGetData(again, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_SPECTRUM_BYTES);
    BASS_RecordFree();
}

TEST(EngineServerLoss, AHungServerTimesOutAndAnswersAgainOnceItGoesOn)
{
    PulseServer server(kSine);
    ASSERT_TRUE(server.running()) << server.error();
    ASSERT_GE(deviceNumber("sine"), 0) << "connected before the server hangs";

    server.suspend();
    DeviceInfo info{};
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, &info), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_TIMEOUT);
    EXPECT_EQ(BASS_RecordInit(0), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_TIMEOUT);

    server.resume();
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, &info), 1) << BASS_ErrorGetCode();
}

TEST(EngineServerLoss, ConnectingToAHungServerTimesOut)
{
    PulseServer server(kSine);
    ASSERT_TRUE(server.running()) << server.error();
    server.suspend();
    DeviceInfo info{};
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, &info), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_TIMEOUT);
    server.resume();
    EXPECT_EQ(BASS_RecordGetDeviceInfo(0, &info), 1) << BASS_ErrorGetCode();
}

} // namespace
} // namespace selvane::testing
