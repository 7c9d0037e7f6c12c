#pragma once

#include "TuningEstimate.h"
#include "TuningFrame.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

// The pieces the tuning statistics are made of: pitches summed over frames
// and over blocks of time, and the estimate of a run of blocks with its
// uncertainty from a delete-a-block jackknife.
namespace selvane::statistics {

constexpr double kCentsPerSemitone = 100.0;
constexpr double kRadiansPerCent = 2.0 * std::numbers::pi / kCentsPerSemitone;
// The confidence a reliable estimate needs: the pitches of orchestral music
// scatter (ensembles, vibrato, partials a little off the grid).
constexpr double kConfidenceNeeded = 0.4;
// The uncertainty comes from the estimate with each block of the audio left
// out in turn (a delete-a-block jackknife): blocks of 2.5 s, fewer and
// shorter in short audio, never shorter than a transform.
constexpr double kLongestBlockSeconds = 2.5;
// What the spread over blocks cannot show: the estimate's own bias, the
// same in every block, added to the spread's half-width in quadrature. On
// pieces of random notes with an exactly known tuning (piano-like with
// stretched partials, organ-like, sung with vibrato, piano with drums; 20
// of each) the mean error of one timbre's pieces is at most about 0.05 cent,
// while their scatter is the spread's to measure.
constexpr double kBiasCents = 0.05;
// Below this energy in every frame the audio holds no signal (about four
// steps of 16-bit noise).
constexpr double kSilentFrameEnergy = 1e-8;

// The weighted unit vectors of the pitches' deviations, and what the
// confidence needs, summed over frames.
struct PitchSum {
    double cosSum = 0.0, sinSum = 0.0; // by the pitches' weights: the estimate
    double weight = 0.0;
    // By the pitches' loudness: how well they agree, and over how much audio.
    double loudCosSum = 0.0, loudSinSum = 0.0;
    double loudness = 0.0, squaredLoudness = 0.0;
    double squaredFrameLoudness = 0.0, quarticFrameLoudness = 0.0; // of each frame's loudness
    double transformSeconds = 0.0; // of one frame
    double hopSeconds = 0.0;       // from one frame to the next
    bool signal = false;

    void add(const TuningFrame &frame)
    {
        double frameLoudness = 0.0;
        for (const auto &pitch : frame.pitches) {
            const double angle = kRadiansPerCent * pitch.cents;
            const double c = std::cos(angle), s = std::sin(angle);
            cosSum += pitch.weight * c;
            sinSum += pitch.weight * s;
            weight += pitch.weight;
            loudCosSum += pitch.loudness * c;
            loudSinSum += pitch.loudness * s;
            frameLoudness += pitch.loudness;
            squaredLoudness += double{pitch.loudness} * pitch.loudness;
        }
        loudness += frameLoudness;
        squaredFrameLoudness += frameLoudness * frameLoudness;
        quarticFrameLoudness += frameLoudness * frameLoudness * frameLoudness * frameLoudness;
        transformSeconds = frame.seconds;
        signal = signal || frame.totalEnergy > kSilentFrameEnergy;
    }

    void add(const PitchSum &other)
    {
        cosSum += other.cosSum;
        sinSum += other.sinSum;
        weight += other.weight;
        loudCosSum += other.loudCosSum;
        loudSinSum += other.loudSinSum;
        loudness += other.loudness;
        squaredLoudness += other.squaredLoudness;
        squaredFrameLoudness += other.squaredFrameLoudness;
        quarticFrameLoudness += other.quarticFrameLoudness;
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
double foldedCents(double deviation);
// The difference of two deviations on the circle of one semitone, in (-50, 50].
double circularDifference(double a, double b);
// Student's t for a two-sided 95 % interval with `df` degrees of freedom.
double studentT95(int df);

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
    double evidence() const;
};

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

// The frames summed in blocks of `blockSeconds`.
Blocks blocksOf(std::span<const TuningFrame> frames, double blockSeconds);
// The length of the blocks for these frames.
double blockSecondsFor(std::span<const TuningFrame> frames);
// The estimate of blocks [from, to) with its 95 % half-width from the
// jackknife over the blocks that hold pitches.
Measured estimateOfBlocks(const Blocks &blocks, size_t from, size_t to);

} // namespace selvane::statistics
