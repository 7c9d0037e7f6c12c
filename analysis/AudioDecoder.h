#pragma once

#include "AnalysisOutcome.h"
#include "ByteSource.h"
#include "FfmpegHandles.h"
#include "MediaInput.h"
#include "MonoResampler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace selvane::analysis {

// Takes the next block of 44,100 Hz mono 16-bit samples; returns false when
// it needs no more.
using SampleConsumer = std::function<bool(std::span<const int16_t>)>;

// Takes each decoded frame as the decoder delivers it (any sample format,
// the source's rate and channels), then nullptr once at the end of the
// stream. Returns 0 to go on, AudioDecoder::kStopped for no more, or an
// AVERROR code.
using FrameConsumer = std::function<int(const AVFrame *frame)>;

// Takes a packet of another stream as read; returns 0 or an AVERROR code.
using PacketConsumer = std::function<int(AVPacket &packet)>;

// Decodes the best audio stream of one input with FFmpeg and hands it out in
// blocks of 44,100 Hz mono 16-bit samples, or as the decoder's own frames,
// so memory stays bounded whatever the input's length. Reads only through
// the given ByteSource (MediaInput).
class AudioDecoder {
public:
    // nameHint: the file's name, which helps recognise formats known by their
    // extension; may be empty. `bytes` must outlive the decoder.
    [[nodiscard]]
    static std::variant<std::unique_ptr<AudioDecoder>, Failure>
    open(ByteSource &bytes, const std::string &nameHint);

    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    // Decodes until the stream ends or consume asks for no more. Fails on a
    // decoding error, or when a fully decoded stream stops well short of the
    // length its header declares (a truncated file).
    [[nodiscard]] std::optional<Failure> decode(const SampleConsumer &consume);

    // The same at full resolution: every frame as decoded, all channels.
    static constexpr int kStopped = MonoResampler::kStopped;
    [[nodiscard]] std::optional<Failure> decodeFrames(const FrameConsumer &consume);

    // While decoding, the packets of these other streams (video to copy) go
    // to `take` as they are read, in the file's order, instead of being
    // skipped. An error from it fails the decoding.
    void passPackets(const std::vector<int> &streams, PacketConsumer take);

    // The container (its tags, its attached pictures), the decoded stream
    // and the open decoder, for a program that writes the audio again.
    const AVFormatContext &format() const { return input_->format(); }
    const AVStream &stream() const { return *input_->format().streams[streamIndex_]; }
    const AVCodecContext &codec() const { return *codec_; }

    // Rate, channels and duration of the source; once decode() has read the
    // whole stream, the duration is the decoded one.
    const SourceInfo &source() const { return source_; }

private:
    AudioDecoder() = default;
    [[nodiscard]] std::optional<Failure> openStream(ByteSource &bytes, const std::string &nameHint);
    // Passes every frame the decoder has ready on; sets stopped_ when the
    // consumer has enough.
    [[nodiscard]] std::optional<Failure> passFrames(const FrameConsumer &consume);
    [[nodiscard]] std::optional<Failure> finish(const FrameConsumer &consume);
    void countDecoded(const AVFrame &frame);
    double decodedSeconds() const;
    [[nodiscard]] Failure decodeFailure(int error) const;

    std::unique_ptr<MediaInput> input_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    MonoResampler resampler_;
    int streamIndex_ = -1;
    std::vector<int> passedStreams_;
    PacketConsumer passPacket_;
    std::optional<double> declaredSeconds_; // from the header, when it tells
    // Source audio decoded so far: whole samples at the current rate, plus
    // the seconds of earlier stretches at other rates.
    int64_t decodedSamples_ = 0;
    int decodedRate_ = 0;
    double earlierSeconds_ = 0.0;
    bool stopped_ = false;
    SourceInfo source_;
};

} // namespace selvane::analysis
