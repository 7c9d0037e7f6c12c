#include "TuningEstimator.h"
#include "TuningStatistics.h"

#include "MusicSignals.h"
#include "SpectrumTransform.h"
#include "TestSignals.h"
#include "TuningOfSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <utility>

namespace selvane {
namespace {

using testing::chordPiece;
using testing::pianoPiece;
using testing::pianoWithDrums;
using testing::vibratoMelody;

constexpr double kRate = 44100.0;

TuningEstimator estimatorOf(const std::vector<int16_t> &samples)
{
    return testing::estimatorOfSamples(samples, kRate);
}

TuningEstimate estimateOf(const std::vector<int16_t> &samples)
{
    return estimatorOf(samples).estimate();
}

double centsFrom440(double hz) { return 1200.0 * std::log2(hz / 440.0); }

// A sine at hz is in tune with the A4 that puts it on the grid, reported
// within one semitone from 424 Hz.
double gridCentsOf(double hz)
{
    const double lowest = centsFrom440(kLowestA4);
    const double cents = centsFrom440(hz);
    return cents - 100.0 * std::floor((cents - lowest) / 100.0);
}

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

// Cents apart on the circle of one semitone: an estimate of a piece tuned
// next to the fold at 449.2 Hz may come out a semitone lower.
double circularCents(double a, double b)
{
    return std::remainder(a - b, 100.0);
}

void PrintTo(const NamedPiece &piece, std::ostream *out) { *out << piece.name; }

// One test per piece, so that they run in parallel.
class KnownTunings : public ::testing::TestWithParam<NamedPiece> {};

TEST_P(KnownTunings, WithinAThirdOfACentAndStillWhenStartedLater)
{
    const NamedPiece &piece = GetParam();
    for (double a4 : kTunings) {
        const std::vector<int16_t> samples = piece.make(a4, 12.0, 1.0);
        const TuningEstimate estimate = estimateOf(samples);
        SCOPED_TRACE(std::string(piece.name) + " at " + std::to_string(a4) + " Hz");
        EXPECT_TRUE(estimate.reliable);
        EXPECT_NEAR(circularCents(estimate.cents, centsFrom440(a4)), 0.0, 0.3);
        EXPECT_FALSE(estimate.change);
        // The transforms cut the music elsewhere: the figure hardly moves.
        const TuningEstimate later = estimateOf({samples.begin() + 13230, samples.end()}); // 0.3 s
        EXPECT_NEAR(circularCents(later.cents, estimate.cents), 0.0, 0.3);
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, KnownTunings, ::testing::ValuesIn(kPieces),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(TuningEstimate, PureSinesWithinHalfACent)
{
    for (double hz : {65.0, 110.0, 261.63, 432.0, 440.0, 441.7, 1000.0, 2637.0, 4000.0}) {
        const TuningEstimate estimate = estimateOf(testing::sineSamples(hz, 0.5, 5.0));
        const double expected = gridCentsOf(hz);
        SCOPED_TRACE(hz);
        EXPECT_TRUE(estimate.reliable);
        EXPECT_NEAR(estimate.cents, expected, 0.5);
    }
}

// An 8-bit sine's quantisation error repeats with the sine's common period
// with the sample rate, so it is a comb of faint lines (every 36 Hz for
// 432 Hz at 44,100 Hz) of which the tone is a multiple: the tone must still
// be measured, not taken for the lines' partial.
TEST(TuningEstimate, EightBitSinesAreMeasuredDespiteTheirQuantisationLines)
{
    const struct {
        double hz;
        double amplitude; // of full scale
        double seconds;
    } cases[] = {
        {432.0, 0.125, 2.0}, {432.0, 0.5, 2.0},   {440.0, 0.125, 2.0},
        {441.0, 0.125, 3.0}, {216.0, 0.25, 2.0},  {864.0, 0.125, 2.0},
        {300.0, 0.125, 2.0}, {1000.0, 0.05, 4.0},
    };
    for (const auto &c : cases) {
        std::vector<int16_t> samples = testing::sineSamples(c.hz, c.amplitude, c.seconds);
        for (int16_t &sample : samples) // to 8 bits: whole multiples of 256
            sample = static_cast<int16_t>(std::clamp(std::lround(sample / 256.0), -128L, 127L) * 256);
        const TuningEstimate estimate = estimateOf(samples);
        const double expected = gridCentsOf(c.hz);
        SCOPED_TRACE(std::to_string(c.hz) + " Hz at " + std::to_string(c.amplitude));
        EXPECT_TRUE(estimate.reliable);
        EXPECT_NEAR(estimate.cents, expected, 0.5);
    }
}

// A4 is reported within one semitone from 424 Hz: a sine just below 424 Hz
// (or a piece tuned there) reads a semitone higher, one at its top a
// semitone lower.
TEST(TuningEstimate, FoldsIntoOneSemitoneFrom424Hz)
{
    const struct {
        double hz;  // of the sine
        double a4;  // reported
    } cases[] = {
        {423.0, 423.0 * std::exp2(1.0 / 12.0)}, {424.5, 424.5},  {449.0, 449.0},
        {449.5, 449.5 / std::exp2(1.0 / 12.0)}, {880.0, 440.0}, {216.0, 432.0},
    };
    for (const auto &c : cases) {
        const TuningEstimate estimate = estimateOf(testing::sineSamples(c.hz, 0.5, 3.0));
        SCOPED_TRACE(c.hz);
        EXPECT_NEAR(estimate.a4Hz, c.a4, 0.05);
        EXPECT_GE(estimate.a4Hz, kLowestA4);
        EXPECT_LT(estimate.a4Hz, kLowestA4 * std::exp2(1.0 / 12.0));
        EXPECT_NEAR(estimate.cents, centsFrom440(estimate.a4Hz), 1e-9);
    }
}

// The uncertainty is the spread of the estimate over stretches of the
// audio: music made of one tuning gets a narrow one, a tuning that wanders
// (notes detuned at random by up to ±15 cents) a wider one that still holds
// the truth.
TEST(TuningEstimate, UncertaintyIsNarrowForSteadyMusicAndHoldsTheTruthWhenItWanders)
{
    const TuningEstimate steady = estimateOf(pianoPiece(432.0, 20.0));
    ASSERT_TRUE(steady.reliable);
    EXPECT_LT(steady.uncertaintyCents, 0.75);
    EXPECT_LE(std::abs(circularCents(steady.cents, centsFrom440(432.0))), steady.uncertaintyCents);

    const TuningEstimate wandering = estimateOf(testing::detunedMelody(432.0, 20.0, 15.0));
    ASSERT_TRUE(wandering.reliable);
    EXPECT_GT(wandering.uncertaintyCents, steady.uncertaintyCents);
    EXPECT_LE(std::abs(circularCents(wandering.cents, centsFrom440(432.0))),
              wandering.uncertaintyCents);
}

// 20 s at 440 Hz, then 60 s at 432 Hz: the change is told, with both
// tunings and when it happens; the estimate is the part's with far more
// evidence.
TEST(TuningEstimate, ATuningThatChangesIsToldNotAveraged)
{
    std::vector<int16_t> samples = pianoPiece(440.0, 20.0);
    const std::vector<int16_t> second = chordPiece(432.0, 60.0);
    samples.insert(samples.end(), second.begin(), second.end());
    const TuningEstimate estimate = estimateOf(samples);
    ASSERT_TRUE(estimate.reliable);
    ASSERT_TRUE(estimate.change);
    EXPECT_NEAR(estimate.change->fromA4Hz, 440.0, 0.3);
    EXPECT_NEAR(estimate.change->toA4Hz, 432.0, 0.3);
    EXPECT_NEAR(estimate.change->atSeconds, 20.0, 2.5);
    EXPECT_NEAR(estimate.a4Hz, 432.0, 0.3);
}

// A piece at 449.0 Hz, then one at 449.4 Hz, on either side of where the
// estimate folds (449.2 Hz): the two parts lie 1.5 cents apart on the
// circle of one semitone, not a semitone, and are no change of tuning.
TEST(TuningEstimate, TuningsEitherSideOfTheFoldAreNoChange)
{
    std::vector<int16_t> samples = pianoPiece(449.0, 20.0);
    const std::vector<int16_t> second = chordPiece(449.4, 25.0);
    samples.insert(samples.end(), second.begin(), second.end());
    const TuningEstimate estimate = estimateOf(samples);
    ASSERT_TRUE(estimate.reliable);
    EXPECT_FALSE(estimate.change);
    EXPECT_NEAR(circularCents(estimate.cents, centsFrom440(449.2)), 0.0, 1.5);
}

// Hours of frames, as a long file's analysis keeps them (three pitches per
// frame, a quarter of a transform apart, wandering a few cents): a change
// of tuning far into the audio is found to the block, though long audio is
// searched for it coarsely first.
TEST(TuningEstimate, AChangeHoursIntoTheAudioIsFoundToTheBlock)
{
    constexpr double kTransformSeconds = 32768 / 44100.0, kHop = kTransformSeconds / 4;
    constexpr double kChangeAt = 8301.0, kSeconds = 3 * 3600.0; // s
    std::mt19937 random(3);
    std::uniform_real_distribution<float> wander(-4.0f, 4.0f);
    std::vector<TuningEstimator::Frame> frames;
    for (double start = 0.0; start + kTransformSeconds <= kSeconds; start += kHop) {
        TuningEstimator::Frame frame{start, kTransformSeconds, 1.0, 1.0, {}};
        const float cents = start + kTransformSeconds / 2 < kChangeAt ? -31.77f : 0.0f;
        for (int i = 0; i < 3; ++i)
            frame.pitches.push_back({cents + wander(random), 1.0f});
        frames.push_back(std::move(frame));
    }
    const TuningEstimate estimate = estimateFrames(frames);
    ASSERT_TRUE(estimate.change);
    EXPECT_NEAR(estimate.change->atSeconds, kChangeAt, 2.5);
    EXPECT_NEAR(estimate.change->fromA4Hz, 432.0, 0.1);
    EXPECT_NEAR(estimate.change->toA4Hz, 440.0, 0.1);
    EXPECT_NEAR(estimate.a4Hz, 432.0, 0.1); // the longer part
}

// Frames a quarter of a transform apart over `seconds`, three pitches each:
// `centsAt(time)` gives their tuning, `spreadAt(time)` how far they scatter
// and `weightAt(time)` their weight.
std::vector<TuningEstimator::Frame> framesOf(double seconds, const std::function<double(double)> &centsAt,
                                             const std::function<double(double)> &spreadAt,
                                             const std::function<double(double)> &weightAt)
{
    constexpr double kTransformSeconds = 32768 / 44100.0, kHop = kTransformSeconds / 4;
    std::mt19937 random(4);
    std::normal_distribution<double> scatter(0.0, 1.0);
    std::vector<TuningEstimator::Frame> frames;
    for (double start = 0.0; start + kTransformSeconds <= seconds + 1e-9; start += kHop) {
        const double t = start + kTransformSeconds / 2;
        TuningEstimator::Frame frame{start, kTransformSeconds, 1.0, 1.0, {}};
        for (int i = 0; i < 3; ++i)
            frame.pitches.push_back({static_cast<float>(centsAt(t) + spreadAt(t) * scatter(random)),
                                     static_cast<float>(weightAt(t))});
        frames.push_back(std::move(frame));
    }
    return frames;
}

// A change leaves at least 15 s on either side, though the blocks after a
// later split, the last cut short by the end, number as many as 15 s.
TEST(TuningEstimate, AChangeLeavesAtLeast15SecondsOnEitherSide)
{
    const auto frames = framesOf(
        49.0, [](double t) { return t < 35.0 ? -31.77 : 0.0; }, [](double) { return 2.0; },
        [](double) { return 1.0; });
    const TuningEstimate estimate = estimateFrames(frames);
    if (estimate.change) {
        EXPECT_LE(estimate.change->atSeconds, 49.0 - 15.0);
    }
}

// Near the lines a change must cross (6 cents apart, 15 s after it) the
// estimate moves a little for a little more gap or a little more audio,
// never by a jump: 80 s in tune, then a part `gap` cents away for `seconds`,
// each swept in small steps. Far below the lines the estimate is the whole
// audio's and no change is told; far above, the longer part's, with the
// change told.
TEST(TuningEstimate, NearTheLinesOfAChangeTheEstimateMovesWithoutJumps)
{
    const struct {
        const char *name;
        double fromGap, toGap, fromSeconds, toSeconds;
    } sweeps[] = {
        {"gap from 3.5 to 12 cents", 3.5, 12.0, 20.0, 20.0},
        {"second part from 9 to 21 s", 10.0, 10.0, 9.0, 21.0},
    };
    constexpr int kSteps = 40;
    // A step moves the whole audio's estimate by up to 0.2 cent; a jump
    // from it to the longer part's would move it by 2 to 4 cents.
    constexpr double kLargestStepCents = 0.6;
    for (const auto &sweep : sweeps) {
        SCOPED_TRACE(sweep.name);
        std::vector<TuningEstimate> estimates;
        for (int step = 0; step <= kSteps; ++step) {
            const double share = static_cast<double>(step) / kSteps;
            const double gap = sweep.fromGap + share * (sweep.toGap - sweep.fromGap);
            const double seconds = sweep.fromSeconds + share * (sweep.toSeconds - sweep.fromSeconds);
            estimates.push_back(estimateFrames(framesOf(
                80.0 + seconds, [&](double t) { return t < 80.0 ? 0.0 : gap; },
                [](double) { return 2.0; }, [](double) { return 1.0; })));
            ASSERT_TRUE(estimates.back().reliable) << "step " << step;
        }
        for (int step = 1; step <= kSteps; ++step)
            EXPECT_LE(std::abs(circularCents(estimates[step].cents, estimates[step - 1].cents)),
                      kLargestStepCents)
                << "step " << step;
        EXPECT_FALSE(estimates.front().change);
        EXPECT_GT(estimates.front().cents, 0.5); // the whole audio's, pulled by the second part
        ASSERT_TRUE(estimates.back().change);
        EXPECT_NEAR(estimates.back().cents, 0.0, 0.3);
    }
}

// Two parts of nearly equal evidence, as the halves of one piece may be,
// 8 cents apart: a quarter more audio in one of them moves the estimate
// by a fraction of their gap, not from one part to the other, so that a
// recording and its slowed or later-started copy, whose halves' evidence
// differs by up to a fifth, agree.
TEST(TuningEstimate, PartsOfNearlyEqualEvidenceMoveTheEstimateLittle)
{
    constexpr double kGapCents = 8.0;
    auto estimateWithSecondPart = [&](double seconds) {
        return estimateFrames(framesOf(
            40.0 + seconds, [&](double t) { return t < 40.0 ? 0.0 : kGapCents; },
            [](double) { return 2.0; }, [](double) { return 1.0; }));
    };
    const TuningEstimate shorter = estimateWithSecondPart(40.0), longer = estimateWithSecondPart(50.0);
    ASSERT_TRUE(shorter.reliable && longer.reliable);
    ASSERT_TRUE(shorter.change && longer.change);
    EXPECT_LE(std::abs(circularCents(longer.cents, shorter.cents)), kGapCents / 4);
}

// 80 s of steady pitch, then 20 s 10 cents away whose pitch wanders by
// as much from block to block, as sections of a piece played on other
// instruments may: against the steady part's narrow spread the short part
// stands apart, against its own it does not. The estimate keeps to the
// steady part and no change is told; the same part held steady is one.
TEST(TuningEstimate, AShortWanderingPartBesideASteadyOneIsNoChange)
{
    constexpr double kSteadySeconds = 80.0, kGapCents = 10.0;
    auto estimateWithSecondPartWandering = [&](double wanderCents) {
        return estimateFrames(framesOf(
            kSteadySeconds + 20.0,
            [&](double t) {
                const double wander = wanderCents * std::sin(2.0 * std::numbers::pi * t / 7.3);
                return t < kSteadySeconds ? 0.0 : kGapCents + wander;
            },
            [](double) { return 2.0; }, [](double) { return 1.0; }));
    };
    const TuningEstimate wandering = estimateWithSecondPartWandering(kGapCents);
    ASSERT_TRUE(wandering.reliable);
    EXPECT_FALSE(wandering.change);
    EXPECT_NEAR(wandering.cents, 0.0, 1.0);
    EXPECT_TRUE(estimateWithSecondPartWandering(0.0).change);
}

// The part kept is the one with more steady evidence, not the louder one:
// 45 s at 440.11 Hz whose pitches agree well (a confidence near 0.9), then
// 45 s at 432.41 Hz, three times as loud, whose pitches scatter (near 0.64).
TEST(TuningEstimate, TheChangedTuningKeptIsThePartWithTheBetterEvidence)
{
    const double steady = centsFrom440(440.11), scattered = centsFrom440(432.41);
    const auto frames = framesOf(
        90.0, [&](double t) { return t < 45.0 ? steady : scattered; },
        [](double t) { return t < 45.0 ? 7.3 : 15.0; }, [](double t) { return t < 45.0 ? 1.0 : 3.0; });
    const TuningEstimate estimate = estimateFrames(frames);
    ASSERT_TRUE(estimate.reliable);
    ASSERT_TRUE(estimate.change);
    EXPECT_NEAR(estimate.change->fromA4Hz, 440.11, 0.2);
    EXPECT_NEAR(estimate.change->toA4Hz, 432.41, 0.3);
    EXPECT_NEAR(estimate.change->atSeconds, 45.0, 2.5);
    EXPECT_NEAR(estimate.a4Hz, 440.11, 0.2);
    EXPECT_FALSE(isTuned432(estimate));
}

// What a picture of the tuning shows: the pitches' deviations pile up in
// the bin of the tuning, and the timeline's stretches of 10 s, 5 s apart,
// follow a change; silence is told as such.
TEST(TuningDetails, HistogramAndTimelineShowWhereThePitchesSit)
{
    std::vector<int16_t> samples = pianoPiece(440.0, 20.0);
    const std::vector<int16_t> second = pianoPiece(432.0, 20.0);
    samples.insert(samples.end(), second.begin(), second.end());
    TuningEstimator estimator = estimatorOf(samples);
    const TuningDetails details = estimator.details();
    EXPECT_NEAR(details.secondsAnalysed, 40.0, 0.8);

    const auto &bins = details.deviationHistogram;
    const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
    const auto peakCents = kLowestDeviationCents + static_cast<double>(peak);
    EXPECT_TRUE(peakCents == 0.0 || peakCents == -32.0) << peakCents; // 440 Hz, or 432 Hz (-31.77)
    EXPECT_GT(bins[50], 20.0 * bins[50 + 15]); // nothing between the two tunings
    EXPECT_GT(bins[18], 20.0 * bins[50 + 15]);

    ASSERT_EQ(details.timeline.size(), 7u); // 0-10, 5-15, ... 30-40
    for (const auto &stretch : details.timeline) {
        SCOPED_TRACE(stretch.startSeconds);
        EXPECT_NEAR(stretch.endSeconds - stretch.startSeconds, 10.0, 0.8);
        ASSERT_TRUE(stretch.tuning.reliable);
        if (stretch.endSeconds <= 20.5) {
            EXPECT_NEAR(stretch.tuning.a4Hz, 440.0, 0.3);
        }
        if (stretch.startSeconds >= 19.5) {
            EXPECT_NEAR(stretch.tuning.a4Hz, 432.0, 0.3);
        }
    }

    estimator.forgetBefore(25.0); // a window sliding along a stream
    EXPECT_NEAR(estimator.estimate().a4Hz, 432.0, 0.3);
    EXPECT_FALSE(estimator.estimate().change);

    estimator.clear();
    EXPECT_TRUE(estimator.details().timeline.empty());
    EXPECT_TRUE(estimateOf(std::vector<int16_t>(5 * 44100, 0)).noSignal);
    EXPECT_FALSE(estimateOf(testing::drumLoop(6.0)).noSignal);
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

// A short sound effect: a low buzz (two partials of a 35.7 Hz tone) filling
// one transform, and only its tail, 34 dB down, in the second.
std::vector<int16_t> soundWithFaintTail()
{
    std::vector<int16_t> samples;
    for (double amplitude : {0.25, 0.005}) {
        const auto low = testing::sineSamples(71.4, amplitude, 0.76);
        const auto high = testing::sineSamples(107.1, amplitude, 0.76);
        for (size_t i = 0; i < low.size(); ++i)
            samples.push_back(static_cast<int16_t>(low[i] + high[i]));
    }
    return samples;
}

TEST(TuningEstimate, NoSteadyPitchIsNotReliable)
{
    const struct {
        const char *name;
        std::vector<int16_t> samples;
    } cases[] = {
        {"white noise", testing::whiteNoise(20.0)},
        {"drum loop, 6 s", testing::drumLoop(6.0)},
        {"drum loop, 12 s", testing::drumLoop(12.0)},
        {"drum loop, 20 s", testing::drumLoop(20.0)},
        {"drum loop, 60 s", testing::drumLoop(60.0)},
        {"speech-like, 12 s", testing::speechLike(12.0)},
        {"speech-like, 30 s", testing::speechLike(30.0)},
        {"silence", std::vector<int16_t>(20 * 44100, 0)},
        {"a sine shorter than one transform", testing::sineSamples(440.0, 0.5, 0.5)},
        {"a sine of one transform", testing::sineSamples(440.0, 0.5, 0.8)},
        {"a sound of one transform, its faint tail in the next", soundWithFaintTail()},
    };
    for (const auto &c : cases) {
        const TuningEstimate estimate = estimateOf(c.samples);
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(estimate.reliable);
    }
}

// Steady pitches holding 5 % of the energy, as the notes of a bass-heavy
// or percussive mix: seconds of pitches that agree are answered, however
// small their share of all the energy; a second of them is not.
TEST(TuningEstimate, SecondsOfAgreeingPitchDecideNotTheirShareOfTheEnergy)
{
    constexpr double kTransformSeconds = 32768 / 44100.0, kHop = kTransformSeconds / 4;
    std::mt19937 random(9);
    std::normal_distribution<float> scatter(-31.77f, 3.0f);
    auto framesOver = [&](double seconds) {
        std::vector<TuningEstimator::Frame> frames;
        for (double start = 0.0; start + kTransformSeconds <= seconds; start += kHop) {
            TuningEstimator::Frame frame{start, kTransformSeconds, 0.05, 1.0, {}};
            for (int i = 0; i < 4; ++i)
                frame.pitches.push_back({scatter(random), 1.0f});
            frames.push_back(std::move(frame));
        }
        return frames;
    };
    const TuningEstimate answered = estimateFrames(framesOver(20.0));
    EXPECT_TRUE(answered.reliable);
    EXPECT_GT(answered.confidence, 0.9);
    EXPECT_NEAR(answered.cents, -31.77, 0.5);
    EXPECT_FALSE(estimateFrames(framesOver(1.0)).reliable);
}

// The live path takes the rate from the channel's bin width: rates far from
// 44,100 Hz read their cells elsewhere but stay inside the frame, and no
// rate at all claims nothing.
TEST(TuningEstimate, AnyRateStaysInsideTheFrame)
{
    const std::vector<int16_t> samples = testing::sineSamples(440.0, 0.5, 0.75);
    SpectrumTransform transform;
    auto frame = std::make_unique<SpectrumCells>();
    transform.compute(samples.data(), frame->data());
    for (double rate : {0.0, -44100.0, std::nan(""), 1.0, 8000.0, 192000.0, 1e12}) {
        TuningEstimator estimator;
        for (int i = 0; i < 3; ++i)
            estimator.addFrame(*frame, rate, i);
        const TuningEstimate estimate = estimator.estimate();
        SCOPED_TRACE(rate);
        if (!(rate > 0.0)) {
            EXPECT_FALSE(estimate.reliable);
        }
        EXPECT_GE(estimate.confidence, 0.0);
        EXPECT_LE(estimate.confidence, 1.0);
    }
}

} // namespace
} // namespace selvane
