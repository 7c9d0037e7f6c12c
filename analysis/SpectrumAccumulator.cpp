#include "SpectrumAccumulator.h"

#include "AudioBytes.h"
#include "MeasurementCycle.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace selvane::analysis {
namespace {

uint64_t wholeSamples(double seconds)
{
    return secondsToBytes(seconds, kRecordRate) / kBytesPerSample;
}

} // namespace

SpectrumAccumulator::SpectrumAccumulator(SpectrumTransform &transform,
                                         const AnalysisOptions &options)
    : transform_(transform),
      samplesToSkip_(wholeSamples(options.offsetSeconds)),
      // The window's length is a float, widened to double for the byte count.
      targetBytes_(options.captureSeconds
                       ? targetByteCount(secondsToBytes(static_cast<double>(*options.captureSeconds), kRecordRate))
                       : 0)
{
    samples_.resize(kKeptSamples + kTransformSamples);
}

bool SpectrumAccumulator::consume(std::span<const int16_t> samples)
{
    if (samplesToSkip_ > 0) {
        const size_t skipped = static_cast<size_t>(std::min<uint64_t>(samplesToSkip_, samples.size()));
        samplesToSkip_ -= skipped;
        samples = samples.subspan(skipped);
    }
    while (!complete_ && !samples.empty()) {
        const size_t room = kTransformSamples - pending_;
        const size_t taken = std::min(room, samples.size());
        std::copy_n(samples.begin(), taken, samples_.begin() + kKeptSamples + pending_);
        pending_ += taken;
        samples = samples.subspan(taken);
        if (pending_ == kTransformSamples) {
            addTransform();
            pending_ = 0;
        }
    }
    return !complete_;
}

void SpectrumAccumulator::finish()
{
    if (transforms_ > 0 || pending_ == 0)
        return;
    paddedSamples_ = pending_;
    std::fill(samples_.begin() + kKeptSamples + pending_, samples_.end(), int16_t{0});
    addTransform();
    zeroPadded_ = true;
}

void SpectrumAccumulator::addTransform()
{
    const int16_t *latest = samples_.data() + kKeptSamples;
    if (transforms_ > 0)
        addHalfwayTransform();
    // Cell 16384 is never written and stays 0, as in the live frame.
    transform_.compute(latest, spectrumFrame_->data());
    addSpectrum(*spectrumSum_, *spectrumFrame_);
    tuning_.addFrame(*spectrumFrame_, kRecordRate,
                     static_cast<double>(transforms_) * kTransformSamples / kRecordRate);
    // Its end, for the next halfway transform.
    std::copy_n(latest + kTransformSamples - kKeptSamples, kKeptSamples, samples_.begin());
    ++transforms_;
    bytesCollected_ += kTransformBytes;
    if (targetBytes_ > 0 && bytesCollected_ >= targetBytes_)
        complete_ = true;
}

// The transform starting halfway into the previous one, of the quarter-rate
// audio, which the tuning estimate hears before the one that follows it.
void SpectrumAccumulator::addHalfwayTransform()
{
    transform_.computeQuarterRate(samples_.data() + QuarterRate::kMargin, halfwayFrame_->data());
    tuning_.addFrame(*halfwayFrame_, kRecordRate,
                     (static_cast<double>(transforms_ - 1) + 0.5) * kTransformSamples / kRecordRate,
                     kQuarterRateCells);
}

double SpectrumAccumulator::secondsAnalysed() const
{
    const double samples = zeroPadded_ ? static_cast<double>(paddedSamples_)
                                       : static_cast<double>(transforms_) * kTransformSamples;
    return samples / kRecordRate;
}

} // namespace selvane::analysis
