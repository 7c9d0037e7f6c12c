// The program's view of the engine: the binding over the real bass.dll and a
// private PulseAudio server.

#include "AudioEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "AnsiText.h"
#include "PulseServer.h"

namespace selvane {
namespace {

using namespace std::chrono_literals;

TEST(AudioEngineRecording, TheMeasurementGetsSpectraThroughTheBinding)
{
    // A private server offers a 432 Hz sine source and a null sink; the sink's monitor is a second
    // capture device. Its non-ASCII description checks that names pass through unchanged.
    testing::PulseServer server(
        {"module-sine-source source_name=sine432 rate=44100 frequency=432",
         "module-null-sink sink_name=out sink_properties=device.description=Küche"});
    ASSERT_TRUE(server.running()) << server.error();
    ASSERT_TRUE(server.setDefaultSource("sine432"));

    AudioEngine engine; // the program's folder: the built bass.dll
    std::vector<std::string> names;
    int defaultDevice = -1;
    DeviceInfo info{};
    // Devices are listed until recordGetDeviceInfo returns false; the one flagged default is
    // remembered.
    for (uint32_t n = 0; engine.recordGetDeviceInfo(n, &info); ++n) {
        names.push_back(ansiToString(info.name));
        if (info.flags & ENGINE_DEVICE_DEFAULT)
            defaultDevice = static_cast<int>(n);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Sine source at 432 Hz", "Monitor of Küche"}));
    ASSERT_EQ(defaultDevice, 0);

    ASSERT_EQ(engine.recordInit(defaultDevice), 1);
    // A second init of a device already open is refused and sets error code 14.
    EXPECT_EQ(engine.recordInit(defaultDevice), 0);
    EXPECT_EQ(engine.errorGetCode(), 14);
    EXPECT_EQ(engine.recordGetInputName(0), nullptr);
    const uint32_t handle = engine.recordStart(44100, 1, 0, nullptr, nullptr);
    ASSERT_NE(handle, 0u);
    ChannelInfo channel{};
    ASSERT_EQ(engine.channelGetInfo(handle, &channel), 1);
    EXPECT_EQ(channel.rate, 44100u);

    MeasurementAudio &audio = engine;
    // 20 s × 44100 samples × 2 bytes for 16-bit mono = 1,764,000 bytes.
    EXPECT_EQ(audio.channelSeconds2Bytes(handle, 20.0), 1'764'000u);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Waits, at most 5 s, until 65536 bytes are buffered, enough for one full spectrum request.
    while (audio.channelGetData(handle, nullptr, 0) < 65536 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    std::vector<float> frame(16385, 0.0f);
    ASSERT_EQ(audio.channelGetData(handle, frame.data(), kSpectrumRequest), 65536u);
    // The loudest bin is where the tone lands: 321 × 44100 / 32768 ≈ 432.0 Hz.
    EXPECT_EQ(std::max_element(frame.begin(), frame.end()) - frame.begin(), 321);

    float level = 0.0f;
    EXPECT_EQ(engine.channelGetLevelEx(handle, &level, 0.1f, 17), 1);
    EXPECT_NEAR(level, 0.5f, 0.02f);
    EXPECT_EQ(engine.recordFree(), 1);
    // After recordFree the handle is gone, so a data query on it fails.
    EXPECT_EQ(audio.channelGetData(handle, nullptr, 0), ENGINE_DATA_FAILED);
}

TEST(AnsiText, CopiesTheEnginesBytes)
{
    EXPECT_EQ(ansiToString(nullptr), "");
    EXPECT_EQ(ansiToString(""), "");
    EXPECT_EQ(ansiToString("Monitor of Küche"), "Monitor of Küche");
    const char text[] = "Line In";
    const std::string copy = ansiToString(text);
    // The copy has its own storage, so it stays valid after the engine's buffer changes.
    EXPECT_NE(static_cast<const void *>(copy.c_str()), static_cast<const void *>(text));
}

} // namespace
} // namespace selvane
