#include "TuningStatistics.h"

#include "MeasurementFigures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace selvane {
namespace {

constexpr double kCentsPerSemitone = 100.0;
constexpr double kRadiansPerCent = 2.0 * std::numbers::pi / kCentsPerSemitone;

// Audio with a quarter of its energy in steady pitches is fully tonal (an
// orchestra's strings and brass over timpani and cymbals hold about that); with less,
// the agreement of its pitches counts for less, so that a drum loop's or a
// voice's few ringing peaks claim little.
constexpr double kTonalShareForFullConfidence = 0.25;
// What a reliable estimate needs: pitches spread over at least 1.5
// transforms' worth of audio (the audio spanned by the effective number of
// frames their energy is spread over: two whole transforms of a steady tone
// span two transforms, a sound of one transform heard by the frames that
// overlap it, mostly in part, spans less than 1.5) and a confidence of one
// half.
constexpr double kTransformsNeeded = 1.5;
constexpr double kConfidenceNeeded = 0.5;
// Below this energy in every frame the audio holds no signal (about four
// steps of 16-bit noise).
constexpr double kSilentFrameEnergy = 1e-8;

// The uncertainty comes from the estimate with each block of the audio left
// out in turn (a delete-a-block jackknife): blocks of 2.5 s, fewer and
// shorter in short audio, never shorter than a transform.
constexpr double kLongestBlockSeconds = 2.5;
// What the spread over blocks cannot show: the estimate's own bias on real
// notes (partials taken for fundamentals, vibrato, inharmonic strings), a
// few tenths of a cent, added to the spread's half-width in quadrature.
constexpr double kBiasCents = 0.3;
constexpr int kFewestBlocks = 8;
// The timeline's stretches, and the shortest part a change of tuning may
// leave on either side of it.
constexpr double kStretchSeconds = 10.0;
constexpr double kStretchStepSeconds = 5.0;
constexpr double kShortestPartSeconds = 15.0;
// A change of tuning is told when the two parts lie this far apart and the
// gap is more than this many times their combined uncertainty (which the
// jackknife of a 15-s part gives generously). Sections of one piece
// played on other instruments often sit a few cents apart (sampled and
// real instruments alike): that is not a change of the piece's tuning.
constexpr double kSmallestChangeCents = 6.0;
constexpr double kChangeSignificance = 3.0;
constexpr size_t kSplitsScored = 400; // block by block up to this many blocks

// The energy-weighted unit vectors of the pitches' deviations, and what the
// confidence needs, summed over frames.
struct PitchSum {
    double cosSum = 0.0, sinSum = 0.0;
    double weight = 0.0, squaredWeight = 0.0;
    double squaredFrameWeight = 0.0, quarticFrameWeight = 0.0; // of each frame's weight
    double tonalEnergy = 0.0, totalEnergy = 0.0;
    double transformSeconds = 0.0; // of one frame
    double hopSeconds = 0.0;       // from one frame to the next
    bool signal = false;

    void add(const TuningFrame &frame)
    {
        double frameWeight = 0.0;
        for (const auto &pitch : frame.pitches) {
            const double angle = kRadiansPerCent * pitch.cents;
            cosSum += pitch.weight * std::cos(angle);
            sinSum += pitch.weight * std::sin(angle);
            frameWeight += pitch.weight;
            squaredWeight += double{pitch.weight} * pitch.weight;
        }
        weight += frameWeight;
        squaredFrameWeight += frameWeight * frameWeight;
        quarticFrameWeight += frameWeight * frameWeight * frameWeight * frameWeight;
        tonalEnergy += frame.tonalEnergy;
        totalEnergy += frame.totalEnergy;
        transformSeconds = frame.seconds;
        signal = signal || frame.totalEnergy > kSilentFrameEnergy;
    }

    void add(const PitchSum &other)
    {
        cosSum += other.cosSum;
        sinSum += other.sinSum;
        weight += other.weight;
        squaredWeight += other.squaredWeight;
        squaredFrameWeight += other.squaredFrameWeight;
        quarticFrameWeight += other.quarticFrameWeight;
        tonalEnergy += other.tonalEnergy;
        totalEnergy += other.totalEnergy;
        transformSeconds = std::max(transformSeconds, other.transformSeconds);
        hopSeconds = std::max(hopSeconds, other.hopSeconds);
        signal = signal || other.signal;
    }

    void remove(const PitchSum &other)
    {
        cosSum -= other.cosSum;
        sinSum -= other.sinSum;
        weight -= other.weight;
    }

    double deviationCents() const { return std::atan2(sinSum, cosSum) / kRadiansPerCent; }
};

// The deviation in cents folded into [kLowestA4, kLowestA4 one semitone up).
double foldedCents(double deviation)
{
    const double lowest = 1200.0 * std::log2(kLowestA4 / kConcertA4);
    const double semitonesUp = std::floor((deviation - lowest) / kCentsPerSemitone);
    return deviation - semitonesUp * kCentsPerSemitone;
}

// The difference of two deviations on the circle of one semitone, in (-50, 50].
double circularDifference(double a, double b)
{
    double d = std::fmod(a - b, kCentsPerSemitone);
    if (d > 50.0)
        d -= kCentsPerSemitone;
    if (d <= -50.0)
        d += kCentsPerSemitone;
    return d;
}

// Student's t for a two-sided 95 % interval with `df` degrees of freedom.
double studentT95(int df)
{
    static constexpr double kTable[] = {12.71, 4.30, 3.18, 2.78, 2.57, 2.45, 2.36, 2.31,
                                        2.26,  2.23, 2.20, 2.18, 2.16, 2.14, 2.13, 2.12,
                                        2.11,  2.10, 2.09, 2.09};
    if (df < 1)
        return kTable[0];
    if (df <= 20)
        return kTable[df - 1];
    return 1.96 + 2.4 / df;
}

TuningEstimate estimateOfSum(const PitchSum &sum)
{
    TuningEstimate result;
    result.noSignal = !sum.signal;
    if (!(sum.weight > 0.0))
        return result;
    const double effectiveFrames =
        sum.squaredFrameWeight * sum.squaredFrameWeight / sum.quarticFrameWeight;
    const double spannedSeconds = effectiveFrames * sum.hopSeconds + sum.transformSeconds - sum.hopSeconds;
    if (spannedSeconds < kTransformsNeeded * sum.transformSeconds)
        return result;
    // The mean resultant length of n random directions is about 1/√n, so it
    // is corrected for the effective number of peaks: random pitches then
    // agree near 0, steady ones near 1.
    const double length = std::hypot(sum.cosSum, sum.sinSum) / sum.weight;
    const double peakCount = sum.weight * sum.weight / sum.squaredWeight;
    double agreement = 0.0;
    if (peakCount > 1.0)
        agreement =
            std::sqrt(std::max(0.0, (peakCount * length * length - 1.0) / (peakCount - 1.0)));
    const double tonality =
        std::min(1.0, sum.tonalEnergy / sum.totalEnergy / kTonalShareForFullConfidence);
    result.confidence = agreement * tonality;
    result.cents = foldedCents(sum.deviationCents());
    result.a4Hz = kConcertA4 * std::exp2(result.cents / 1200.0);
    result.reliable = result.confidence >= kConfidenceNeeded;
    return result;
}

// The frames summed in consecutive blocks of time.
struct Blocks {
    double startSeconds = 0.0;
    double blockSeconds = 0.0;
    std::vector<PitchSum> sums;
};

Blocks blocksOf(std::span<const TuningFrame> frames, double blockSeconds)
{
    Blocks blocks;
    if (frames.empty())
        return blocks;
    // Frames a quarter of a transform apart share their audio: each counts
    // for the time to the next.
    const double hop = frames.size() > 1 ? (frames.back().startSeconds - frames.front().startSeconds) /
                                               static_cast<double>(frames.size() - 1)
                                         : frames.front().seconds;
    blocks.startSeconds = frames.front().startSeconds;
    blocks.blockSeconds = blockSeconds;
    for (const auto &frame : frames) {
        const double centre = frame.startSeconds + frame.seconds / 2.0 - blocks.startSeconds;
        const size_t index = static_cast<size_t>(std::max(0.0, centre / blockSeconds));
        if (blocks.sums.size() <= index)
            blocks.sums.resize(index + 1);
        blocks.sums[index].add(frame);
    }
    for (auto &sum : blocks.sums)
        sum.hopSeconds = std::min(hop, frames.front().seconds);
    return blocks;
}

double blockSecondsFor(std::span<const TuningFrame> frames)
{
    const double seconds = frames.back().startSeconds + frames.back().seconds -
                           frames.front().startSeconds;
    return std::clamp(seconds / kFewestBlocks, frames.front().seconds, kLongestBlockSeconds);
}

// The estimate of blocks [from, to) with its 95 % half-width from the
// jackknife over the blocks that hold pitches.
TuningEstimate estimateOfBlocks(const Blocks &blocks, size_t from, size_t to)
{
    PitchSum whole;
    for (size_t b = from; b < to; ++b)
        whole.add(blocks.sums[b]);
    TuningEstimate result = estimateOfSum(whole);
    if (!result.reliable)
        return result;
    const double deviation = whole.deviationCents();
    std::vector<double> leftOut;
    for (size_t b = from; b < to; ++b) {
        if (!(blocks.sums[b].weight > 0.0))
            continue;
        PitchSum rest = whole;
        rest.remove(blocks.sums[b]);
        if (rest.weight > 0.0)
            leftOut.push_back(circularDifference(rest.deviationCents(), deviation));
    }
    const int n = static_cast<int>(leftOut.size());
    if (n < 2) {
        result.uncertaintyCents = 50.0; // one stretch of pitch: nothing to compare it with
        return result;
    }
    double mean = 0.0;
    for (double d : leftOut)
        mean += d;
    mean /= n;
    double squares = 0.0;
    for (double d : leftOut)
        squares += (d - mean) * (d - mean);
    const double standardError = std::sqrt((n - 1.0) / n * squares);
    result.uncertaintyCents = std::hypot(studentT95(n - 1) * standardError, kBiasCents);
    return result;
}

// How a split at block `split` scores as a change of tuning: the gap
// between the two parts over their combined uncertainty, or 0 when either
// part is unreliable or the gap is smaller than a change must be.
double changeScore(const Blocks &blocks, size_t split)
{
    const TuningEstimate before = estimateOfBlocks(blocks, 0, split);
    const TuningEstimate after = estimateOfBlocks(blocks, split, blocks.sums.size());
    if (!before.reliable || !after.reliable)
        return 0.0;
    const double gap = std::abs(circularDifference(before.cents, after.cents));
    if (gap < kSmallestChangeCents)
        return 0.0;
    return gap / std::max(std::hypot(before.uncertaintyCents, after.uncertaintyCents), 1e-9);
}

// The split at a block boundary where the tuning before and after differ
// most against their uncertainty; empty when no split leaves two reliable
// parts of at least kShortestPartSeconds that differ as a change must.
// Each split scored costs a pass over the blocks, so long audio (twice
// kSplitsScored blocks or more, some 33 minutes) is searched every few blocks, then
// around the best of those block by block: three hours take a few hundredths
// of a second instead of half a second, which a stop would wait for.
std::optional<size_t> changeSplit(const Blocks &blocks)
{
    const size_t count = blocks.sums.size();
    const size_t shortest =
        static_cast<size_t>(std::ceil(kShortestPartSeconds / blocks.blockSeconds - 1e-9));
    if (shortest + shortest > count)
        return std::nullopt;
    const size_t last = count - shortest;
    const size_t stride = std::max<size_t>(1, count / kSplitsScored);
    std::optional<size_t> best;
    double bestScore = kChangeSignificance;
    auto consider = [&](size_t split) {
        if (const double score = changeScore(blocks, split); score > bestScore) {
            bestScore = score;
            best = split;
        }
    };
    for (size_t split = shortest; split <= last; split += stride)
        consider(split);
    if (!best || stride == 1)
        return best;
    const size_t coarse = *best;
    for (size_t split = std::max(shortest, coarse - std::min(coarse, stride - 1));
         split <= std::min(last, coarse + stride - 1); ++split)
        if (split != coarse)
            consider(split);
    return best;
}

} // namespace

TuningEstimate estimateFrames(std::span<const TuningFrame> frames)
{
    if (frames.empty()) {
        TuningEstimate none;
        none.noSignal = true;
        return none;
    }
    const Blocks blocks = blocksOf(frames, blockSecondsFor(frames));
    const size_t count = blocks.sums.size();
    TuningEstimate overall = estimateOfBlocks(blocks, 0, count);
    if (blocks.blockSeconds < kLongestBlockSeconds)
        return overall; // too short to hold two parts
    const auto split = changeSplit(blocks);
    if (!split)
        return overall;
    const TuningEstimate before = estimateOfBlocks(blocks, 0, *split);
    const TuningEstimate after = estimateOfBlocks(blocks, *split, count);
    double beforeWeight = 0.0, afterWeight = 0.0;
    for (size_t b = 0; b < count; ++b)
        (b < *split ? beforeWeight : afterWeight) += blocks.sums[b].weight;
    TuningEstimate dominant = beforeWeight >= afterWeight ? before : after;
    dominant.change = TuningChange{before.a4Hz, after.a4Hz,
                                   *split * blocks.blockSeconds};
    return dominant;
}

TuningDetails detailsOfFrames(std::span<const TuningFrame> frames)
{
    TuningDetails details;
    details.overall = estimateFrames(frames);
    if (frames.empty())
        return details;
    const double start = frames.front().startSeconds;
    const double end = frames.back().startSeconds + frames.back().seconds;
    details.secondsAnalysed = end - start;
    for (const auto &frame : frames)
        for (const auto &pitch : frame.pitches) {
            const int bin = std::clamp(static_cast<int>(std::floor(pitch.cents - kLowestDeviationCents)),
                                       0, kDeviationBins - 1);
            details.deviationHistogram[bin] += double{pitch.weight} * pitch.weight;
        }

    // Each stretch hears the frames whose transform lies wholly inside it:
    // a run of the frames, which come in the order they were heard.
    for (double from = start;; from += kStretchStepSeconds) {
        const double to = std::min(from + kStretchSeconds, end);
        const auto first = std::find_if(frames.begin(), frames.end(), [&](const auto &f) {
            return f.startSeconds >= from - 1e-9;
        });
        const auto last = std::find_if(first, frames.end(), [&](const auto &f) {
            return f.startSeconds + f.seconds > to + 1e-9;
        });
        TuningEstimate tuning = estimateFrames({first, last});
        tuning.change.reset();
        details.timeline.push_back({from - start, to - start, tuning});
        if (to >= end)
            break;
    }
    return details;
}

} // namespace selvane
