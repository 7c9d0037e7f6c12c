/*
 * Checks the sample arithmetic of the audio format: seconds turned into a span clamped to the
 * ring, and the ring's own size.
 */
#include "AudioFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace selvane::engine {
namespace {

TEST(AudioFormat, LevelSpans)
{
    EXPECT_EQ(secondsToSampleSpan(0.1f, 44100, 88200), 4410u);
    EXPECT_EQ(secondsToSampleSpan(5.0f, 44100, 88200), 88200u) << "at most the whole ring";
    EXPECT_EQ(secondsToSampleSpan(1e-9f, 44100, 88200), 1u) << "at least one sample";
    EXPECT_EQ(secondsToSampleSpan(0.0f, 44100, 88200), 0u);
    EXPECT_EQ(secondsToSampleSpan(-1.0f, 44100, 88200), 0u);
    EXPECT_EQ(secondsToSampleSpan(std::nanf(""), 44100, 88200), 0u);
    EXPECT_EQ(secondsToSampleSpan(std::numeric_limits<float>::infinity(), 44100, 88200), 88200u);
}

TEST(AudioFormat, TheRingHoldsSixSecondsAndAtLeastOneTransform)
{
    // 6 × 44100 = 264600. At 5000 Hz six seconds are only 30000 samples, so one 32768-sample
    // transform sets the size.
    EXPECT_EQ(bufferSamples(44100), 264600u);
    EXPECT_EQ(bufferSamples(5000), 32768u);
}

} // namespace
} // namespace selvane::engine
