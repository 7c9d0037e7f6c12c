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
    quarterRate_.resize(6 * (kQuarterRateSamples / 4));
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
    addOverlappingTransforms();
    // Cell 16384 is never written and stays 0, as in the live frame.
    transform_.compute(latest, spectrumFrame_->data());
    addSpectrum(*spectrumSum_, *spectrumFrame_);
    tuning_.addFrame(*spectrumFrame_, kRecordRate,
                     static_cast<double>(transforms_) * kTransformSamples / kRecordRate);
    // Its end, for the next quarter-rate samples.
    std::copy_n(latest + kTransformSamples - kKeptSamples, kKeptSamples, samples_.begin());
    ++transforms_;
    bytesCollected_ += kTransformBytes;
    if (targetBytes_ > 0 && bytesCollected_ >= targetBytes_)
        complete_ = true;
}

// The transforms starting one, two and three quarters into the previous
// one, of the quarter-rate audio, which the tuning estimate hears before the
// one that follows them. Each quarter of the audio is decimated once: the
// previous transform's last quarter (whose margin reaches into the latest)
// and the latest's first three join the quarters kept from before.
void SpectrumAccumulator::addOverlappingTransforms()
{
    constexpr int kQuarter = kTransformSamples / 4;
    constexpr int kQuarterOut = kQuarterRateSamples / 4;
    const int16_t *previousLast = samples_.data() + QuarterRate::kMargin;
    for (int quarter = 0; quarter < 4; ++quarter)
        decimation_.decimate(previousLast + quarter * kQuarter,
                             quarterRate_.data() + (2 + quarter) * kQuarterOut);
    if (transforms_ > 0)
        for (int quarters = 1; quarters <= 3; ++quarters) {
            transform_.computeQuarterRate(quarterRate_.data() + (quarters - 1) * kQuarterOut,
                                          overlapFrame_->data());
            tuning_.addFrame(*overlapFrame_, kRecordRate,
                             (static_cast<double>(transforms_ - 1) + quarters / 4.0) *
                                 kTransformSamples / kRecordRate,
                             kQuarterRateCells);
        }
    // The latest's second and third quarters are the next one's first.
    std::copy_n(quarterRate_.begin() + 4 * kQuarterOut, 2 * kQuarterOut, quarterRate_.begin());
}

double SpectrumAccumulator::secondsAnalysed() const
{
    const double samples = zeroPadded_ ? static_cast<double>(paddedSamples_)
                                       : static_cast<double>(transforms_) * kTransformSamples;
    return samples / kRecordRate;
}

} // namespace selvane::analysis
