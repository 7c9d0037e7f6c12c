#include "TuningEstimator.h"

#include <array>
#include <cmath>
#include <numbers>

namespace selvane {
namespace {

constexpr double kTransformPoints = 2.0 * (kSpectrumCells - 1); // 32,768
constexpr double kConcertA = 440.0;                            // Hz, where cents count from
constexpr double kCentsPerSemitone = 100.0;

// A partial lies near a whole multiple of its fundamental: from 20 cents
// flat (a peak's error at low notes) to 50 cents sharp (strings and pianos
// stretch their upper partials).
const double kPartialBelow = std::exp2(-20.0 / 1200.0);
const double kPartialAbove = std::exp2(50.0 / 1200.0);
constexpr int kHighestPartial = 12;
// A peak is taken for a partial only of a fundamental with at least this
// share of its energy (-30 dB): real notes' fundamentals may lie well below
// their partials, but not this far, while the faint lines of quantisation
// (an 8-bit 432 Hz sine has lines at every multiple of 36 Hz, 60 dB down)
// would otherwise claim the tone itself as their partial.
constexpr double kFundamentalShareNeeded = 1e-3;

// Audio with half its energy (50 Hz..5 kHz) in steady pitches is fully
// tonal; with less, the agreement of its pitches counts for less, so that a
// drum loop's or a voice's few ringing peaks claim little.
constexpr double kTonalShareForFullConfidence = 0.5;
// What a reliable estimate needs: pitches spread over at least 1.5
// transforms' worth of their weight (about 1.5 s of steady pitch: two equal
// frames count 2, a sound whose second frame holds only its faint tail
// counts 1) and a confidence of one half.
constexpr double kFramesNeeded = 1.5;
constexpr double kConfidenceNeeded = 0.5;

bool isPartialOf(const SpectralPeak &peak, const SpectralPeak &fundamental)
{
    if (fundamental.energy < kFundamentalShareNeeded * peak.energy)
        return false;
    const double ratio = peak.hz / fundamental.hz;
    const long multiple = std::lround(ratio);
    return multiple >= 2 && multiple <= kHighestPartial && ratio >= multiple * kPartialBelow &&
           ratio <= multiple * kPartialAbove;
}

// The deviation in cents folded into [kLowestA4, kLowestA4 one semitone up).
double foldedCents(double deviation)
{
    const double lowest = 1200.0 * std::log2(kLowestA4 / kConcertA);
    const double semitonesUp = std::floor((deviation - lowest) / kCentsPerSemitone);
    return deviation - semitonesUp * kCentsPerSemitone;
}

} // namespace

void TuningEstimator::addFrame(const SpectrumCells &magnitudes, double sampleRate)
{
    if (!(sampleRate > 0.0)) // no channel yet: its cells stand for no frequency
        return;
    findSpectralPeaks(magnitudes, sampleRate / kTransformPoints, frame_);
    tonalEnergy_ += frame_.tonalEnergy;
    totalEnergy_ += frame_.totalEnergy;
    addFundamentals();
}

void TuningEstimator::addFundamentals()
{
    const auto &peaks = frame_.peaks;
    std::array<bool, kMaxPeaks> isPartial{};
    double frameWeight = 0.0;
    for (size_t i = 0; i < peaks.size(); ++i) {
        for (size_t j = 0; j < i && !isPartial[i]; ++j)
            isPartial[i] = !isPartial[j] && isPartialOf(peaks[i], peaks[j]);
        if (isPartial[i])
            continue;
        const double cents = 1200.0 * std::log2(peaks[i].hz / kConcertA);
        const double angle = 2.0 * std::numbers::pi * cents / kCentsPerSemitone;
        const double weight = peaks[i].energy;
        sumCos_ += weight * std::cos(angle);
        sumSin_ += weight * std::sin(angle);
        frameWeight += weight;
        sumSquaredWeight_ += weight * weight;
    }
    sumWeight_ += frameWeight;
    sumSquaredFrameWeight_ += frameWeight * frameWeight;
}

TuningEstimate TuningEstimator::estimate() const
{
    TuningEstimate result;
    // Too little steady pitch to measure: the weight's effective number of
    // frames is short of what is needed.
    if (!(sumWeight_ > 0.0) || sumWeight_ * sumWeight_ < kFramesNeeded * sumSquaredFrameWeight_)
        return result;

    // The mean resultant length of n random directions is about 1/√n, so it
    // is corrected for the effective number of peaks: random pitches then
    // agree near 0, steady ones near 1.
    const double length = std::hypot(sumCos_, sumSin_) / sumWeight_;
    const double peakCount = sumWeight_ * sumWeight_ / sumSquaredWeight_;
    double agreement = 0.0;
    if (peakCount > 1.0)
        agreement = std::sqrt(
            std::max(0.0, (peakCount * length * length - 1.0) / (peakCount - 1.0)));
    const double tonality = std::min(1.0, tonalEnergy_ / totalEnergy_ / kTonalShareForFullConfidence);
    result.confidence = agreement * tonality;

    const double deviation =
        kCentsPerSemitone * std::atan2(sumSin_, sumCos_) / (2.0 * std::numbers::pi);
    result.cents = foldedCents(deviation);
    result.a4Hz = kConcertA * std::exp2(result.cents / 1200.0);
    result.reliable = result.confidence >= kConfidenceNeeded;
    return result;
}

void TuningEstimator::clear()
{
    *this = TuningEstimator{};
}

} // namespace selvane
