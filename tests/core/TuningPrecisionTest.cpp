// Each note counts by how precisely it is measured: a loud bass line whose
// notes read a fraction of a cell off (a 1.35-Hz cell is 25-40 cents wide
// down there) informs the estimate of in-tune upper notes without pulling
// it, while bass notes alone are still measured.

#include "TuningEstimator.h"

#include "TuningOfSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace selvane {
namespace {

constexpr double kRate = 44100.0;
constexpr double kTruthCents = -31.77; // A4 = 432 Hz

struct Voice {
    std::vector<int> semitones; // from A4, one drawn at random for each note
    double noteSeconds;
    double amplitude;
    double detuneCents; // each note detuned at random by up to this much, either way
};

// Sine notes of each voice, one after another, equal-tempered to
// A4 = 432 Hz, with 20-ms fades between them, over a rumble of noise
// low-passed at 100 Hz (`rumble`: its RMS, 1 = full scale), such as drums
// and bass partials leave around the bass notes.
std::vector<int16_t> voices(const std::vector<Voice> &parts, double rumble, double seconds, unsigned seed)
{
    std::mt19937 random(seed);
    const size_t length = static_cast<size_t>(seconds * kRate);
    std::vector<double> mix(length, 0.0);
    std::normal_distribution<double> noise(0.0, 1.0);
    const double pole = std::exp(-2.0 * std::numbers::pi * 100.0 / kRate);
    double once = 0.0, twice = 0.0, squares = 0.0;
    for (double &sample : mix) {
        once = pole * once + (1.0 - pole) * noise(random);
        twice = pole * twice + (1.0 - pole) * once;
        sample = twice;
        squares += twice * twice;
    }
    const double gain = squares > 0.0 ? rumble / std::sqrt(squares / length) : 0.0;
    for (double &sample : mix)
        sample *= gain;
    for (const Voice &voice : parts) {
        std::uniform_int_distribution<size_t> pick(0, voice.semitones.size() - 1);
        std::uniform_real_distribution<double> detune(-voice.detuneCents, voice.detuneCents);
        const size_t noteLength = static_cast<size_t>(voice.noteSeconds * kRate);
        const double fade = 0.02 * kRate;
        for (size_t start = 0; start < length; start += noteLength) {
            const double cents = 100.0 * voice.semitones[pick(random)] + kTruthCents + detune(random);
            const double hz = 440.0 * std::exp2(cents / 1200.0);
            for (size_t i = 0; i < noteLength && start + i < length; ++i) {
                const double edge = std::min({1.0, i / fade, (noteLength - i) / fade});
                mix[start + i] += voice.amplitude * edge *
                                  std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate);
            }
        }
    }
    std::vector<int16_t> samples(length);
    for (size_t i = 0; i < length; ++i)
        samples[i] = static_cast<int16_t>(std::lround(32767.0 * mix[i]));
    return samples;
}

TuningEstimate estimateOf(const std::vector<int16_t> &samples)
{
    return testing::estimatorOfSamples(samples, kRate).estimate();
}

// E1 to A2, and upper notes from F#5 to A6: above the twelfth partial of
// any bass note, so none is taken for a partial.
const std::vector<int> kBassNotes = {-41, -39, -37, -36, -34, -32, -31, -29, -27, -24};
const std::vector<int> kUpperNotes = {9, 10, 12, 14, 15, 17, 19, 21, 22, 24};

constexpr double kRumble = 0.25;

double errorCents(const TuningEstimate &estimate)
{
    return std::remainder(estimate.cents - kTruthCents, 100.0);
}

// A loud bass line among a rumble, each note read up to a third of a
// cell off (as real bass notes are, among the partials and drums around
// them), under two quieter in-tune voices: 20 s, the window's default
// measurement. Over a few seeds, the estimate stays near the upper notes'
// tuning with a narrower interval than a bass-led one.
TEST(TuningPrecision, ImpreciseBassNotesInformWithoutDeciding)
{
    constexpr unsigned kSeeds = 10;
    double errors = 0.0, uncertainties = 0.0;
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
        const auto samples = voices({{kBassNotes, 1.0, 0.3, 14.0},
                                     {kUpperNotes, 1.5, 0.04, 0.0},
                                     {kUpperNotes, 2.0, 0.04, 0.0}},
                                    kRumble, 20.0, seed);
        const TuningEstimate estimate = estimateOf(samples);
        SCOPED_TRACE(seed);
        ASSERT_TRUE(estimate.reliable);
        errors += std::abs(errorCents(estimate));
        uncertainties += estimate.uncertaintyCents;
    }
    // Weighted by loudness alone, the errors average 1.5 cents and the
    // intervals 3.6; by precision too, 1.0 and 2.9.
    EXPECT_LE(errors / kSeeds, 1.25);
    EXPECT_LE(uncertainties / kSeeds, 3.25);
}

// Bass notes alone, in tune: imprecise as each reading is, they still
// make a reliable figure.
TEST(TuningPrecision, BassNotesAloneAreStillMeasured)
{
    const TuningEstimate estimate = estimateOf(voices({{kBassNotes, 1.0, 0.3, 0.0}}, kRumble, 20.0, 1));
    ASSERT_TRUE(estimate.reliable);
    EXPECT_NEAR(errorCents(estimate), 0.0, 1.0);
}

} // namespace
} // namespace selvane
