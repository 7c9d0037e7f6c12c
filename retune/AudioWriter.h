#pragma once

#include "EncodingPlan.h"
#include "RetuneFailure.h"

#include "FfmpegHandles.h"

extern "C" {
#include <libavutil/audio_fifo.h>
}

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace selvane::retune {

// What the output takes over from the input besides the audio.
struct WriterSource {
    const AVFormatContext &format; // its tags, cover pictures and video
    const AVStream &stream;        // the audio stream: its tags, channel layout
};

// Encodes audio into a container written to an open file descriptor
// (seekable: headers are finished at the end), through FFmpeg's encoders and
// muxers. Takes samples in the plan's sample format, any number at a time,
// and the packets of the video streams the plan copies.
class AudioWriter {
public:
    [[nodiscard]]
    static std::variant<std::unique_ptr<AudioWriter>, RetuneFailure>
    open(int fd, const EncodingPlan &plan, const WriterSource &source, const std::string &note);

    ~AudioWriter();
    AudioWriter(const AudioWriter &) = delete;
    AudioWriter &operator=(const AudioWriter &) = delete;

    // What write() takes: the plan's format and rate, the input's channels.
    AVSampleFormat sampleFormat() const { return encoder_->sample_fmt; }
    int sampleRate() const { return encoder_->sample_rate; }
    const AVChannelLayout &layout() const { return encoder_->ch_layout; }

    // What the output could not keep as it was (tags it has no field for).
    const std::vector<std::string> &notes() const { return notes_; }

    // Returns 0 or an AVERROR code.
    [[nodiscard]] int write(const uint8_t *const *data, int frames);
    // A packet of a copied video stream, as the input has it; returns 0 or
    // an AVERROR code.
    [[nodiscard]] int copyPacket(AVPacket &packet);
    // Encodes what is left and finishes the container.
    [[nodiscard]] int finish();

    struct Io; // the file descriptor FFmpeg's callbacks write to

private:
    AudioWriter() = default;
    [[nodiscard]]
    std::optional<RetuneFailure> start(int fd, const EncodingPlan &plan, const WriterSource &source,
                                       const std::string &note);
    [[nodiscard]]
    std::optional<RetuneFailure> addPictures(const EncodingPlan &plan,
                                             const AVFormatContext &input);
    [[nodiscard]] std::optional<RetuneFailure> attach(const AVStream &picture);
    [[nodiscard]]
    std::optional<RetuneFailure> addVideo(const EncodingPlan &plan, const WriterSource &source);
    [[nodiscard]] int writePictures();
    [[nodiscard]] int encodeFrames(bool all);
    [[nodiscard]] int encode(const AVFrame *frame);

    std::unique_ptr<Io> io_;
    AVIOContext *ioContext_ = nullptr;
    AVFormatContext *output_ = nullptr;
    analysis::CodecContextPtr encoder_;
    AVStream *audioStream_ = nullptr;
    AVAudioFifo *fifo_ = nullptr;
    analysis::FramePtr frame_;
    analysis::PacketPtr packet_;
    int64_t nextPts_ = 0; // in samples
    // Cover pictures: the input's stream and the output's index for it.
    std::vector<std::pair<const AVStream *, int>> pictures_;
    int attached_ = 0; // pictures attached as files
    // Copied video: the input's stream, its output stream, and the input's
    // time where the audio starts, which the output starts at.
    struct CopiedStream {
        const AVStream *input;
        AVStream *output;
        int64_t start; // in the input stream's time base
    };
    std::vector<CopiedStream> copied_;
    std::vector<std::string> notes_;
};

} // namespace selvane::retune
