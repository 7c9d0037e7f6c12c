// The tuning estimate's 95 % interval on frames whose pitches scatter by a
// known spread around a known tuning: over many seeds it holds the truth
// about 95 % of the time, however few blocks of audio there are.

#include "TuningEstimator.h"
#include "TuningStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace selvane {
namespace {

constexpr double kTransformSeconds = 32768 / 44100.0;
constexpr double kHop = kTransformSeconds / 4;
constexpr int kSeeds = 200;

// Frames a quarter of a transform apart over `seconds`, each with
// `pitchesPerFrame` pitches of equal weight scattered normally by
// `spreadCents` around `cents`.
std::vector<TuningEstimator::Frame> scatteredFrames(double seconds, int pitchesPerFrame, double cents,
                                                    double spreadCents, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> scatter(cents, spreadCents);
    std::vector<TuningEstimator::Frame> frames;
    for (double start = 0.0; start + kTransformSeconds <= seconds + 1e-9; start += kHop) {
        TuningEstimator::Frame frame{start, kTransformSeconds, 1.0, 1.0, {}};
        for (int i = 0; i < pitchesPerFrame; ++i)
            frame.pitches.push_back({static_cast<float>(scatter(random)), 1.0f});
        frames.push_back(std::move(frame));
    }
    return frames;
}

TEST(TuningInterval, HoldsTheTruthNineteenTimesInTwenty)
{
    const struct {
        const char *name;
        double seconds; // short audio is cut into blocks of one transform
        int pitchesPerFrame;
        double spreadCents;
    } cases[] = {
        {"2 blocks", 2.25 * kTransformSeconds, 4, 6.0},
        {"3 blocks", 3.25 * kTransformSeconds, 4, 6.0},
        {"5 blocks", 5.25 * kTransformSeconds, 4, 6.0},
        {"12 blocks of 2.5 s", 30.0, 1, 10.0},
    };
    constexpr double kTruth = -31.77; // cents: A4 = 432 Hz
    for (const auto &c : cases) {
        int covered = 0;
        for (unsigned seed = 1; seed <= kSeeds; ++seed) {
            const TuningEstimate estimate =
                estimateFrames(scatteredFrames(c.seconds, c.pitchesPerFrame, kTruth, c.spreadCents, seed));
            ASSERT_TRUE(estimate.reliable) << c.name << ", seed " << seed;
            if (std::abs(std::remainder(estimate.cents - kTruth, 100.0)) <= estimate.uncertaintyCents)
                ++covered;
        }
        SCOPED_TRACE(c.name);
        EXPECT_GE(covered, kSeeds * 93 / 100);
        EXPECT_LE(covered, kSeeds * 97 / 100);

    }
}

} // namespace
} // namespace selvane
