#pragma once

#include "FfmpegHandles.h"

#include <cstdint>
#include <functional>

namespace selvane::retune {

// One side of a conversion: sample format, rate and channel layout.
struct AudioShape {
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    int rate = 0; // Hz, or any number whose ratio to the other side's is wanted
    AVChannelLayout layout{};
};

// Receives converted samples in the output shape's format (planes or one
// interleaved plane), valid during the call. Returns 0 or an AVERROR code.
using SampleSink = std::function<int(const uint8_t *const *data, int frames)>;

// Changes sample format and rate with libswresample, channels kept, in
// bounded blocks whatever the ratio. The rates only set the ratio: the
// resampling method passes the pitch ratio through them.
class SampleConverter {
public:
    SampleConverter() = default;
    ~SampleConverter();
    SampleConverter(const SampleConverter &) = delete;
    SampleConverter &operator=(const SampleConverter &) = delete;

    // Returns 0 or an AVERROR code.
    [[nodiscard]] int open(const AudioShape &input, const AudioShape &output);

    [[nodiscard]] int convert(const uint8_t *const *data, int frames, const SampleSink &sink);
    // Hands out what the filter still holds at the end of the stream.
    [[nodiscard]] int drain(const SampleSink &sink);

private:
    [[nodiscard]] int run(const uint8_t *const *data, int frames, const SampleSink &sink);

    analysis::ResamplerPtr resampler_;
    AVSampleFormat outputFormat_ = AV_SAMPLE_FMT_NONE;
    int channels_ = 0;
    uint8_t **buffer_ = nullptr;
};

} // namespace selvane::retune
