#pragma once

#include "RetuneFailure.h"

#include "FfmpegHandles.h"

#include <cstdint>
#include <filesystem>
#include <variant>

namespace selvane::retune {

// How the retuned audio is written: container, encoder and its settings.
struct EncodingPlan {
    const AVOutputFormat *muxer = nullptr;
    const AVCodec *encoder = nullptr;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int sampleRate = 0;         // Hz
    int bitsPerRawSample = 0;   // 0: all the sample format's bits
    int64_t bitRate = 0;        // bit/s for lossy encoders, 0 otherwise
    bool attachPictures = false; // the container carries cover art
};

// The container follows the output name's extension; the encoder is the
// input's own codec when that container takes it and it can be encoded
// (FLAC stays FLAC, MP3 stays MP3, 24-bit WAV stays 24-bit), else the
// container's usual codec at the input's bit depth. Rate and channels are
// kept where the encoder allows; lossy output takes the input's bit rate.
std::variant<EncodingPlan, RetuneFailure> planEncoding(const std::filesystem::path &outputName,
                                                       const AVStream &input,
                                                       const AVCodecContext &decoder);

} // namespace selvane::retune
