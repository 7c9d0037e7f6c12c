#include "TuningStatistics.h"

#include "MeasurementFigures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

namespace selvane {
namespace {

constexpr double kCentsPerSemitone = 100.0;
constexpr double kRadiansPerCent = 2.0 * std::numbers::pi / kCentsPerSemitone;

// The evidence is the seconds of steady pitch that agree on the tuning:
// the audio their pitches span times their agreement. From 1.4 s of it
// (two whole transforms of a steady tone) the agreement alone is the
// confidence; with less it counts for less,
// so that a drum loop's or a voice's few ringing peaks claim little. How
// much of all the energy the pitches hold does not count: a bass-heavy or
// percussive mix with tens of seconds of steady notes is as sure as a
// quiet string quartet.
constexpr double kAgreeingSecondsForFullConfidence = 1.4;
// What a reliable estimate needs: pitches spread over at least 1.5
// transforms' worth of audio (the audio spanned by the effective number of
// frames their energy is spread over: two whole transforms of a steady tone
// span two transforms, a sound of one transform heard by the frames that
// overlap it, mostly in part, spans less than 1.5) and a confidence of 0.4
// (the pitches of orchestral music scatter: ensembles, vibrato, partials
// a little off the grid).
constexpr double kTransformsNeeded = 1.5;
constexpr double kConfidenceNeeded = 0.4;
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
// The timeline's stretches.
constexpr double kStretchSeconds = 10.0;
constexpr double kStretchStepSeconds = 5.0;
// A change of tuning splits the audio into two parts that lie apart in
// cents, apart against their combined uncertainty (from the spread of a
// block about its part, pooled over both), and both long enough. Each of the three
// counts from nothing at the first figure of its range to fully at the
// second; the weakest of them is how strongly the split stands apart, and
// the estimate moves from the whole audio's towards the part the evidence
// favours as it grows, so no figure jumps when one of them crosses a
// line. The change is told from half strength on: 6 cents, three
// uncertainties, 15 s. Sections of one piece played on other instruments
// often sit a few cents apart (sampled and real instruments alike): that
// is no change of the piece's tuning.
struct Range {
    double from, to;
};
constexpr Range kChangeCents{4.0, 8.0};
constexpr Range kChangeSignificance{1.5, 4.5};
constexpr Range kChangePartSeconds{12.0, 18.0};
constexpr double kChangeToldFrom = 0.5;
// The part the estimate moves towards is the one with more evidence: its
// seconds of agreeing pitch over the square of their scatter. From 1.2
// times the other's it is that part's alone; between, the two are weighed.
constexpr double kDominantEvidenceRatio = 1.2;
constexpr size_t kSplitsScored = 400; // block by block up to this many blocks

// The weighted unit vectors of the pitches' deviations, and what the
// confidence needs, summed over frames.
struct PitchSum {
    double cosSum = 0.0, sinSum = 0.0;
    double weight = 0.0, squaredWeight = 0.0;
    double squaredFrameWeight = 0.0, quarticFrameWeight = 0.0; // of each frame's weight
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

// An estimate with the evidence behind it: the seconds of steady pitch that
// agree, and how well they agree.
struct Measured {
    TuningEstimate tuning;
    double agreeingSeconds = 0.0;
    double agreement = 0.0;
    // The jackknife's blocks and its squared standard error from their
    // spread alone, when reliable.
    int blocks = 0;
    double squaredError = 0.0;

    // The agreeing seconds over the pitches' squared scatter (in radians,
    // that of normally scattered pitches that agree this well; at least a
    // cent's).
    double evidence() const
    {
        if (!(agreement > 0.0))
            return 0.0;
        const double scatter = std::max(-2.0 * std::log(agreement), kRadiansPerCent * kRadiansPerCent);
        return agreeingSeconds / scatter;
    }
};

Measured estimateOfSum(const PitchSum &sum)
{
    Measured measured;
    TuningEstimate &result = measured.tuning;
    result.noSignal = !sum.signal;
    if (!(sum.weight > 0.0))
        return measured;
    const double effectiveFrames =
        sum.squaredFrameWeight * sum.squaredFrameWeight / sum.quarticFrameWeight;
    const double spannedSeconds = effectiveFrames * sum.hopSeconds + sum.transformSeconds - sum.hopSeconds;
    if (spannedSeconds < kTransformsNeeded * sum.transformSeconds)
        return measured;
    // The mean resultant length of n random directions is about 1/√n, so it
    // is corrected for the effective number of peaks: random pitches then
    // agree near 0, steady ones near 1.
    const double length = std::hypot(sum.cosSum, sum.sinSum) / sum.weight;
    const double peakCount = sum.weight * sum.weight / sum.squaredWeight;
    double agreement = 0.0;
    if (peakCount > 1.0)
        agreement =
            std::sqrt(std::max(0.0, (peakCount * length * length - 1.0) / (peakCount - 1.0)));
    const double agreeingSeconds = agreement * spannedSeconds;
    result.confidence = agreement * std::min(1.0, agreeingSeconds / kAgreeingSecondsForFullConfidence);
    result.cents = foldedCents(sum.deviationCents());
    result.a4Hz = kConcertA4 * std::exp2(result.cents / 1200.0);
    result.reliable = result.confidence >= kConfidenceNeeded;
    measured.agreeingSeconds = agreeingSeconds;
    measured.agreement = agreement;
    return measured;
}

// The frames summed in consecutive blocks of time.
struct Blocks {
    double startSeconds = 0.0;
    double seconds = 0.0; // from the first frame's start to the last one's end
    double blockSeconds = 0.0;
    std::vector<PitchSum> sums;
    // How much neighbouring blocks move together: frames overlap, and a
    // note heard across a block's edge pulls both blocks its way, so the
    // spread over blocks alone would understate the uncertainty.
    double neighbourCorrelation = 0.0;
};

// The correlation of neighbouring blocks of `framesPerBlock` frames, from
// how each frame pulls the estimate (its pitches' weighted pull across
// the overall direction) and how that pull correlates from frame to frame,
// summed over the lags while the correlation stays positive.
double neighbourCorrelationOf(std::span<const TuningFrame> frames, size_t framesPerBlock)
{
    double cosSum = 0.0, sinSum = 0.0;
    for (const auto &frame : frames)
        for (const auto &pitch : frame.pitches) {
            cosSum += pitch.weight * std::cos(kRadiansPerCent * pitch.cents);
            sinSum += pitch.weight * std::sin(kRadiansPerCent * pitch.cents);
        }
    const double direction = std::atan2(sinSum, cosSum);
    std::vector<double> pull(frames.size(), 0.0);
    for (size_t f = 0; f < frames.size(); ++f)
        for (const auto &pitch : frames[f].pitches)
            pull[f] += pitch.weight * std::sin(kRadiansPerCent * pitch.cents - direction);
    auto covariance = [&](size_t lag) {
        double sum = 0.0;
        for (size_t f = 0; f + lag < pull.size(); ++f)
            sum += pull[f] * pull[f + lag];
        return sum;
    };
    const double m = static_cast<double>(framesPerBlock);
    const double variance = covariance(0);
    if (!(variance > 0.0) || framesPerBlock < 1)
        return 0.0;
    double within = m, across = 0.0; // a block's variance and its neighbour's covariance, in units of one frame's
    for (size_t lag = 1; lag < 2 * framesPerBlock && lag < pull.size(); ++lag) {
        const double correlation = covariance(lag) / variance;
        if (correlation <= 0.0)
            break;
        const double k = static_cast<double>(lag);
        if (lag < framesPerBlock)
            within += 2.0 * (m - k) * correlation;
        across += (lag <= framesPerBlock ? k : 2.0 * m - k) * correlation;
    }
    return std::clamp(across / within, 0.0, 0.5);
}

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
    blocks.seconds = frames.back().startSeconds + frames.back().seconds - blocks.startSeconds;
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
    blocks.neighbourCorrelation =
        neighbourCorrelationOf(frames, static_cast<size_t>(std::max(1.0, std::round(blockSeconds / hop))));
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
Measured estimateOfBlocks(const Blocks &blocks, size_t from, size_t to)
{
    PitchSum whole;
    for (size_t b = from; b < to; ++b)
        whole.add(blocks.sums[b]);
    Measured measured = estimateOfSum(whole);
    TuningEstimate &result = measured.tuning;
    if (!result.reliable)
        return measured;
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
        return measured;
    }
    double mean = 0.0;
    for (double d : leftOut)
        mean += d;
    mean /= n;
    double squares = 0.0;
    for (double d : leftOut)
        squares += (d - mean) * (d - mean);
    measured.blocks = n;
    measured.squaredError = (n - 1.0) / n * squares;
    const double standardError =
        std::sqrt(measured.squaredError * (1.0 + 2.0 * blocks.neighbourCorrelation));
    // Blocks that move together are fewer independent ones.
    const int degreesOfFreedom = std::max(
        1, static_cast<int>(std::lround((n - 1) / (1.0 + 2.0 * blocks.neighbourCorrelation))));
    result.uncertaintyCents = std::hypot(studentT95(degreesOfFreedom) * standardError, kBiasCents);
    return measured;
}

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
    auto uncertaintyOf = [&](const Measured &part) {
        return std::hypot(studentT95(degreesOfFreedom) * std::sqrt(blockVariance / part.blocks), kBiasCents);
    };
    split.significance = gap / std::max(std::hypot(uncertaintyOf(before), uncertaintyOf(after)), 1e-9);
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
// audio's estimate moved towards the part with more evidence (towards
// both, weighed, while their evidence is close) by the split's strength,
// the change told once it stands apart by half.
TuningEstimate changedTuning(const Measured &whole, const Measured &before, const Measured &after,
                             const Split &split, double atSeconds)
{
    const double evidenceRange = std::log(kDominantEvidenceRatio);
    const double afterShare = smoothStep(std::log(after.evidence() / before.evidence()),
                                         {-evidenceRange, evidenceRange});
    const TuningEstimate &first = before.tuning, &second = after.tuning;
    const double partCents = towards(first.cents, second.cents, afterShare);
    const double partConfidence = lerp(first.confidence, second.confidence, afterShare);
    const double partUncertainty = lerp(first.uncertaintyCents, second.uncertaintyCents, afterShare);

    TuningEstimate result = whole.tuning;
    const double w = split.strength;
    // An unreliable whole (two tunings half a semitone apart cancel out)
    // has no interval of its own to start from.
    const double wholeUncertainty = result.reliable ? result.uncertaintyCents : partUncertainty;
    result.cents = foldedCents(towards(result.cents, partCents, w));
    result.a4Hz = kConcertA4 * std::exp2(result.cents / 1200.0);
    result.confidence = lerp(result.confidence, partConfidence, w);
    result.uncertaintyCents = lerp(wholeUncertainty, partUncertainty, w);
    result.reliable = result.confidence >= kConfidenceNeeded;
    if (w >= kChangeToldFrom)
        result.change = TuningChange{first.a4Hz, second.a4Hz, atSeconds};
    return result;
}

} // namespace

TuningEstimate estimateFrames(std::span<const TuningFrame> frames)
{
    if (frames.empty()) {
        TuningEstimate none;
        none.noSignal = true;
        return none;
    }
    Blocks blocks = blocksOf(frames, blockSecondsFor(frames));
    const size_t count = blocks.sums.size();
    const Measured whole = estimateOfBlocks(blocks, 0, count);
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
                         estimateOfBlocks(blocks, split->at, count), *split,
                         static_cast<double>(split->at) * blocks.blockSeconds);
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
