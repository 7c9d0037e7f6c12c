// The tuning estimate's 95 % interval through the whole file path (WAV
// decoded, transforms, estimate): melodies whose notes wander at random
// around A4 = 432 Hz hold the truth inside their interval about 95 % of
// the time over many seeds.

#include "AnalysisTestSupport.h"
#include "MusicSignals.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace selvane::analysis {
namespace {

namespace ta = selvane::testaudio;

TEST(TuningInterval, HoldsTheTruthOfWanderingMelodiesNineteenTimesInTwenty)
{
    constexpr int kSeeds = 200;
    const double truth = 1200.0 * std::log2(432.0 / 440.0); // cents
    ta::TempFolder folder;
    int covered = 0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const auto path = folder / "melody.wav";
        ta::writeWav(path, selvane::testing::detunedMelody(432.0, 10.0, 15.0, seed), 44100, 1);
        const AnalysisOutcome outcome = testing::analyse(path);
        ASSERT_TRUE(std::holds_alternative<Analysis>(outcome)) << "seed " << seed;
        const TuningEstimate &tuning = std::get<Analysis>(outcome).tuning;
        ASSERT_TRUE(tuning.reliable) << "seed " << seed;
        if (std::abs(std::remainder(tuning.cents - truth, 100.0)) <= tuning.uncertaintyCents)
            ++covered;
    }
    EXPECT_GE(covered, kSeeds * 93 / 100);
    EXPECT_LE(covered, kSeeds * 97 / 100);
}

} // namespace
} // namespace selvane::analysis
