#pragma once

#include "DetectorState.h"
#include "SpectralPeaks.h"
#include "TuningDetails.h"
#include "TuningEstimate.h"
#include "TuningFrame.h"

#include <vector>

namespace selvane {

// Estimates where A4 lies from the transforms of a measurement, one frame at
// a time. Frames may overlap (the analyses feed one every quarter of a
// transform, those between the summed ones of quarter-rate audio, so that
// where the transforms cut the music no longer matters).
//
// Each frame's sinusoids (SpectralPeaks) are sorted into fundamentals and the
// partials above them: a peak near a whole multiple (2..12) of a lower
// fundamental is a partial and is left out, since the partials of real
// instruments stray from the equal-tempered grid (the 3rd by +2 cents, the
// 5th by −14, the 7th by −31) and those of strings and pianos run sharp.
// Every fundamental's deviation from the grid, as an angle on the circle of
// one semitone, adds its unit vector to the frame's sum, weighted by its
// amplitude (by its energy, the loudest few notes would outweigh the rest
// and the estimate would move with whichever notes a stretch holds) and by
// how precisely it is measured (a note in a cell tens of cents wide, as
// bass notes are, counts for less unless it stands far above its
// surroundings). The
// mean vector's direction over the frames gives the tuning; its length,
// corrected for the number of peaks that made it, says how well the pitches
// agree. The frames are kept, so that the spread of the estimate over
// stretches of the audio gives its uncertainty, and a timeline shows where
// the tuning moves.
class TuningEstimator {
public:
    // magnitudes: one transform's cells, cell k at k × sampleRate / 32,768 Hz;
    // startSeconds: where the transform's first sample lies in the audio;
    // cellsHeard: the cells that measure it (kQuarterRateCells for a
    // quarter-rate transform).
    void addFrame(const SpectrumCells &magnitudes, double sampleRate, double startSeconds,
                  int cellsHeard = kSpectrumCells);

    TuningEstimate estimate() const;
    TuningDetails details() const;

    // Forgets the frames that start before `seconds`, for a window that
    // slides along a stream.
    void forgetBefore(double seconds);
    void clear(); // forget every frame, as after a completed measurement

    using Pitch = TuningPitch;
    using Frame = TuningFrame;

private:
    std::vector<Frame> frames_;
    FramePeaks scratch_;
};

} // namespace selvane
