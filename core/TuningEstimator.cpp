#include "TuningEstimator.h"

#include "TuningStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace selvane {
namespace {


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

bool isPartialOf(const SpectralPeak &peak, const SpectralPeak &fundamental)
{
    if (fundamental.energy < kFundamentalShareNeeded * peak.energy)
        return false;
    const double ratio = peak.hz / fundamental.hz;
    const long multiple = std::lround(ratio);
    return multiple >= 2 && multiple <= kHighestPartial && ratio >= multiple * kPartialBelow &&
           ratio <= multiple * kPartialAbove;
}

// Low notes' fundamentals may not stand out as pitches: where a peak's band
// is its narrowest (3 cells, below about 175 Hz at 44.1 kHz) the notes of a
// chord lie in each other's rings, and a note starting or ending inside a
// transform widens by as many hertz at every partial. Their upper partials,
// whose bands are wider, still do, and taken for notes they read off the
// grid (a piano's stretched 2nd and 3rd by 2 to 8 cents, a 5th partial by
// -14). A peak with a louder local maximum topping its 3 cells either side
// where such a fundamental would lie (a half or a third of it) is
// taken for that note's partial.
constexpr int kHighestMissingFundamental = 3;
constexpr int kCrowdedFundamentalCells = 130;

bool hasLouderFundamental(const SpectrumCells &m, double hz, double cellHz)
{
    const int k = static_cast<int>(std::lround(hz / cellHz));
    const float peak = std::max(m[k], std::max(m[k - 1], m[k + 1]));
    for (int n = 2; n <= kHighestMissingFundamental; ++n) {
        const int from = static_cast<int>(std::floor(hz / (n * kPartialAbove * cellHz)));
        const int to = static_cast<int>(std::ceil(hz / (n * kPartialBelow * cellHz)));
        if (from < 4 || from > kCrowdedFundamentalCells)
            continue;
        const int loudest =
            static_cast<int>(std::max_element(m.begin() + from, m.begin() + to + 1) - m.begin());
        if (m[loudest] < peak)
            continue;
        bool topsItsCells = true;
        for (int d = 1; d <= 3 && topsItsCells; ++d)
            topsItsCells = m[loudest - d] < m[loudest] && m[loudest + d] <= m[loudest];
        if (topsItsCells)
            return true;
    }
    return false;
}

// The band the estimate hears, 63 Hz to 4 kHz, with soft edges on the
// log-frequency axis (a raised cosine over the 2/3 octave down to 40 Hz and
// up to 6.3 kHz): a pitch moving across an edge, as when the whole
// recording is played a little slower, gains or loses weight smoothly
// instead of at once.
double bandWeight(double hz)
{
    constexpr double kEdgeOctaves = 2.0 / 3.0;
    const double octavesInside = std::min(std::log2(hz / kLowestBandHz), std::log2(kHighestBandHz / hz));
    if (octavesInside >= kEdgeOctaves)
        return 1.0;
    if (octavesInside <= 0.0)
        return 0.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * octavesInside / kEdgeOctaves);
}

// How precisely a peak's frequency is measured, as a share of its weight in
// (0, 1]. Its error in cents grows with the width of a cell in cents (one
// 1.35-Hz cell is 39 cents at 60 Hz, 9 at 250 Hz, 1.2 at 2 kHz) and shrinks
// with the square root of its level above the cells around it; besides,
// the notes of real music scatter about their tuning by a few cents however
// precisely they are read. Weighting each note by the inverse of the two
// variances together, relative to that of the notes' own scatter, a
// precise peak counts fully and a bass note among drums or other notes
// informs without deciding, with no edge anywhere on the frequency axis.
constexpr double kNoteScatterCents = 5.0;

double precisionShare(double hz, double cellHz, double prominence)
{
    const double cellCents = 1200.0 * std::log2(1.0 + cellHz / hz);
    const double relative = cellCents / kNoteScatterCents;
    return 1.0 / (1.0 + relative * relative / prominence);
}

// Deviation in cents from the nearest note of the 440 Hz grid, [-50, 50).
double gridDeviation(double hz)
{
    const double cents = 1200.0 * std::log2(hz / kConcertA4);
    return cents - 100.0 * std::floor((cents + 50.0) / 100.0);
}

} // namespace

void TuningEstimator::addFrame(const SpectrumCells &magnitudes, double sampleRate,
                               double startSeconds, int cellsHeard)
{
    if (!(sampleRate > 0.0)) // no channel yet: its cells stand for no frequency
        return;
    const double cellHz = sampleRate / kTransformSamples;
    findSpectralPeaks(magnitudes, cellHz, scratch_, cellsHeard);
    Frame frame;
    frame.startSeconds = startSeconds;
    frame.seconds = kTransformSamples / sampleRate;
    frame.tonalEnergy = scratch_.tonalEnergy;
    frame.totalEnergy = scratch_.totalEnergy;

    const auto &peaks = scratch_.peaks;
    std::array<bool, kMaxPeaks> isPartial{};
    for (size_t i = 0; i < peaks.size(); ++i) {
        // A louder partial's multiples are partials too: a melody note an
        // octave above the bass is the bass's partial, and the melody's own
        // partials, beyond the bass's 12th, would otherwise count as notes.
        for (size_t j = 0; j < i && !isPartial[i]; ++j)
            isPartial[i] = (!isPartial[j] || peaks[j].energy >= peaks[i].energy) &&
                           isPartialOf(peaks[i], peaks[j]);
        isPartial[i] = isPartial[i] || hasLouderFundamental(magnitudes, peaks[i].hz, cellHz);
        if (!isPartial[i]) {
            const SpectralPeak &peak = peaks[i];
            const double loudness = std::sqrt(peak.energy) * bandWeight(peak.hz);
            const double weight = loudness * precisionShare(peak.hz, cellHz, peak.prominence);
            frame.pitches.push_back({static_cast<float>(gridDeviation(peak.hz)), static_cast<float>(weight),
                                     static_cast<float>(loudness)});
        }
    }
    frames_.push_back(std::move(frame));
}

TuningEstimate TuningEstimator::estimate() const
{
    return estimateFrames(frames_);
}

TuningDetails TuningEstimator::details() const
{
    return detailsOfFrames(frames_);
}

void TuningEstimator::forgetBefore(double seconds)
{
    const auto kept = std::find_if(frames_.begin(), frames_.end(),
                                   [&](const Frame &f) { return f.startSeconds >= seconds; });
    frames_.erase(frames_.begin(), kept);
}

void TuningEstimator::clear()
{
    frames_.clear();
}

} // namespace selvane
