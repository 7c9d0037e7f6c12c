#pragma once

#include "DetectorState.h"

#include <vector>

namespace selvane {

// One steady sinusoid found in a transform's magnitudes.
struct SpectralPeak {
    double hz;     // the energy centroid of the peak, Hz
    double energy; // squared magnitudes of the cells around it
    // Its level above its surroundings: the band's energy per cell over that
    // of the ring of cells around it (at least kProminence).
    double prominence = 0.0;
};

// What one transform holds, for the tuning estimate.
struct FramePeaks {
    std::vector<SpectralPeak> peaks; // the strongest sinusoids, by rising frequency
    double tonalEnergy = 0.0;        // energy of all peaks found (more may be found than kept)
    double totalEnergy = 0.0;        // squared magnitudes of all cells searched
    std::vector<double> energySums;  // scratch: running sums over the cells
};

// Finds the steady pitches of one Hann-windowed transform between
// kLowestBandHz and kHighestBandHz: cells that top every cell within ±40 cents (at least ±3 cells),
// whose band of ±40 cents holds far more energy per cell than the cells
// around it. A peak's frequency is the energy centroid of its band, moved
// until the band is centred on it: for a lone sinusoid the centroid of the
// Hann main lobe is its frequency to a few ten-thousandths of a cell, and for
// a tone with vibrato it is the tone's mean frequency (the sidebands of a
// frequency modulation balance around it). Keeps the strongest kMaxPeaks.
// `cellHz` is the sample rate / 32,768. Only the cells below `cellsHeard`
// are read (a quarter-rate transform's band ends below the full one's): a
// peak is looked for only where its band and the ring around it lie below.
// Reuses `found`'s storage.
void findSpectralPeaks(const SpectrumCells &magnitudes, double cellHz, FramePeaks &found,
                       int cellsHeard = kSpectrumCells);

constexpr int kMaxPeaks = 32;
constexpr double kLowestBandHz = 40.0;    // Hz
constexpr double kHighestBandHz = 6300.0; // Hz

} // namespace selvane
