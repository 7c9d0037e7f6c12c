// The shift as the live path applies it, on recorded audio with no sound
// server: deterministic, so any change of what it hears shows here.

#include "ListenAudio.h"
#include "MusicSignals.h"

#include "ShiftStage.h"
#include "TuningFollower.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace selvane;
using namespace selvane::listentest;

namespace {

constexpr double kRate = 44100.0;
constexpr int kFragment = 441; // the path's 10-ms fragments

// `input` (mono) through the stage in fragments as the path hands them,
// gliding from `startCents` to `targetCents`.
std::vector<int16_t> shifted(const std::vector<int16_t> &input, double startCents,
                             double targetCents)
{
    listen::ShiftStage stage(static_cast<int>(kRate), 1, startCents);
    std::vector<float> in(input.size());
    for (size_t i = 0; i < input.size(); ++i)
        in[i] = input[i] / 32768.0f;
    std::vector<float> out;
    for (size_t done = 0; done < in.size(); done += kFragment)
        stage.process(in.data() + done,
                      static_cast<int>(std::min<size_t>(kFragment, in.size() - done)), targetCents,
                      out);
    std::vector<int16_t> samples(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(out[i], -1.0f, 1.0f) * 32767.0f));
    return samples;
}

std::span<const int16_t> after(const std::vector<int16_t> &samples, double seconds)
{
    const size_t from = std::min(samples.size(), static_cast<size_t>(seconds * kRate));
    return {samples.data() + from, samples.size() - from};
}

const double kTo432 = listen::centsBetween(440.0, 432.0);

TEST(ShiftStage, ASineAt440LeavesAt432)
{
    const auto out = shifted(sine(440.0, 6.0), kTo432, kTo432);
    ASSERT_GT(out.size(), 5.0 * kRate); // all but the shift's delay comes out
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(after(out, 1.0), kRate)), 0.0, 0.1);
    EXPECT_EQ(periodJumps(after(out, 1.0), kRate, 432.0), 0);
}

TEST(ShiftStage, APieceAt438_5LandsOn432)
{
    // Against the input's own reading, so that the estimate's bias on this
    // piece cancels: the shift's own error is what is left.
    const auto input = selvane::testing::pianoPiece(438.5, 20.0);
    const double shift = listen::centsBetween(438.5, 432.0);
    const auto out = shifted(input, shift, shift);
    const TuningEstimate before = measureTuning(input, kRate);
    const TuningEstimate tuning = measureTuning(after(out, 1.0), kRate);
    ASSERT_TRUE(before.reliable && tuning.reliable);
    EXPECT_NEAR(centsFrom(before.a4Hz, tuning.a4Hz), shift, 0.5)
        << before.a4Hz << " " << tuning.a4Hz;
}

TEST(ShiftStage, GlidesToANewShiftInTwoSeconds)
{
    // Unshifted at first, then 440 Hz glides down to 432 Hz.
    const auto out = shifted(sine(440.0, 8.0), 0.0, kTo432);
    const std::span<const int16_t> glided = after(out, listen::kGlideSeconds + 0.5);
    EXPECT_NEAR(centsFrom(432.0, sineFrequency(glided, kRate)), 0.0, 0.1);
    const std::span<const int16_t> midway(out.data() + static_cast<size_t>(0.9 * kRate),
                                          static_cast<size_t>(0.2 * kRate));
    const double midwayCents = centsFrom(440.0, sineFrequency(midway, kRate));
    EXPECT_LT(midwayCents, -3.0);
    EXPECT_GT(midwayCents, kTo432 + 3.0);
}

TEST(ShiftStage, TheSameAudioGivesTheSameOutput)
{
    const auto input = selvane::testing::pianoPiece(440.0, 3.0);
    EXPECT_EQ(shifted(input, kTo432, kTo432), shifted(input, kTo432, kTo432));
}

} // namespace
