#include "MeasurementCycle.h"

#include "ReferenceSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace selvane {
namespace {

constexpr uint32_t kChannel = 7;
constexpr uint32_t kTransform = 65536;

// An engine that always has `waiting` bytes and hands out `frame` per
// spectrum request, at 88,200 bytes per second; the transforms overlapping
// those taken are the same frame. Byte reads take what they ask for, up to
// what waits.
struct ScriptedAudio : MeasurementAudio {
    uint32_t waiting = kTransform;
    uint32_t spectrumResult = kTransform;
    std::vector<float> frame = std::vector<float>(16384, 0.0f);
    int spectrumRequests = 0;
    std::vector<int> overlapRequests; // quarters asked for, in order
    std::vector<uint32_t> byteReads;  // lengths asked for, in order
    uint32_t bytesRead = 0;

    uint32_t channelGetData(uint32_t handle, void *buffer, uint32_t length) override
    {
        if (handle != kChannel)
            return 0xFFFFFFFF;
        if (length == 0)
            return waiting;
        if (length <= ENGINE_DATA_MAX_BYTES) {
            byteReads.push_back(length);
            const uint32_t taken = std::min(length, waiting);
            std::memset(buffer, 0x7F, taken); // no float the sum could take in
            bytesRead += taken;
            return taken;
        }
        for (int quarters = 1; quarters <= 3; ++quarters)
            if (length == spectrumBeforeRequest(quarters)) {
                overlapRequests.push_back(quarters);
                std::memcpy(buffer, frame.data(), frame.size() * sizeof(float));
                return kTransform;
            }
        EXPECT_EQ(length, kSpectrumRequest);
        ++spectrumRequests;
        if (spectrumResult == kTransform)
            std::memcpy(buffer, frame.data(), frame.size() * sizeof(float));
        return spectrumResult;
    }
    uint64_t channelSeconds2Bytes(uint32_t, double seconds) override
    {
        return static_cast<uint64_t>(seconds * 44100) * 2;
    }
};

struct RecordingControls : MeasurementControls {
    bool startEnabled = true, stopEnabled = false, timerEnabled = false;
    int timerInterval = 0;
    bool barVisible = false;
    float value = 0.0f, maximum = 110.0f;
    std::vector<float> values; // every value the bar was given
    std::string progressText = "%", frequencyText = "Freq";
    bool badge432 = false, badgeNo432 = false, noLabel = false;
    std::string toolTip;
    int selectInputHints = 0;

    void setStartEnabled(bool on) override { startEnabled = on; }
    void setStopEnabled(bool on) override { stopEnabled = on; }
    void setMeasureTimerEnabled(bool on) override { timerEnabled = on; }
    void setMeasureTimerInterval(int ms) override { timerInterval = ms; }
    void showProgressBar() override { barVisible = true; }
    float progressValue() const override { return value; }
    void setProgressValue(float v) override { values.push_back(value = v); }
    float progressMaximum() const override { return maximum; }
    void setProgressMaximum(float m) override { maximum = m; }
    void setProgressText(const std::string &t) override { progressText = t; }
    void setFrequencyText(const std::string &t) override { frequencyText = t; }
    void setBadge432Visible(bool on) override { badge432 = on; }
    void setBadgeNo432Visible(bool on) override { badgeNo432 = on; }
    void setNoLabelVisible(bool on) override { noLabel = on; }
    void setBadgeToolTip(const std::string &t) override { toolTip = t; }
    void showSelectInputHint() override { ++selectInputHints; }
};

class Cycle : public testing::Test {
protected:
    Cycle()
    {
        state.noteTable = buildNoteTable();
        state.sampleRate = 44100.0f;
        state.binWidth = 2.6914861f;
        state.recordChannel = kChannel;
        cycle.applyStartupDefaults();
    }

    // Ticks until the timer stops (or a bound); returns the ticks that took audio.
    int measure()
    {
        int transforms = 0;
        for (int guard = 0; controls.timerEnabled && guard < 100000; ++guard) {
            const int before = audio.spectrumRequests;
            cycle.tick();
            transforms += audio.spectrumRequests - before;
        }
        return transforms;
    }

    DetectorState state;
    ScriptedAudio audio;
    RecordingControls controls;
    MeasurementCycle cycle{state, audio, controls};
};

TEST_F(Cycle, StartupDefaults)
{
    EXPECT_EQ(state.captureSeconds, 20.0f);
    EXPECT_EQ(controls.timerInterval, 1);
    EXPECT_FALSE(controls.timerEnabled);
}

TEST_F(Cycle, TwentySecondsTakes27Transforms)
{
    cycle.start();
    EXPECT_FALSE(controls.startEnabled);
    EXPECT_TRUE(controls.stopEnabled);
    EXPECT_TRUE(controls.barVisible);

    cycle.tick();
    EXPECT_EQ(controls.progressText, "3.72%");
    EXPECT_EQ(state.bytesCollected, 65536);
    for (int i = 2; i <= 26; ++i)
        cycle.tick();
    EXPECT_EQ(controls.progressText, "96.60%");
    EXPECT_EQ(controls.value, 104.0f);
    EXPECT_TRUE(controls.timerEnabled);
    cycle.tick();
    EXPECT_EQ(controls.progressText, "100.31%");
    EXPECT_FALSE(controls.timerEnabled);

    std::vector<float> expected{0.0f};
    for (int i = 1; i <= 27; ++i)
        expected.push_back(4.0f * i);
    expected.push_back(110.0f);
    EXPECT_EQ(controls.values, expected);
    EXPECT_EQ(controls.maximum, 110.0f);
    EXPECT_EQ(state.bytesCollected, 0);
    EXPECT_TRUE(controls.startEnabled);
    EXPECT_FALSE(controls.stopEnabled);
}

TEST_F(Cycle, OneSecondTakesTwoTransforms)
{
    state.captureSeconds = 1.0f;
    cycle.start();
    cycle.tick();
    EXPECT_EQ(controls.progressText, "74.30%");
    cycle.tick();
    EXPECT_EQ(controls.progressText, "148.61%");
    EXPECT_FALSE(controls.timerEnabled);
    EXPECT_EQ(controls.values, (std::vector<float>{0.0f, 4.0f, 8.0f, 110.0f}));
}

TEST_F(Cycle, SilenceShowsNo432)
{
    cycle.start();
    EXPECT_EQ(measure(), 27);
    EXPECT_EQ(controls.frequencyText, "440");
    EXPECT_TRUE(controls.badgeNo432);
    EXPECT_TRUE(controls.noLabel);
    EXPECT_FALSE(controls.badge432);
    EXPECT_EQ(controls.toolTip, "No signal: the audio is silent");
}

TEST_F(Cycle, EnergyInCell160Shows432AndClearsTheSum)
{
    audio.frame[160] = 1.0f;
    cycle.start();
    measure();
    EXPECT_EQ(controls.frequencyText, "433.3006");
    EXPECT_TRUE(controls.badge432);
    EXPECT_FALSE(controls.badgeNo432);
    EXPECT_FALSE(controls.noLabel);
    // A steady line at cell 160 (215.33 Hz) is A3 of A4 = 430.66 Hz.
    EXPECT_EQ(controls.toolTip, "A4 = 430.66 ± 0.01 Hz, 37.1 cents below 440 Hz (confidence 100 %)\n"
                                "Reference found: 433.3006 Hz");
    for (float cell : state.spectrumSum)
        ASSERT_EQ(cell, 0.0f);

    // The next Start hides the verdict and resets both labels.
    cycle.start();
    EXPECT_FALSE(controls.badge432);
    EXPECT_EQ(controls.frequencyText, "Freq");
    EXPECT_EQ(controls.progressText, "%");
}

// A stopped measurement is discarded: the next verdict, the reference it
// shows and its tuning come from its own audio only.
// Start takes out what the channel recorded before it, a transform's worth
// at a time at most, before any spectrum: the measurement hears what plays
// from Start on.
TEST_F(Cycle, StartTakesOutWhatWasRecordedBeforeIt)
{
    audio.frame[160] = 1.0f;
    audio.waiting = 529200; // the engine's six seconds
    cycle.start();
    EXPECT_EQ(audio.bytesRead, 529200u);
    EXPECT_EQ(audio.spectrumRequests, 0);
    for (uint32_t length : audio.byteReads)
        EXPECT_LE(length, kTransform);
    EXPECT_EQ(state.bytesCollected, 0);

    cycle.tick();
    EXPECT_EQ(audio.bytesRead, 529200u) << "the tick takes spectra only";
    EXPECT_EQ(state.spectrumSum[160], 1.0f);
    cycle.stop();
    cycle.start();
    EXPECT_EQ(audio.bytesRead, 2 * 529200u) << "every Start";
}

TEST_F(Cycle, StopDiscardsTheStoppedMeasurement)
{
    audio.frame[160] = 1.0f;
    cycle.start();
    for (int i = 0; i < 5; ++i)
        cycle.tick();
    cycle.stop();
    EXPECT_EQ(state.bytesCollected, 0);
    EXPECT_EQ(controls.value, 0.0f);
    EXPECT_FALSE(controls.timerEnabled);
    EXPECT_EQ(controls.progressText, "18.58%"); // Stop leaves the labels
    for (float cell : state.spectrumSum)
        ASSERT_EQ(cell, 0.0f);
    EXPECT_TRUE(cycle.tuningSoFar().timeline.empty());

    audio.frame[160] = 0.0f;
    state.captureSeconds = 1.0f; // two silent transforms
    cycle.start();
    measure();
    EXPECT_EQ(controls.frequencyText, "440");
    EXPECT_TRUE(controls.badgeNo432);
    EXPECT_FALSE(controls.badge432);
    EXPECT_EQ(controls.toolTip, "No signal: the audio is silent");
}

// Every transform after the first is heard with the three that overlap it
// from the audio before it, a quarter of a transform apart, in the order
// they were heard.
TEST_F(Cycle, TheTuningHearsTheOverlappingTransformsToo)
{
    audio.frame[160] = 1.0f;
    state.captureSeconds = 2.0f;
    cycle.start();
    cycle.tick();
    EXPECT_TRUE(audio.overlapRequests.empty());
    EXPECT_EQ(cycle.tuningSoFar().timeline.size(), 1u);
    cycle.tick();
    EXPECT_EQ(audio.overlapRequests, (std::vector<int>{3, 2, 1}));
    cycle.tick();
    EXPECT_EQ(audio.overlapRequests, (std::vector<int>{3, 2, 1, 3, 2, 1}));
    EXPECT_FALSE(controls.timerEnabled);
    EXPECT_EQ(controls.toolTip.substr(0, 20), "A4 = 430.66 ± 0.01 ");
}

// The verdict follows the tuning estimate, not the reference search, which
// reads in steps of a cell and 2 to 5 cents high: a line at cell 161 (216.68
// Hz, the A3 of A4 = 433.36 Hz) is 432 though the search reads 436.0007; one
// at cell 159 (A4 = 427.97 Hz) is No432 though the search reads 430.6004;
// labelFreq still shows what the search found.
TEST_F(Cycle, TheVerdictFollowsTheTuningEstimate)
{
    const struct {
        int cell;
        bool badge432;
        const char *reference;
    } cases[] = {{161, true, "436.0007"}, {162, false, "438.7009"}, {159, false, "430.6004"}};
    for (const auto &c : cases) {
        audio.frame.assign(16384, 0.0f);
        audio.frame[c.cell] = 1.0f;
        state.captureSeconds = 2.0f; // three transforms: 1.5 s of steady pitch
        cycle.start();
        measure();
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(controls.badge432, c.badge432);
        EXPECT_EQ(controls.badgeNo432, !c.badge432);
        EXPECT_EQ(controls.frequencyText, c.reference);
    }
}

TEST_F(Cycle, LoweringTheLengthCompletesAtTheNextTransform)
{
    cycle.start();
    for (int i = 0; i < 5; ++i)
        cycle.tick();
    state.captureSeconds = 1.0f; // 88,200 bytes, already passed
    cycle.tick();
    EXPECT_FALSE(controls.timerEnabled);
    EXPECT_EQ(controls.progressText, "445.82%");
}

TEST_F(Cycle, TicksWithoutAudioChangeNothing)
{
    const struct { const char *name; uint32_t channel, waiting, spectrum; } cases[] = {
        {"no channel", 0, kTransform, kTransform},
        {"closed channel", 99, kTransform, kTransform},
        {"too little waiting", kChannel, kTransform - 2, kTransform},
        {"nothing taken", kChannel, kTransform, 0},
        {"spectrum request fails", kChannel, kTransform, 0xFFFFFFFF}};
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        state.recordChannel = c.channel;
        audio.waiting = c.waiting;
        audio.spectrumResult = c.spectrum;
        audio.frame[160] = 1.0f;
        state.recordChannel = kChannel;
        cycle.start();
        state.recordChannel = c.channel; // lost or changed after Start
        for (int i = 0; i < 50; ++i)
            cycle.tick();
        EXPECT_EQ(state.bytesCollected, 0);
        EXPECT_EQ(controls.value, 0.0f);
        EXPECT_EQ(controls.progressText, "%");
        EXPECT_EQ(state.spectrumSum[160], 0.0f);
        EXPECT_TRUE(controls.timerEnabled);
        cycle.stop();
    }
}

TEST_F(Cycle, StartWithoutALiveChannelShowsTheHintAndStartsNothing)
{
    for (uint32_t channel : {0u, 99u}) {
        SCOPED_TRACE(channel);
        state.recordChannel = channel;
        controls.progressText = "96.60%";
        controls.badge432 = true;
        cycle.start();
        EXPECT_EQ(controls.selectInputHints, channel == 0 ? 1 : 2);
        EXPECT_TRUE(controls.startEnabled);
        EXPECT_FALSE(controls.stopEnabled);
        EXPECT_FALSE(controls.timerEnabled);
        EXPECT_EQ(controls.progressText, "96.60%") << "the last result stays";
        EXPECT_TRUE(controls.badge432);
    }
}

TEST_F(Cycle, LastCellStaysZero)
{
    audio.frame.assign(16384, 1.0f);
    cycle.start();
    for (int i = 0; i < 10; ++i) {
        cycle.tick();
        ASSERT_EQ(state.spectrumSum[16384], 0.0f);
    }
    EXPECT_EQ(state.spectrumSum[16383], 10.0f);
}

TEST_F(Cycle, LongLengthWidensTheBarSoItEndsFull)
{
    state.captureSeconds = 60.0f; // 5,292,000 bytes: 81 transforms
    cycle.start();
    EXPECT_EQ(measure(), 81);
    EXPECT_EQ(controls.maximum, 81 * 4.0f + 2.0f);
    EXPECT_EQ(controls.values[80], 320.0f);
    EXPECT_EQ(controls.values.back(), controls.maximum);
    for (float v : controls.values)
        EXPECT_LE(v, controls.maximum);

    // A short measurement afterwards gets the normal range back.
    state.captureSeconds = 1.0f;
    cycle.start();
    measure();
    EXPECT_EQ(controls.maximum, 110.0f);
    EXPECT_EQ(controls.values.back(), 110.0f);
}

TEST_F(Cycle, ByteCountsPastTheSignedRangeAreClamped)
{
    // 1e9 s is far past 2^31 bytes: the target is clamped to INT32_MAX instead
    // of wrapping into a small or negative count that would end at once.
    state.captureSeconds = 1e9f;
    cycle.start();
    cycle.tick();
    EXPECT_TRUE(controls.timerEnabled);
    EXPECT_EQ(controls.progressText, "0.00%");

    // Near the limit the count saturates and completes rather than wrapping.
    state.bytesCollected = 2147483647 - 100;
    cycle.tick();
    EXPECT_FALSE(controls.timerEnabled);
    EXPECT_EQ(controls.progressText, "100.00%");
}

} // namespace
} // namespace selvane
