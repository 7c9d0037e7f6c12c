#include "TuningBlocks.h"

#include "MeasurementFigures.h"

#include <algorithm>
#include <cmath>

namespace selvane::statistics {
namespace {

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
// overlap it, mostly in part, spans less than 1.5) and a confidence of
// kConfidenceNeeded.
constexpr double kTransformsNeeded = 1.5;
constexpr int kFewestBlocks = 8; // in audio shorter than 8 blocks of 2.5 s

Measured estimateOfSum(const PitchSum &sum)
{
    Measured measured;
    TuningEstimate &result = measured.tuning;
    result.noSignal = !sum.signal;
    if (!(sum.weight > 0.0 && sum.loudness > 0.0))
        return measured;
    const double effectiveFrames =
        sum.squaredFrameLoudness * sum.squaredFrameLoudness / sum.quarticFrameLoudness;
    const double spannedSeconds = effectiveFrames * sum.hopSeconds + sum.transformSeconds - sum.hopSeconds;
    if (spannedSeconds < kTransformsNeeded * sum.transformSeconds)
        return measured;
    // The mean resultant length of n random directions is about 1/√n, so it
    // is corrected for the effective number of peaks: random pitches then
    // agree near 0, steady ones near 1.
    const double length = std::hypot(sum.loudCosSum, sum.loudSinSum) / sum.loudness;
    const double peakCount = sum.loudness * sum.loudness / sum.squaredLoudness;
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

} // namespace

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

double Measured::evidence() const
{
    if (!(agreement > 0.0))
        return 0.0;
    const double scatter = std::max(-2.0 * std::log(agreement), kRadiansPerCent * kRadiansPerCent);
    return agreeingSeconds / scatter;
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

} // namespace selvane::statistics
