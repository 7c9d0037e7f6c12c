#pragma once

#include "AudioBytes.h"
#include "ChannelDataCodes.h"

// The figures every layer shares: the transform's geometry and the concert
// pitches. Everything else that needs them takes them from here.
namespace selvane {

constexpr int kTransformSamples = 32768;               // points of one transform
constexpr int kMagnitudeCells = kTransformSamples / 2; // 16,384 magnitudes a transform gives
constexpr int kSpectrumCells = kMagnitudeCells + 1;    // 16,385 cells 0..16384 of the spectrum arrays
constexpr int kTransformBytes = kTransformSamples * int{kBytesPerSample}; // 65,536 of audio
// The tuning estimate's transforms between the summed ones are taken of the
// audio decimated 4:1: as many cells per Hz from a quarter of the points.
// Below kQuarterRateCells (4.4 kHz at 44.1 kHz) they measure what the full
// transform measures; the filter's transition and the fold lie above.
constexpr int kQuarterRateSamples = kTransformSamples / 4; // 8,192 points
constexpr int kQuarterRateCells = 3272; // a multiple of 8, for the vector loops
// binWidth, the Hz per cell the reference search reads the sum with, is the
// sample rate divided by this (2.6914861 at 44,100 Hz), not the cells' true
// spacing of rate / kTransformSamples.
constexpr int kBinWidthDivisor = kSpectrumCells; // 16,385

constexpr double kConcertA4 = 440.0; // Hz: the note grid, where cents count from
constexpr double kTargetA4 = 432.0;  // Hz: the tuning the program looks for and retunes to

// The engine hands out one transform per ENGINE_SPECTRUM_BYTES of audio.
static_assert(kTransformBytes == ENGINE_SPECTRUM_BYTES);

} // namespace selvane
