// Recording, spectra and levels against a private PulseAudio server, through
// the exported functions of bass.dll.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "EngineTestSupport.h"
#include "PulseServer.h"
#include "TestSignals.h"

namespace selvane::testing {
namespace {

class EngineRecording : public ::testing::Test {
protected:
    // Every test here starts its own server, so the fixture only closes the device afterwards.
    void TearDown() override { BASS_RecordFree(); }
};

// A sine source at each frequency: the spectrum peaks at the sine's cell.
struct SineCase {
    int hz;
    int cell; // round(hz × 32768 / 44100)
    friend std::ostream &operator<<(std::ostream &out, const SineCase &c)
    {
        return out << c.hz << " Hz";
    }
};

class EngineSineRecording : public EngineRecording,
                            public ::testing::WithParamInterface<SineCase> {};

TEST_P(EngineSineRecording, SpectrumPeaksAtTheSinesCell)
{
    const auto [hz, cell] = GetParam();
    // The source is named after its frequency, e.g. "sine432".
    const std::string source = "sine" + std::to_string(hz);
    PulseServer server({"module-sine-source source_name=" + source +
                        " rate=44100 frequency=" + std::to_string(hz)});
    ASSERT_TRUE(server.running()) << server.error();
    const uint32_t handle = openAndStart(source);
    ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();

    ChannelInfo info{};
    ASSERT_EQ(BASS_ChannelGetInfo(handle, &info), 1);
    EXPECT_EQ(info.rate, kRate);
    EXPECT_EQ(info.bufferBytes, kRingBytes);

    // Waits for one transform's worth of audio, so the spectrum call below cannot fail for lack of
    // data.
    ASSERT_GE(waitForBytes(handle, ENGINE_SPECTRUM_BYTES), ENGINE_SPECTRUM_BYTES);
    std::vector<float> spectrum = sentinelSpectrum();
    ASSERT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_SPECTRUM_BYTES);
    EXPECT_EQ(spectrum[16384], kSentinel) << "the cell past the last one is not written";
    // Cleared before the peak search so the sentinel cannot win it.
    spectrum[16384] = 0.0f;
    // 432 × 32768 / 44100 ≈ 321.0 and 440 gives ≈ 326.9, hence cells 321 and 327.
    EXPECT_EQ(peakCell(spectrum), cell);
    EXPECT_NEAR(spectrum[cell], 0.5f, 0.05f) << "the source plays at half of full scale";

    float level = 0.0f;
    ASSERT_EQ(BASS_ChannelGetLevelEx(handle, &level, 0.1f, 17), 1);
    EXPECT_NEAR(level, 0.5f, 0.02f);
}

// Test names come out as "432Hz" and "440Hz".
INSTANTIATE_TEST_SUITE_P(Pitches, EngineSineRecording,
                         ::testing::Values(SineCase{432, 321}, SineCase{440, 327}),
                         [](const auto &info) { return std::to_string(info.param.hz) + "Hz"; });

// A pipe source plays exactly what the test writes, as fast as it is written.
class EnginePipeRecording : public EngineRecording {
protected:
    // A server with no modules. SetUp adds the pipe source and starts recording from it, so each
    // test begins with nothing waiting.
    PulseServer server{{}};
    uint32_t handle = 0;

    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(server.addPipeSource("clip")) << server.error();
        handle = openAndStart("clip");
        ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();
    }

    void play(const std::vector<int16_t> &samples)
    {
        ASSERT_TRUE(server.writeToPipe("clip", samples)) << server.error();
    }

    // Plays `samples`, then waits until the engine has all of them.
    void playAndWait(const std::vector<int16_t> &samples, uint32_t bytesAfter)
    {
        play(samples);
        ASSERT_EQ(waitForBytes(handle, bytesAfter), bytesAfter);
    }

    float level()
    {
        // Starts at −1 so a failed call shows as a value no level can take.
        float value = -1.0f;
        EXPECT_EQ(BASS_ChannelGetLevelEx(handle, &value, 0.1f, 17), 1);
        return value;
    }
};

TEST_F(EnginePipeRecording, LevelsTakeNoAudio)
{
    // 1 s at amplitude 0.5 is 88200 bytes, and ten level reads must leave all of it waiting.
    playAndWait(sineSamples(440, 0.5, 1.0), 88200);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(level(), 0.5f, 0.001f);
    EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, 0), 88200u);
}

TEST_F(EnginePipeRecording, LevelIsTheLargestAbsoluteSampleOfTheNewestTenthOfASecond)
{
    // First 30000 samples (60000 bytes) of a 0.9 sine, then 4410 quiet samples (0.1 s, 8820 bytes)
    // whose peaks are −24576 and 3000.
    playAndWait(sineSamples(440, 0.9, 30000.0 / kRate), 60000);
    std::vector<int16_t> negativePeak(4410, 0);
    negativePeak[2000] = -24576; // -0.75; the positive side stays lower
    negativePeak[3000] = 3000;
    playAndWait(negativePeak, 60000 + 8820);
    // |−24576| / 32768 = 0.75. The window takes absolute values over the newest 4410 samples only.
    EXPECT_FLOAT_EQ(level(), 0.75f) << "the louder sine before it is older than 0.1 s";

    // Taking a transform takes the peak sample too; the level still sees it.
    std::vector<float> spectrum = sentinelSpectrum();
    ASSERT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_SPECTRUM_BYTES);
    // A transform consumes 32768 samples, or 65536 bytes, so 68820 − 65536 = 3284 bytes remain.
    EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, 0), 60000u + 8820u - 65536u);
    EXPECT_FLOAT_EQ(level(), 0.75f);

    std::vector<int16_t> fullScale(4410, 0);
    fullScale[10] = -32768;
    play(fullScale);
    // −32768 reads as exactly 1.0. waitForLevel polls until the new samples arrive.
    EXPECT_FLOAT_EQ(waitForLevel(handle, 1.0f), 1.0f);
}

TEST_F(EnginePipeRecording, SpectrumTakesExactlyOneTransformOnlyWhenEnoughWaits)
{
    // 32768 samples make one transform. The first 30000 of them (60000 bytes) fall 5536 bytes
    // short.
    const std::vector<int16_t> sine = sineSamples(432, 0.5, 32768.0 / kRate);
    playAndWait(std::vector<int16_t>(sine.begin(), sine.begin() + 30000), 60000);

    std::vector<float> spectrum = sentinelSpectrum();
    EXPECT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), ENGINE_ERROR_NO_DATA);
    EXPECT_EQ(spectrum, sentinelSpectrum()) << "nothing written";
    EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, 0), 60000u) << "nothing taken";

    // The remaining 2768 samples complete the 65536 bytes, and the transform consumes all of them.
    playAndWait(std::vector<int16_t>(sine.begin() + 30000, sine.end()), 65536);
    EXPECT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_SPECTRUM_BYTES);
    EXPECT_EQ(peakCell(spectrum), 321);
    EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, 0), 0u);
}

TEST_F(EnginePipeRecording, ByteReadsTakeTheOldestWaitingSamplesWhole)
{
    // A ramp makes each sample equal to its position, so each read shows exactly which samples it
    // took.
    std::vector<int16_t> ramp(1000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i);
    playAndWait(ramp, 2000);

    std::vector<int16_t> taken(1000, -1);
    // 7 bytes hold three whole samples, which is 6 bytes, so the fourth slot keeps its −1.
    EXPECT_EQ(BASS_ChannelGetData(handle, taken.data(), 7), 6u) << "whole samples only";
    EXPECT_EQ(std::vector<int16_t>(taken.begin(), taken.begin() + 4),
              (std::vector<int16_t>{0, 1, 2, -1}));
    EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, 0), 1994u);

    EXPECT_EQ(BASS_ChannelGetData(handle, taken.data(), ENGINE_DATA_MAX_BYTES), 1994u)
        << "what waits, however much is asked for";
    // What remains starts at sample 3, so slot 996 holds the last sample, 999.
    EXPECT_EQ(taken[0], 3);
    EXPECT_EQ(taken[996], 999);
    EXPECT_EQ(BASS_ChannelGetData(handle, taken.data(), 2), 0u);
    EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, 0), 0u);
}

TEST_F(EnginePipeRecording, AFullBufferKeepsTheNewestAudio)
{
    // 3 s at 432 Hz, then 6.5 s at 440 Hz ending in a louder tenth of a
    // second that shows when everything has arrived: 3.5 s more than the
    // six-second ring holds.
    play(sineSamples(432, 0.5, 3.0));
    std::vector<int16_t> second = sineSamples(440, 0.5, 6.5);
    const std::vector<int16_t> loud = sineSamples(440, 0.9, 6.5);
    // The last 4410 samples are replaced by the louder sine at the same positions, so the phase
    // runs on unbroken.
    std::copy(loud.end() - 4410, loud.end(), second.end() - 4410);
    play(second);
    // Only the loud end can raise the level above 0.85, so all 9.5 s have arrived once it does.
    ASSERT_GT(waitForLevel(handle, 0.85f), 0.85f);

    EXPECT_EQ(BASS_ChannelGetData(handle, nullptr, 0), kRingBytes);
    ChannelInfo info{};
    ASSERT_EQ(BASS_ChannelGetInfo(handle, &info), 1);
    // 9.5 s were played into a 6-s ring, so 3.5 × 88200 = 308700 bytes were dropped.
    EXPECT_EQ(info.droppedBytes, 3.5 * 88200) << "the unread audio the ring overwrote";
    std::vector<float> spectrum = sentinelSpectrum();
    ASSERT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_SPECTRUM_BYTES);
    // The kept audio starts 3.5 s in, half a second into the 440-Hz part, so its first transform
    // peaks at cell 327.
    EXPECT_EQ(peakCell(spectrum), 327) << "the oldest audio kept is from the second tone";
}

// The sine source delivers its audio in blocks of 2 s. Taken at the
// measurement tick's pace, a default measurement's 27 transforms (20.06 s)
// come out whole: the ring never overwrites a block before it is read.
TEST_F(EngineRecording, TwoSecondBlocksAreTakenWholeAtTheMeasurementsPace)
{
    PulseServer server({"module-sine-source source_name=sine rate=44100 frequency=432"});
    ASSERT_TRUE(server.running()) << server.error();
    const uint32_t handle = openAndStart("sine");
    ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();

    const auto begin = std::chrono::steady_clock::now();
    std::vector<float> spectrum = sentinelSpectrum();
    int transforms = 0;
    // Polls what is waiting, takes a transform when one is there, and sleeps 1 ms otherwise. The
    // 40-s limit is about twice the audio's 20.06 s.
    while (transforms < 27 && std::chrono::steady_clock::now() - begin < std::chrono::seconds(40)) {
        const uint32_t waiting = BASS_ChannelGetData(handle, nullptr, 0);
        ASSERT_NE(waiting, ENGINE_DATA_FAILED) << BASS_ErrorGetCode();
        if (waiting >= ENGINE_SPECTRUM_BYTES &&
            BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM) == ENGINE_SPECTRUM_BYTES)
            ++transforms;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_EQ(transforms, 27);
    ChannelInfo info{};
    ASSERT_EQ(BASS_ChannelGetInfo(handle, &info), 1);
    EXPECT_EQ(info.droppedBytes, 0u);
    // Recorded for information: audio seconds delivered per wall-clock second, that is 27 × 32768
    // / 44100 divided by the elapsed time.
    RecordProperty("audio_seconds_per_second", std::to_string(27 * 32768 / 44100.0 / seconds));
}

TEST_F(EngineRecording, AMonitorRecordsWhatAnOutputPlays)
{
    // module-sine plays a 440-Hz tone into the null sink, and that sink's monitor source,
    // "out.monitor", records it.
    PulseServer server({"module-null-sink sink_name=out",
                        "module-sine sink=out frequency=440"});
    ASSERT_TRUE(server.running()) << server.error();
    const uint32_t handle = openAndStart("out.monitor");
    ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();
    ASSERT_GE(waitForBytes(handle, ENGINE_SPECTRUM_BYTES), ENGINE_SPECTRUM_BYTES);
    std::vector<float> spectrum = sentinelSpectrum();
    ASSERT_EQ(BASS_ChannelGetData(handle, spectrum.data(), ENGINE_DATA_SPECTRUM),
              ENGINE_SPECTRUM_BYTES);
    // Cleared so the sentinel is not taken for the peak.
    spectrum[16384] = 0.0f;
    EXPECT_EQ(peakCell(spectrum), 327);
}

TEST_F(EngineRecording, SecondsToBytesCountsWholeSamples)
{
    PulseServer server({"module-sine-source source_name=sine rate=44100"});
    ASSERT_TRUE(server.running()) << server.error();
    const uint32_t handle = openAndStart("sine");
    ASSERT_NE(handle, 0u);
    // A mono sample takes 2 bytes at 44100 Hz, so 20 s → 1764000 bytes and 2.5 s → 220500 bytes.
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, 20.0), 1'764'000u);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, 2.5), 220'500u);
    // NaN and negative times give 0, and a huge time is clamped to INT64_MAX − 1 instead of
    // overflowing.
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, std::nan("")), 0u);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, -3.0), 0u);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, 1e308), uint64_t{INT64_MAX} - 1);
}

} // namespace
} // namespace selvane::testing
