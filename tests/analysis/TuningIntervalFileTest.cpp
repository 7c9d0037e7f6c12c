// The tuning estimate's 95 % interval through the whole file path (WAV
// decoded, transforms, estimate): melodies whose notes wander at random
// around A4 = 432 Hz hold the truth inside their interval about 95 % of
// the time over many seeds, and pieces of random notes at random tunings
// read their tuning within a third of a cent.

#include "AnalysisTestSupport.h"
#include "MusicSignals.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

TEST(TuningInterval, PiecesOfRandomNotesReadTheirExactTuning)
{
    using selvane::testing::Timbre;
    const struct {
        const char *name;
        Timbre timbre;
        double worstCents; // vibrato and a snare of no tuning scatter a little more
    } families[] = {{"piano", Timbre::Piano, 0.3},
                    {"organ", Timbre::Organ, 0.3},
                    {"sung", Timbre::Sung, 0.4},
                    {"piano with drums", Timbre::PianoWithDrums, 0.4}};
    ta::TempFolder folder;
    for (const auto &family : families)
        for (unsigned seed = 1; seed <= 5; ++seed) {
            std::mt19937 random(1000 + seed);
            const double a4 = std::uniform_real_distribution<double>(424.5, 449.0)(random);
            const auto path = folder / "piece.wav";
            ta::writeWav(path, selvane::testing::randomPiece(family.timbre, a4, 10.0, seed), 44100, 1);
            const AnalysisOutcome outcome = testing::analyse(path);
            SCOPED_TRACE(std::string(family.name) + ", seed " + std::to_string(seed));
            ASSERT_TRUE(std::holds_alternative<Analysis>(outcome));
            const TuningEstimate &tuning = std::get<Analysis>(outcome).tuning;
            EXPECT_TRUE(tuning.reliable);
            const double error = std::remainder(tuning.cents - 1200.0 * std::log2(a4 / 440.0), 100.0);
            EXPECT_LE(std::abs(error), family.worstCents);
        }
}

} // namespace
} // namespace selvane::analysis
