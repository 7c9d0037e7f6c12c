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

namespace selvane::analysis {

// Takes the next block of 44,100 Hz mono 16-bit samples; returns false when
// it needs no more.
using SampleConsumer = std::function<bool(std::span<const int16_t>)>;

// Decodes the best audio stream of one input with FFmpeg and hands it out in
// blocks of 44,100 Hz mono 16-bit samples, so memory stays bounded whatever
// the input's length. Reads only through the given ByteSource (MediaInput).
class AudioDecoder {
public:
    // nameHint: the file's name, which helps recognise formats known by their
    // extension; may be empty. `bytes` must outlive the decoder.
    static std::variant<std::unique_ptr<AudioDecoder>, Failure>
    open(ByteSource &bytes, const std::string &nameHint);

    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    // Decodes until the stream ends or consume asks for no more. Fails on a
    // decoding error, or when a fully decoded stream stops well short of the
    // length its header declares (a truncated file).
    std::optional<Failure> decode(const SampleConsumer &consume);

    // Rate, channels and duration of the source; once decode() has read the
    // whole stream, the duration is the decoded one.
    const SourceInfo &source() const { return source_; }

private:
    AudioDecoder() = default;
    std::optional<Failure> openStream(ByteSource &bytes, const std::string &nameHint);
    // Passes every frame the decoder has ready on; sets stopped_ when the
    // consumer has enough.
    std::optional<Failure> passFrames(const SampleConsumer &consume);
    std::optional<Failure> finish(const SampleConsumer &consume);
    void countDecoded(const AVFrame &frame);
    double decodedSeconds() const;
    Failure decodeFailure(int error) const;

    std::unique_ptr<MediaInput> input_;
    CodecContextPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    MonoResampler resampler_;
    int streamIndex_ = -1;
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
