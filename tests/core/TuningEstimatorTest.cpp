#include "TuningEstimator.h"

#include "MusicSignals.h"
#include "SpectrumTransform.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace selvane {
namespace {

using testing::chordPiece;
using testing::pianoPiece;
using testing::pianoWithDrums;
using testing::vibratoMelody;

constexpr double kRate = 44100.0;

// The estimate of 44,100 Hz samples, fed as the measurement feeds it: one
// frame per whole transform, or one zero-padded frame for less.
TuningEstimate estimateOf(std::vector<int16_t> samples)
{
    if (samples.size() < static_cast<size_t>(kTransformSamples))
        samples.resize(kTransformSamples, 0);
    SpectrumTransform transform;
    auto frame = std::make_unique<SpectrumCells>();
    TuningEstimator estimator;
    for (size_t start = 0; start + kTransformSamples <= samples.size(); start += kTransformSamples) {
        transform.compute(samples.data() + start, frame->data());
        estimator.addFrame(*frame, kRate);
    }
    return estimator.estimate();
}

double centsFrom440(double hz) { return 1200.0 * std::log2(hz / 440.0); }

using Piece = std::function<std::vector<int16_t>(double a4, double seconds, double speed)>;

struct NamedPiece {
    const char *name;
    Piece make;
};

const NamedPiece kPieces[] = {
    {"piano", pianoPiece},
    {"chords", chordPiece},
    {"vibrato melody", vibratoMelody},
    {"piano with drums", pianoWithDrums},
};

const double kTunings[] = {424.2, 427.0, 430.0, 432.0, 434.5, 437.0, 440.0, 443.0, 446.0, 449.0};

TEST(TuningEstimate, MusicAtKnownTuningsWithinOneCent)
{
    for (const auto &piece : kPieces)
        for (double a4 : kTunings) {
            const TuningEstimate estimate = estimateOf(piece.make(a4, 12.0, 1.0));
            SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(a4) + " Hz");
            EXPECT_TRUE(estimate.reliable);
            EXPECT_NEAR(estimate.cents, centsFrom440(a4), 1.0);
            EXPECT_NEAR(estimate.a4Hz, 440.0 * std::exp2(estimate.cents / 1200.0), 1e-9);
        }
}

TEST(TuningEstimate, PureSinesWithinHalfACent)
{
    // A sine at hz is in tune with the A4 that puts it on the grid.
    for (double hz : {65.0, 110.0, 261.63, 432.0, 440.0, 441.7, 1000.0, 2637.0, 4000.0}) {
        const TuningEstimate estimate = estimateOf(testing::sineSamples(hz, 0.5, 5.0));
        double expected = std::remainder(centsFrom440(hz), 100.0);
        if (expected < centsFrom440(424.0))
            expected += 100.0;
        SCOPED_TRACE(hz);
        EXPECT_TRUE(estimate.reliable);
        EXPECT_NEAR(estimate.cents, expected, 0.5);
    }
}

TEST(TuningEstimate, SlowingBy432Over440MovesTheEstimateBy31Point77Cents)
{
    const double speed = 432.0 / 440.0;
    for (const auto &piece : kPieces)
        for (double a4 : {440.0, 444.0}) {
            const TuningEstimate original = estimateOf(piece.make(a4, 12.0, 1.0));
            const TuningEstimate slowed = estimateOf(piece.make(a4, 12.0, speed));
            SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(a4) + " Hz");
            ASSERT_TRUE(original.reliable && slowed.reliable);
            EXPECT_NEAR(slowed.cents - original.cents, -31.77, 1.0);
        }
}

TEST(TuningEstimate, NoSteadyPitchIsNotReliable)
{
    const struct {
        const char *name;
        std::vector<int16_t> samples;
    } cases[] = {
        {"white noise", testing::whiteNoise(20.0)},
        {"drum loop", testing::drumLoop(20.0)},
        {"speech-like", testing::speechLike(20.0)},
        {"silence", std::vector<int16_t>(20 * 44100, 0)},
        {"a sine shorter than one transform", testing::sineSamples(440.0, 0.5, 0.5)},
        {"a sine of one transform", testing::sineSamples(440.0, 0.5, 0.8)},
    };
    for (const auto &c : cases) {
        const TuningEstimate estimate = estimateOf(c.samples);
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(estimate.reliable);
    }
}

} // namespace
} // namespace selvane
