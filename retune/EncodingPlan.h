#pragma once

#include "RetuneFailure.h"
#include "RetuneMethod.h"

#include "FfmpegHandles.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace selvane::retune {

// How the container carries the input's cover pictures.
enum class PictureCarriage {
    None,          // WAV, W64, WebM, WavPack, WMA, raw AAC: FFmpeg writes them no cover
    Streams,       // picture streams (ID3 APIC, FLAC PICTURE, MP4 covr)
    VorbisComment, // METADATA_BLOCK_PICTURE in the stream's comments (Ogg)
    Attachments,   // attached files named cover.jpg, ... (Matroska)
};

// How the retuned audio is written: container, encoder and its settings,
// and the input's other streams written with it.
struct EncodingPlan {
    const AVOutputFormat *muxer = nullptr;
    const AVCodec *encoder = nullptr;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    int sampleRate = 0;       // Hz
    int bitsPerRawSample = 0; // 0: all the sample format's bits
    int64_t bitRate = 0;      // bit/s for lossy encoders, 0 otherwise
    // The encoder's own options, as name and value.
    std::vector<std::pair<const char *, const char *>> encoderOptions;
    // For an input whose channels have no layout, the one its encoder needs
    // (none, nb_channels 0: the channels are written without a layout).
    AVChannelLayout assumedLayout{};
    PictureCarriage pictureCarriage = PictureCarriage::None;
    std::vector<int> pictureStreams; // the input's cover pictures the output carries
    std::vector<int> videoStreams;   // the input's video, copied as it is
    std::vector<std::string> notes;  // what the output could not keep as it was
};

// What the plan is made from.
struct EncodingSource {
    const AVFormatContext &format; // its other streams
    const AVStream &stream;        // the audio stream
    const AVCodecContext &decoder;
    RetuneMethod method;
    int64_t bitRate = 0; // the input audio's bit/s, 0 when unknown
};

// The container follows the output name's extension (outputFormatFor); the
// encoder is the input's own codec when that format keeps it (FLAC stays
// FLAC, MP3 stays MP3), else the format's codec, PCM at the input's depth.
// Rate and channels are kept where the encoder allows; lossy output takes
// the input's bit rate. Video is copied where the container carries it,
// which --resample refuses (the picture would drift out of step).
[[nodiscard]]
std::variant<EncodingPlan, RetuneFailure> planEncoding(const std::filesystem::path &outputName,
                                                       const EncodingSource &source);

} // namespace selvane::retune
