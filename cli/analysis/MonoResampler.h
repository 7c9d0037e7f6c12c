#pragma once

#include "FfmpegHandles.h"

#include <cstdint>
#include <span>
#include <vector>

namespace selvane::analysis {

constexpr int kAnalysisRate = 44100; // Hz, the rate the live recording runs at
// Hz, the highest input rate resampled. No audio format goes beyond it, and a
// forged header claiming far more would make the resampler ask for
// gigabytes of filter and buffer.
constexpr int kHighestInputRate = 768000;

// Turns decoded frames of any format, rate and channel layout into 44,100 Hz
// mono signed 16-bit samples, the form the live recording delivers. Sets
// itself up again when a stream changes format midway.
class MonoResampler {
public:
    MonoResampler() = default;
    ~MonoResampler() { av_channel_layout_uninit(&inputLayout_); }
    MonoResampler(const MonoResampler &) = delete;
    MonoResampler &operator=(const MonoResampler &) = delete;

    // Converts one frame. On success returns 0 and samples() holds the
    // result, valid until the next call; otherwise an AVERROR code.
    int convert(const AVFrame &frame);

    // Hands out what the resampler still holds at the end of the stream.
    int drain();

    std::span<const int16_t> samples() const { return {output_.data(), outputCount_}; }

private:
    int configureFor(const AVFrame &frame);
    int run(const uint8_t *const *input, int inputCount);

    ResamplerPtr resampler_;
    int inputFormat_ = -1;
    int inputRate_ = 0;
    AVChannelLayout inputLayout_{};
    std::vector<int16_t> output_;
    size_t outputCount_ = 0;
};

} // namespace selvane::analysis
