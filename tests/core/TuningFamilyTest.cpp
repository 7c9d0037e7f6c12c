// The tuning estimate on a seeded family of pieces of random notes at random
// tunings from 424.5 to 449 Hz, on four timbres: every estimate lies close
// to the truth, and the 95 % interval holds the truth for about nineteen
// pieces in twenty: not fewer (too narrow) and not all (too wide).

#include "TuningEstimator.h"

#include "MusicSignals.h"
#include "TuningOfSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <random>
#include <string>
#include <vector>

namespace selvane {
namespace {

using testing::Timbre;

constexpr double kRate = 44100.0;
constexpr double kSeconds = 10.0;
constexpr unsigned kSeedsPerTimbre = 20;

struct Family {
    const char *name;
    Timbre timbre;
    double worstCents; // the largest error allowed
};

// A sung melody's vibrato cycles are cut differently by each transform,
// and the drums' snare rings at 185 Hz whatever the piece's tuning: those
// pieces scatter a little more.
const Family kFamilies[] = {
    {"piano", Timbre::Piano, 0.3},
    {"organ", Timbre::Organ, 0.3},
    {"sung", Timbre::Sung, 0.4},
    {"piano with drums", Timbre::PianoWithDrums, 0.4},
};

struct Outcome {
    std::string piece;
    TuningEstimate estimate;
    double error = 0.0; // cents from the truth, on the circle of one semitone
};

Outcome measure(const Family &family, unsigned seed)
{
    std::mt19937 random(1000 + seed);
    const double a4 = std::uniform_real_distribution<double>(424.5, 449.0)(random);
    const std::vector<int16_t> samples = testing::randomPiece(family.timbre, a4, kSeconds, seed);
    Outcome outcome;
    outcome.piece = std::string(family.name) + ", seed " + std::to_string(seed) + ", A4 = " + std::to_string(a4);
    outcome.estimate = testing::estimatorOfSamples(samples, kRate).estimate();
    outcome.error = std::remainder(outcome.estimate.cents - 1200.0 * std::log2(a4 / 440.0), 100.0);
    return outcome;
}

// Each piece made and measured in a task of its own.
std::vector<Outcome> familyOutcomes()
{
    std::vector<std::future<Outcome>> pending;
    for (const Family &family : kFamilies)
        for (unsigned seed = 1; seed <= kSeedsPerTimbre; ++seed)
            pending.push_back(std::async(std::launch::async, measure, std::cref(family), seed));
    std::vector<Outcome> all;
    for (auto &outcome : pending)
        all.push_back(outcome.get());
    return all;
}

// One test for both, so that the family is made once.
TEST(SeededFamily, EstimatesLieCloseToTheTruthAndTheIntervalHoldsItNineteenTimesInTwenty)
{
    const std::vector<Outcome> outcomes = familyOutcomes();
    size_t covered = 0;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome &outcome = outcomes[i];
        SCOPED_TRACE(outcome.piece);
        EXPECT_TRUE(outcome.estimate.reliable);
        EXPECT_FALSE(outcome.estimate.change);
        EXPECT_LE(std::abs(outcome.error), kFamilies[i / kSeedsPerTimbre].worstCents);
        covered += std::abs(outcome.error) <= outcome.estimate.uncertaintyCents;
    }
    EXPECT_GE(covered, outcomes.size() * 90 / 100);
    EXPECT_LE(covered, outcomes.size() * 98 / 100);
}

} // namespace
} // namespace selvane
