#pragma once

#include "AnalysisOptions.h"

#include "DetectorState.h"
#include "QuarterRate.h"
#include "SpectrumTransform.h"
#include "TuningEstimator.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace selvane::analysis {

// Cuts 44,100 Hz mono 16-bit audio into consecutive 32,768-sample
// transforms and sums their magnitudes as the measurement tick does, after
// skipping the offset. With a capture length it stops as the tick would:
// after the transform that brings the consumed bytes up to the length's
// byte count. Audio too short for one transform becomes one zero-padded one.
// Every transform also feeds the tuning estimate, as on the live path, and
// so do the three transforms between each two, a quarter of a transform
// apart, so that the estimate does not depend on where the transforms cut
// the audio; those are taken of the audio decimated 4:1 (QuarterRate).
class SpectrumAccumulator {
public:
    SpectrumAccumulator(SpectrumTransform &transform, const AnalysisOptions &options);

    // Takes the next decoded samples; returns false once the measurement is
    // complete and needs no more audio.
    bool consume(std::span<const int16_t> samples);

    // At the end of the stream: a stream shorter than one transform is
    // analysed as one transform padded with silence. A shorter remainder
    // after full transforms is left out, as the live tick never takes it.
    void finish();

    const SpectrumCells &spectrumSum() const { return *spectrumSum_; }
    int transforms() const { return transforms_; }
    double secondsAnalysed() const; // of real audio, padding excluded
    bool zeroPadded() const { return zeroPadded_; }
    bool sawAudio() const { return transforms_ > 0; } // after finish()
    TuningDetails tuningDetails() const { return tuning_.details(); }
    TuningEstimate tuningEstimate() const { return tuning_.estimate(); }

private:
    void addTransform();
    void addOverlappingTransforms();

    SpectrumTransform &transform_;
    uint64_t samplesToSkip_;
    int64_t targetBytes_; // 0: the whole stream
    // The previous transform's last kKeptSamples, then the transform being
    // gathered, of which `pending_` samples are in.
    static constexpr size_t kKeptSamples = kTransformSamples / 4 + QuarterRate::kMargin;
    std::vector<int16_t> samples_;
    size_t pending_ = 0;
    std::unique_ptr<SpectrumCells> spectrumFrame_ = std::make_unique<SpectrumCells>();
    std::unique_ptr<SpectrumCells> spectrumSum_ = std::make_unique<SpectrumCells>();
    std::unique_ptr<SpectrumCells> overlapFrame_ = std::make_unique<SpectrumCells>();
    QuarterRate decimation_;
    // Quarter-rate samples of the previous transform's last three quarters
    // and the latest's first three, a quarter of a transform in each.
    std::vector<float> quarterRate_;
    TuningEstimator tuning_;
    int64_t bytesCollected_ = 0;
    int transforms_ = 0;
    size_t paddedSamples_ = 0; // real samples in the padded transform
    bool zeroPadded_ = false;
    bool complete_ = false;
};

} // namespace selvane::analysis
