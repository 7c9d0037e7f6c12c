// `--seconds 20` against the live measurement: the same samples go through
// the window's measurement cycle (its tick, its completion) with an engine
// that hands out their spectra, and through the file analysis of a WAV.

#include "AnalysisTestSupport.h"
#include "TestAudio.h"

#include "MeasurementCycle.h"
#include "ReferenceSearch.h"
#include "SpectrumTransform.h"
#include "TuningText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace selvane::analysis {
namespace {

namespace ta = selvane::testaudio;
constexpr uint32_t kChannel = 1;

// An engine whose channel has recorded `samples` (16-bit mono, 44,100 Hz)
// and hands them out one transform at a time, with the shared transform.
class RecordedAudio : public MeasurementAudio {
public:
    explicit RecordedAudio(std::vector<int16_t> samples) : samples_(std::move(samples)) {}

    uint32_t channelGetData(uint32_t handle, void *buffer, uint32_t length) override
    {
        if (handle != kChannel)
            return 0xFFFFFFFF;
        const size_t waiting = (samples_.size() - next_) * 2;
        if (length == 0)
            return static_cast<uint32_t>(waiting);
        if (length != kSpectrumRequest || waiting < kTransformBytes)
            return 0;
        transform_.compute(samples_.data() + next_, static_cast<float *>(buffer));
        next_ += kTransformSamples;
        return kTransformBytes;
    }

    // Whole samples of two bytes, as the engine counts them.
    uint64_t channelSeconds2Bytes(uint32_t, double seconds) override
    {
        return static_cast<uint64_t>(std::floor(seconds * 44100)) * 2;
    }

private:
    std::vector<int16_t> samples_;
    size_t next_ = 0;
    SpectrumTransform transform_;
};

// What the window shows at the end of a measurement.
struct ShownResult : MeasurementControls {
    bool timerEnabled = false;
    std::string frequencyText = "Freq";
    bool badge432 = false, badgeNo432 = false;
    std::string toolTip;
    float value = 0.0f, maximum = 110.0f;

    void setStartEnabled(bool) override {}
    void setStopEnabled(bool) override {}
    void setMeasureTimerEnabled(bool on) override { timerEnabled = on; }
    void setMeasureTimerInterval(int) override {}
    void showProgressBar() override {}
    float progressValue() const override { return value; }
    void setProgressValue(float v) override { value = v; }
    float progressMaximum() const override { return maximum; }
    void setProgressMaximum(float m) override { maximum = m; }
    void setProgressText(const std::string &) override {}
    void setFrequencyText(const std::string &text) override { frequencyText = text; }
    void setBadge432Visible(bool on) override { badge432 = on; }
    void setBadgeNo432Visible(bool on) override { badgeNo432 = on; }
    void setNoLabelVisible(bool) override {}
    void setBadgeToolTip(const std::string &text) override { toolTip = text; }
    void showSelectInputHint() override {}
};

ShownResult measureLive(const std::vector<int16_t> &samples, float captureSeconds)
{
    auto state = std::make_unique<DetectorState>();
    state->noteTable = buildNoteTable();
    state->recordChannel = kChannel;
    state->sampleRate = 44100.0f;
    state->binWidth = static_cast<float>(44100.0 / 16385);
    RecordedAudio audio(samples);
    ShownResult shown;
    MeasurementCycle cycle(*state, audio, shown);
    cycle.applyStartupDefaults();
    state->captureSeconds = captureSeconds;
    cycle.start();
    for (int tick = 0; shown.timerEnabled && tick < 1000; ++tick)
        cycle.tick();
    EXPECT_FALSE(shown.timerEnabled) << "the measurement did not complete";
    return shown;
}

// Music that changes tuning after the first 20.1 s: a 20 s measurement
// (27 transforms, 20.06 s) hears only the first part.
std::vector<int16_t> tuningChange(double firstA4, double secondA4)
{
    std::vector<int16_t> samples;
    for (auto [a4, seconds] : {std::pair{firstA4, 20.1}, std::pair{secondA4, 4.9}}) {
        ta::ToneSpec tone;
        for (double ratio : {0.5, 0.667420, 0.840896, 1.0, 1.498307}) {
            auto note = ta::harmonicNote(a4 * ratio, 0.15, 3);
            tone.partials.insert(tone.partials.end(), note.begin(), note.end());
        }
        tone.seconds = seconds;
        tone.noise = 0.02;
        tone.seed = static_cast<uint32_t>(a4);
        const auto part = ta::makeTone(tone);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    return samples;
}

TEST(LivePath, TwentySecondsGiveTheWindowsTextAndVerdict)
{
    ta::TempFolder folder;
    for (auto [first, second] : {std::pair{432.0, 440.0}, std::pair{440.0, 432.0}}) {
        SCOPED_TRACE(first);
        const std::vector<int16_t> samples = tuningChange(first, second);
        const auto file = folder / "change.wav";
        ta::writeWav(file, samples, 44100, 1);

        const ShownResult live = measureLive(samples, 20.0f);
        AnalysisOptions options;
        options.captureSeconds = 20.0f;
        const AnalysisOutcome outcome = testing::analyse(file, options);

        ASSERT_EQ(testing::referenceTextOf(outcome), live.frequencyText);
        const auto &result = std::get<Analysis>(outcome);
        EXPECT_EQ(result.verdict432, live.badge432);
        EXPECT_EQ(result.verdict432, !live.badgeNo432);
        EXPECT_EQ(result.verdict432, first == 432.0);
        EXPECT_EQ(result.transforms, 27);
        EXPECT_NEAR(result.secondsAnalysed, 20.062, 0.001);
        // The same tuning estimate on both paths, told as the window tells it.
        EXPECT_TRUE(result.tuning.reliable);
        EXPECT_NEAR(result.tuning.a4Hz, first, 0.2);
        EXPECT_EQ(badgeToolTip(result.tuning, result.reference, "."), live.toolTip);
    }
}

} // namespace
} // namespace selvane::analysis
