#pragma once

#include "MeasurementFigures.h"

#include <cstdint>
#include <vector>

namespace selvane {

// Low-passes 16-bit audio and keeps every fourth sample, in two halving
// steps (half-band filters, Kaiser-windowed): cells below
// kQuarterRateCells pass to within 0.1 dB, and what would fold onto them
// is 40 dB down or more. The tuning estimate's transforms between the
// summed ones are taken of this quarter-rate audio: 8,192 points span the
// same 0.743 s and give cells of the same width for a quarter of the work.
//
// Every output sample is a fixed sum over the input samples around it, so
// the same audio gives the same samples however it is cut into calls.
class QuarterRate {
public:
    // Input samples read before and after those a call decimates.
    static constexpr int kMargin = 48;

    QuarterRate();

    // From kQuarterSamples input samples (and kMargin on either side of
    // them, which must be readable) writes kQuarterSamples / 4 samples,
    // 1.0 = full scale: output j is the low-passed input at samples[4 j].
    void decimate(const int16_t *samples, float *out);

    // A whole transform's worth: kTransformSamples input samples, with
    // kMargin readable on either side, to kQuarterRateSamples outputs.
    void decimateTransform(const int16_t *samples, float *out);

    static constexpr int kQuarterSamples = kTransformSamples / 4; // input samples per decimate()

private:
    std::vector<float> widened_; // the input's samples as floats
    std::vector<float> phases_; // the input's samples 4 m, 4 m + 1, 4 m + 2, 4 m + 3
    std::vector<float> halves_; // the half-rate signal's even and odd samples
};

} // namespace selvane
