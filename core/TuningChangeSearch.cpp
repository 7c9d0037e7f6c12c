#include "TuningChangeSearch.h"

#include "MeasurementFigures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace selvane::statistics {
namespace {

// A change of tuning splits the audio into two parts that lie apart in
// cents, apart against their combined uncertainty (from the spread of a
// block about its part, pooled over both), and both long enough. Each of
// the three counts from nothing at the first figure of its range to fully
// at the second; the weakest of them is how strongly the split stands apart, and
// the estimate moves from the whole audio's towards the part the evidence
// favours as it grows, so no figure jumps when one of them crosses a
// line. The change is told from half strength on (6 cents, three
// uncertainties, 15 s) once the parts also lie three uncertainties apart
// with each measured against its own spread. Sections of one piece played
// on other instruments often sit a few cents apart (sampled and real
// instruments alike): that is no change of the piece's tuning.
struct Range {
    double from, to;
};
constexpr Range kChangeCents{4.0, 8.0};
constexpr Range kChangeSignificance{1.5, 4.5};
constexpr Range kChangePartSeconds{12.0, 18.0};
constexpr double kChangeToldFrom = 0.5;
constexpr double kChangeToldSignificance = 3.0;
// The estimate moves towards the parts' tuning weighed by their evidence:
// each part's seconds of agreeing pitch over the square of their scatter.
// With as much evidence as the other, a part counts as much; from three
// times the other's it counts alone. The evidence of two halves of one
// recording differs by a fifth between the recording and its slowed or
// later-started copy, so a narrower range would let the copies keep
// different parts.
constexpr double kDominantEvidenceRatio = 3.0;
constexpr size_t kSplitsScored = 400; // block by block up to this many blocks

// 0 up to the range, 1 from its end, smoothly between.
double smoothStep(double x, Range range)
{
    const double t = std::clamp((x - range.from) / (range.to - range.from), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double lerp(double a, double b, double share) { return a + share * (b - a); }

// `from` moved by `share` of the way to `to` on the circle of one semitone.
double towards(double from, double to, double share)
{
    return from + share * circularDifference(to, from);
}

// The audio split before one of its blocks.
struct Split {
    size_t at = 0;             // the first block of the part after it
    double strength = 0.0;     // 0..1: how clearly its parts stand apart as a change
    double significance = 0.0; // their gap over their combined uncertainty
    double ownSignificance = 0.0; // the same with each part's own spread where wider
};

// How the parts before and after block `at` stand apart: the weakest of
// their gap in cents, their gap against their combined uncertainty and the
// shorter part's length; nothing when either part is unreliable.
Split splitAt(const Blocks &blocks, size_t at)
{
    Split split{at};
    const Measured before = estimateOfBlocks(blocks, 0, at);
    const Measured after = estimateOfBlocks(blocks, at, blocks.sums.size());
    if (!before.tuning.reliable || !after.tuning.reliable || before.blocks < 2 || after.blocks < 2)
        return split;
    const double gap = std::abs(circularDifference(before.tuning.cents, after.tuning.cents));
    // The spread of a block about its part's estimate, pooled over both
    // parts: a few blocks' spread alone would move the significance by a
    // tenth between a recording and its copy started a little later.
    const int degreesOfFreedom = before.blocks + after.blocks - 2;
    const double blockVariance = (before.blocks * (before.blocks - 1.0) * before.squaredError +
                                  after.blocks * (after.blocks - 1.0) * after.squaredError) /
                                 degreesOfFreedom;
    auto uncertaintyOf = [&](const Measured &part, double variance, int df) {
        return std::hypot(studentT95(df) * std::sqrt(variance / part.blocks), kBiasCents);
    };
    auto significanceOf = [&](double uncertaintyBefore, double uncertaintyAfter) {
        return gap / std::max(std::hypot(uncertaintyBefore, uncertaintyAfter), 1e-9);
    };
    split.significance = significanceOf(uncertaintyOf(before, blockVariance, degreesOfFreedom),
                                        uncertaintyOf(after, blockVariance, degreesOfFreedom));
    // Telling the change asks more: each part measured against its own
    // spread where that is wider than the pooled one, with its own degrees
    // of freedom, so a few blocks of wandering pitch beside a long steady
    // part are not told as a change of the piece's tuning. The estimate
    // moves with the pooled figure alone and does not jump at this line.
    auto ownUncertaintyOf = [&](const Measured &part) {
        return uncertaintyOf(part, std::max(part.blocks * part.squaredError, blockVariance), part.blocks - 1);
    };
    split.ownSignificance = significanceOf(ownUncertaintyOf(before), ownUncertaintyOf(after));
    // The last block may be cut short by the end of the audio: the parts
    // are measured in seconds, not in blocks.
    const double secondsBefore = static_cast<double>(at) * blocks.blockSeconds;
    const double shorterSeconds = std::min(secondsBefore, blocks.seconds - secondsBefore);
    split.strength = std::min({smoothStep(gap, kChangeCents),
                               smoothStep(split.significance, kChangeSignificance),
                               smoothStep(shorterSeconds, kChangePartSeconds)});
    return split;
}

// The split at a block boundary whose parts stand apart most, the most
// significant of those that stand apart fully; empty when none stands
// apart at all. Each split scored costs a pass over the blocks, so long
// audio (twice kSplitsScored blocks or more, some 33 minutes) is searched
// every few blocks, then around the best of those block by block: three
// hours take a few hundredths of a second instead of half a second, which
// a stop would wait for.
std::optional<Split> strongestSplit(const Blocks &blocks)
{
    const size_t count = blocks.sums.size();
    const size_t shortest =
        static_cast<size_t>(std::ceil(kChangePartSeconds.from / blocks.blockSeconds - 1e-9));
    const double latest = (blocks.seconds - kChangePartSeconds.from) / blocks.blockSeconds + 1e-9;
    if (latest < static_cast<double>(shortest))
        return std::nullopt;
    const size_t last = std::min(count - 1, static_cast<size_t>(std::floor(latest)));
    const size_t stride = std::max<size_t>(1, count / kSplitsScored);
    std::optional<Split> best;
    auto consider = [&](size_t at) {
        const Split split = splitAt(blocks, at);
        if (split.strength > 0.0 &&
            (!best || split.strength > best->strength ||
             (split.strength == best->strength && split.significance > best->significance)))
            best = split;
    };
    for (size_t at = shortest; at <= last; at += stride)
        consider(at);
    if (!best || stride == 1)
        return best;
    const size_t coarse = best->at;
    for (size_t at = std::max(shortest, coarse - std::min(coarse, stride - 1));
         at <= std::min(last, coarse + stride - 1); ++at)
        if (at != coarse)
            consider(at);
    return best;
}

// The tuning of audio whose parts stand apart as `split` says: the whole
// audio's estimate moved by the split's strength towards the parts'
// tuning weighed by their evidence, the change told once the parts stand
// apart by half.
TuningEstimate changedTuning(const Measured &whole, const Measured &before, const Measured &after,
                             const Split &split, double atSeconds)
{
    const double evidenceRange = std::log(kDominantEvidenceRatio);
    const double afterShare = smoothStep(std::log(after.evidence() / before.evidence()),
                                         {-evidenceRange, evidenceRange});
    const TuningEstimate &first = before.tuning, &second = after.tuning;
    const double partsCents = towards(first.cents, second.cents, afterShare);
    const double w = split.strength;

    TuningEstimate result = whole.tuning;
    // An unreliable whole (two tunings half a semitone apart cancel out)
    // has no interval of its own to start from.
    const double partsUncertainty = lerp(first.uncertaintyCents, second.uncertaintyCents, afterShare);
    const double wholeUncertainty = result.reliable ? result.uncertaintyCents : partsUncertainty;
    result.cents = foldedCents(towards(result.cents, partsCents, w));
    result.a4Hz = kConcertA4 * std::exp2(result.cents / 1200.0);
    result.confidence = lerp(result.confidence, lerp(first.confidence, second.confidence, afterShare), w);
    result.uncertaintyCents = lerp(wholeUncertainty, partsUncertainty, w);
    result.reliable = result.confidence >= kConfidenceNeeded;
    if (split.strength >= kChangeToldFrom && split.ownSignificance >= kChangeToldSignificance)
        result.change = TuningChange{before.tuning.a4Hz, after.tuning.a4Hz, atSeconds};
    return result;
}

} // namespace

TuningEstimate estimateAcrossAChange(Blocks &blocks, const Measured &whole)
{
    if (blocks.blockSeconds < kLongestBlockSeconds)
        return whole.tuning; // too short to hold two parts
    // The change search weighs the parts' gap against their spread over
    // blocks alone, the measure its significance was chosen for.
    const double neighbourCorrelation = std::exchange(blocks.neighbourCorrelation, 0.0);
    const auto split = strongestSplit(blocks);
    blocks.neighbourCorrelation = neighbourCorrelation;
    if (!split)
        return whole.tuning;
    return changedTuning(whole, estimateOfBlocks(blocks, 0, split->at),
                         estimateOfBlocks(blocks, split->at, blocks.sums.size()), *split,
                         static_cast<double>(split->at) * blocks.blockSeconds);
}

} // namespace selvane::statistics
