#pragma once

#include "MeasurementFigures.h"

#include <cstdint>
#include <memory>

namespace selvane {

// A Hann-windowed 32,768-point real transform turned into magnitudes, and
// the 8,192-point one of quarter-rate audio (QuarterRate) that gives cells
// of the same width.
// Cell k is the band at k × rate / 32768 Hz, for k = 0..16383 (the Nyquist
// band is not written). Magnitudes are scaled so that a full-scale sine at a
// bin centre reads 1.0.
//
// One object owns its FFT plans and their buffers: use one object per thread.
// Construction and destruction may run on any thread (planning is serialised
// inside); compute() is for the owning thread only.
class SpectrumTransform {
public:
    SpectrumTransform();
    ~SpectrumTransform();
    SpectrumTransform(const SpectrumTransform &) = delete;
    SpectrumTransform &operator=(const SpectrumTransform &) = delete;

    // samples: kTransformSamples signed 16-bit samples.
    // magnitudes: receives kMagnitudeCells values; nothing past them is touched.
    void compute(const int16_t *samples, float *magnitudes);

    // The same transform's audio, decimated 4:1 (QuarterRate) and taken with
    // kQuarterRateSamples points: cell k again lies at k × rate / 32,768 Hz.
    // samples: kTransformSamples samples, with QuarterRate::kMargin more
    // readable on either side. magnitudes: receives the kQuarterRateCells
    // values that measure the audio as compute()'s do; nothing past them is
    // touched.
    void computeQuarterRate(const int16_t *samples, float *magnitudes);
    // The same from kQuarterRateSamples samples QuarterRate gave.
    void computeQuarterRate(const float *quarterRate, float *magnitudes);

private:
    struct Plan;
    std::unique_ptr<Plan> plan_;
};

} // namespace selvane
