// The tick's rule for a capture length, applied to decoded audio: how many
// transforms a length takes, in bytes of 16-bit mono audio at 44,100 Hz.

#include "SpectrumAccumulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace selvane::analysis {
namespace {

struct LengthCase {
    float seconds;
    int transforms;
};

void PrintTo(const LengthCase &c, std::ostream *out) { *out << c.seconds << " s"; }

class CaptureLength : public ::testing::TestWithParam<LengthCase> {};

// Feeds 40 s of audio in blocks that do not line up with transforms.
TEST_P(CaptureLength, EndsWithTheTransformThatReachesTheByteCount)
{
    SpectrumTransform transform;
    AnalysisOptions options;
    options.captureSeconds = GetParam().seconds;
    SpectrumAccumulator accumulator(transform, options);
    const std::vector<int16_t> block(10'007, 1000);
    size_t blocks = 0;
    while (blocks * block.size() < 40 * 44100 && accumulator.consume(block))
        ++blocks;
    accumulator.finish();
    EXPECT_EQ(accumulator.transforms(), GetParam().transforms);
    EXPECT_FALSE(accumulator.zeroPadded());
}

// Exactly two transforms' worth of samples: the second one completes.
const float kTwoTransforms = std::nextafter(static_cast<float>(65536.0 / 44100), 10.0f);

INSTANTIATE_TEST_SUITE_P(Lengths, CaptureLength,
                         ::testing::Values(LengthCase{0.001f, 1}, LengthCase{0.5f, 1},
                                           LengthCase{1.0f, 2}, LengthCase{kTwoTransforms, 2},
                                           LengthCase{20.0f, 27}, LengthCase{20.1f, 28},
                                           // Longer than the audio: all of it
                                           LengthCase{60.0f, 54}));

TEST(Offset, SkipsWholeSamplesBeforeTheFirstTransform)
{
    SpectrumTransform transform;
    AnalysisOptions options;
    options.offsetSeconds = 1.0;
    SpectrumAccumulator accumulator(transform, options);
    // 1 s of silence, then 32,767 samples of tone: one sample short of a
    // whole transform, so it is padded.
    accumulator.consume(std::vector<int16_t>(44100, 0));
    accumulator.consume(std::vector<int16_t>(32767, 5000));
    accumulator.finish();
    EXPECT_EQ(accumulator.transforms(), 1);
    EXPECT_TRUE(accumulator.zeroPadded());
    EXPECT_DOUBLE_EQ(accumulator.secondsAnalysed(), 32767.0 / 44100);
    EXPECT_GT(accumulator.spectrumSum()[0], 0.0f); // the tone's DC, not the silence
}

TEST(WholeStream, LeavesOutTheRemainderAfterWholeTransforms)
{
    SpectrumTransform transform;
    SpectrumAccumulator accumulator(transform, {});
    EXPECT_TRUE(accumulator.consume(std::vector<int16_t>(3 * 32768 + 100, 7)));
    accumulator.finish();
    EXPECT_EQ(accumulator.transforms(), 3);
    EXPECT_FALSE(accumulator.zeroPadded());
    EXPECT_EQ(accumulator.spectrumSum()[kSpectrumCells - 1], 0.0f);
}

TEST(WholeStream, NoSamplesMeansNoTransform)
{
    SpectrumTransform transform;
    SpectrumAccumulator accumulator(transform, {});
    accumulator.finish();
    EXPECT_FALSE(accumulator.sawAudio());
}

} // namespace
} // namespace selvane::analysis
