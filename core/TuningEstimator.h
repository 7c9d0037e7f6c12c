#pragma once

#include "DetectorState.h"
#include "SpectralPeaks.h"
#include "TuningEstimate.h"

namespace selvane {

// Estimates where A4 lies from the transforms of a measurement, one frame at
// a time, so the live tick and the file analysis feed it the same frames.
//
// Each frame's sinusoids (SpectralPeaks) are sorted into fundamentals and the
// partials above them: a peak near a whole multiple (2..12) of a lower
// fundamental is a partial and is left out, since the partials of real
// instruments stray from the equal-tempered grid (the 3rd by +2 cents, the
// 5th by −14, the 7th by −31) and those of strings and pianos run sharp.
// Every fundamental's deviation from the grid, as an angle on the circle of
// one semitone, adds its energy-weighted unit vector to a running sum. The
// mean vector's direction gives the tuning; its length, corrected for the
// number of peaks that made it, says how well the pitches agree. The
// confidence is that agreement, scaled down when steady pitches hold less
// than half of the audio's energy; the estimate is reliable from 0.5 on,
// with the pitches' weight spread over at least 1.5 transforms' worth (a
// short sound's faint tail in a second transform does not count as one).
class TuningEstimator {
public:
    // magnitudes: one transform's cells, cell k at k × sampleRate / 32,768 Hz.
    void addFrame(const SpectrumCells &magnitudes, double sampleRate);

    TuningEstimate estimate() const;

    void clear(); // forget every frame, as after a completed measurement

private:
    void addFundamentals();

    FramePeaks frame_;       // scratch of the latest frame
    double sumCos_ = 0.0;    // energy-weighted unit vectors of the deviations
    double sumSin_ = 0.0;
    double sumWeight_ = 0.0;
    double sumSquaredWeight_ = 0.0;
    double tonalEnergy_ = 0.0;
    double totalEnergy_ = 0.0;
    double sumSquaredFrameWeight_ = 0.0; // of each frame's total weight
};

// The lowest A4 reported; the estimate is folded into one semitone above it,
// the range the reference search sweeps.
constexpr double kLowestA4 = 424.0; // Hz

} // namespace selvane
