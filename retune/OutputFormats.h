#pragma once

#include "RetuneFailure.h"

#include "FfmpegHandles.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvane::retune {

// What an output extension is written as: a container and the codecs it
// takes from the input as they are; any other input becomes `codec` (PCM:
// the input's depth, see EncodingPlan).
struct OutputFormat {
    const char *extension;
    const char *muxer;           // FFmpeg's name for the container
    AVCodecID codec;             // what other inputs become
    std::vector<AVCodecID> kept; // input codecs written as they are
    bool keepsAny = false;       // and any other the container takes (Matroska)
};

// The format an output name's extension (any case) asks for, when this
// program can write it with the encoders FFmpeg has here.
const OutputFormat *outputFormatFor(const std::filesystem::path &outputName);

// The extensions outputFormatFor() takes: "flac, mp3, ogg, ...".
std::string writableExtensions();

// Refuses an output name whose format cannot be written, naming those
// that can.
[[nodiscard]]
std::optional<RetuneFailure> refuseUnwritable(const std::filesystem::path &outputName);

// Whether a codec loses detail (MP3, AAC, Vorbis, Opus).
bool isLossyCodec(AVCodecID codec);

// The encoder used for a codec: LAME for MP3, FFmpeg's first otherwise.
const AVCodec *encoderFor(AVCodecID codec);

} // namespace selvane::retune
