#pragma once

#include "FfmpegHandles.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace selvane::analysis {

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

    // Receives converted samples, a bounded block at a time (valid during
    // the call); returns false to stop.
    using Sink = std::function<bool(std::span<const int16_t>)>;
    static constexpr int kStopped = 1; // the sink asked to stop

    // Converts one frame into the sink. Returns 0, kStopped, or an AVERROR code.
    int convert(const AVFrame &frame, const Sink &sink);

    // Hands what the resampler still holds at the end of the stream to the sink.
    int drain(const Sink &sink);

private:
    int configureFor(const AVFrame &frame);
    int run(const uint8_t *const *input, int inputCount, const Sink &sink);

    ResamplerPtr resampler_;
    int inputFormat_ = -1;
    int inputRate_ = 0;
    AVChannelLayout inputLayout_{};
    std::vector<int16_t> output_;
};

} // namespace selvane::analysis
