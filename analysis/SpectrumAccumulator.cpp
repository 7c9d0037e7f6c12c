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
    pending_.reserve(kTransformSamples);
    lastTwo_.resize(2 * kTransformSamples);
}

bool SpectrumAccumulator::consume(std::span<const int16_t> samples)
{
    if (samplesToSkip_ > 0) {
        const size_t skipped = static_cast<size_t>(std::min<uint64_t>(samplesToSkip_, samples.size()));
        samplesToSkip_ -= skipped;
        samples = samples.subspan(skipped);
    }
    while (!complete_ && !samples.empty()) {
        const size_t room = kTransformSamples - pending_.size();
        const size_t taken = std::min(room, samples.size());
        pending_.insert(pending_.end(), samples.begin(), samples.begin() + taken);
        samples = samples.subspan(taken);
        if (pending_.size() == kTransformSamples) {
            addTransform();
            pending_.clear();
        }
    }
    return !complete_;
}

void SpectrumAccumulator::finish()
{
    if (transforms_ > 0 || pending_.empty())
        return;
    paddedSamples_ = pending_.size();
    pending_.resize(kTransformSamples, 0);
    addTransform();
    zeroPadded_ = true;
}

void SpectrumAccumulator::addTransform()
{
    addOverlappingTransforms();
    // Cell 16384 is never written and stays 0, as in the live frame.
    transform_.compute(pending_.data(), spectrumFrame_->data());
    addSpectrum(*spectrumSum_, *spectrumFrame_);
    tuning_.addFrame(*spectrumFrame_, kRecordRate,
                     static_cast<double>(transforms_) * kTransformSamples / kRecordRate);
    ++transforms_;
    bytesCollected_ += kTransformBytes;
    if (targetBytes_ > 0 && bytesCollected_ >= targetBytes_)
        complete_ = true;
}

// The transforms starting one, two and three quarters into the previous
// one, which the tuning estimate hears before the one that follows them.
void SpectrumAccumulator::addOverlappingTransforms()
{
    std::copy(pending_.begin(), pending_.end(), lastTwo_.begin() + kTransformSamples);
    if (transforms_ > 0) {
        constexpr int kQuarter = kTransformSamples / 4;
        for (int quarters = 1; quarters <= 3; ++quarters) {
            transform_.compute(lastTwo_.data() + quarters * kQuarter, overlapFrame_->data());
            tuning_.addFrame(*overlapFrame_, kRecordRate,
                             (static_cast<double>(transforms_ - 1) * kTransformSamples +
                              quarters * kQuarter) / kRecordRate);
        }
    }
    std::copy(pending_.begin(), pending_.end(), lastTwo_.begin());
}

double SpectrumAccumulator::secondsAnalysed() const
{
    const double samples = zeroPadded_ ? static_cast<double>(paddedSamples_)
                                       : static_cast<double>(transforms_) * kTransformSamples;
    return samples / kRecordRate;
}

} // namespace selvane::analysis
