/*
 * Feeds a TuningEstimator the spectra of overlapping windows of kTransformSamples, a quarter
 * window apart, each passed with its start time in seconds.
 */
#include "TuningOfSamples.h"

#include "SpectrumTransform.h"

#include <memory>
#include <vector>

namespace selvane::testing {

TuningEstimator estimatorOfSamples(std::span<const int16_t> samples, double rate)
{
    std::vector<int16_t> padded;
    // Shorter input is zero-padded to exactly one window, so the loop below runs once rather than
    // never.
    if (samples.size() < static_cast<size_t>(kTransformSamples)) {
        padded.assign(samples.begin(), samples.end());
        padded.resize(kTransformSamples, 0);
        samples = padded;
    }
    SpectrumTransform transform;
    auto frame = std::make_unique<SpectrumCells>();
    TuningEstimator estimator;
    for (size_t start = 0; start + kTransformSamples <= samples.size(); start += kTransformSamples / 4) {
        transform.compute(samples.data() + start, frame->data());
        estimator.addFrame(*frame, rate, start / rate);
    }
    return estimator;
}

} // namespace selvane::testing
