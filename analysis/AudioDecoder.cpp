/*
 * Opens one input through MediaInput, picks the best audio stream and opens its decoder, then
 * reads packets, feeds the decoder and hands each frame to a consumer; decode() routes those
 * frames through the mono resampler. The first read or decode error is recorded as damage and ends
 * the reading loop. finish then flushes the decoder and the consumer, and either keeps the decoded
 * part with a note, refuses it, or compares the decoded length with the declared one to catch
 * truncation. Decoded time is counted per frame, so it stays right across changes of sample rate.
 */
#include "AudioDecoder.h"

#include "WavHeader.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace selvane::analysis {
namespace {

// A stream this much shorter than its header says is truncated, not merely
// rounded by encoder delay or padding.
constexpr double kTruncationToleranceSeconds = 0.5;
// The larger of the two tolerances applies: a 30 s declaration allows 0.5 s short, a 600 s one
// allows 6 s.
constexpr double kTruncationToleranceShare = 0.01;

// Two decimals and the unit: 134.978 becomes "134.98 s".
std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// Prefers the stream's own duration through its time base (441,000 ticks at 1/44,100 is 10 s),
// then the container's, which is in AV_TIME_BASE units; zero or unset values count as unknown.
std::optional<double> declaredDuration(const AVFormatContext &format, const AVStream &stream)
{
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return stream.duration * av_q2d(stream.time_base);
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        return static_cast<double>(format.duration) / AV_TIME_BASE;
    return std::nullopt;
}

// Counts audio streams that av_find_best_stream passed over, to tell an unreadable audio stream
// from none at all.
bool hasAudioStream(const AVFormatContext &format)
{
    for (unsigned i = 0; i < format.nb_streams; ++i)
        if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return true;
    return false;
}

} // namespace

AudioDecoder::~AudioDecoder() = default;

std::variant<std::unique_ptr<AudioDecoder>, Failure>
AudioDecoder::open(ByteSource &bytes, const std::string &nameHint)
{
    // The constructor is private, so the decoder is handed out only once openStream has succeeded;
    // on failure it is destroyed with whatever it had opened.
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder);
    if (auto failure = decoder->openStream(bytes, nameHint))
        return *failure;
    return decoder;
}

std::optional<Failure> AudioDecoder::openStream(ByteSource &bytes, const std::string &nameHint)
{
    // The WAV header's length is read before MediaInput::open, and only on a seekable source; for
    // wav files it later overrides the demuxer's figure.
    const std::optional<double> wavSeconds =
        bytes.seekable() ? wavDeclaredSeconds(bytes) : std::nullopt;
    auto opened = MediaInput::open(bytes, nameHint);
    if (auto *failure = std::get_if<Failure>(&opened))
        return *failure;
    input_ = std::move(std::get<std::unique_ptr<MediaInput>>(opened));
    AVFormatContext *format = &input_->format();

    // A stream-info error is fatal only when no stream was found; with streams present, decoding
    // goes on with what was read.
    if (int error = avformat_find_stream_info(format, nullptr); error < 0 && format->nb_streams == 0)
        return Failure{FailureReason::NotAudio, errorText(error)};

    const AVCodec *codec = nullptr;
    // On success, codec receives the decoder chosen for that stream; a negative result is an
    // AVERROR code, sorted below.
    streamIndex_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex_ == AVERROR_STREAM_NOT_FOUND) {
        // Audio streams whose rate or channels could not be read are passed over.
        if (hasAudioStream(*format))
            return Failure{FailureReason::CorruptStream,
                           "the audio stream's sample rate and channels cannot be read"};
        return Failure{FailureReason::NoAudioStream, "the file holds no audio stream"};
    }
    if (streamIndex_ < 0) {
        // Only a missing decoder means an unsupported codec; any other error counts as a damaged
        // stream.
        const bool unknown = streamIndex_ == AVERROR_DECODER_NOT_FOUND;
        return Failure{unknown ? FailureReason::UnsupportedCodec : FailureReason::CorruptStream,
                       errorText(streamIndex_)};
    }
    const AVStream &stream = *format->streams[streamIndex_];
    // Only the audio stream is demuxed; cover pictures and other streams are skipped.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex_)
            format->streams[i]->discard = AVDISCARD_ALL;

    codec_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    if (!codec_ || !packet_ || !frame_)
        return Failure{FailureReason::AnalysisFailed, "out of memory"};
    if (int error = avcodec_parameters_to_context(codec_.get(), stream.codecpar); error < 0)
        return Failure{FailureReason::CorruptStream, errorText(error)};
    if (int error = avcodec_open2(codec_.get(), codec, nullptr); error < 0)
        return Failure{FailureReason::CorruptStream,
                       std::string("cannot open the ") + codec->name + " decoder: " + errorText(error)};

    // When the parameters leave rate or channels at zero, passFrames fills them from the first
    // decoded frame.
    source_.sampleRate = stream.codecpar->sample_rate;
    source_.channels = stream.codecpar->ch_layout.nb_channels;
    if (source_.sampleRate > kHighestInputRate)
        return Failure{FailureReason::CorruptStream,
                       "the declared sample rate of " + std::to_string(source_.sampleRate) +
                           " Hz is beyond any audio format"};
    source_.durationSeconds = declaredDuration(*format, stream);
    // A duration guessed from the bit rate says nothing about truncation.
    if (format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
        declaredSeconds_ = source_.durationSeconds;
    if (wavSeconds && std::string_view(format->iformat->name) == "wav")
        declaredSeconds_ = wavSeconds;
    return std::nullopt;
}

std::optional<Failure> AudioDecoder::decode(const SampleConsumer &consume)
{
    // Each frame is converted to 44,100 Hz mono; the final nullptr drains what the resampler still
    // buffers.
    return decodeFrames([&](const AVFrame *frame) {
        return frame ? resampler_.convert(*frame, consume) : resampler_.drain(consume);
    });
}

std::optional<Failure> AudioDecoder::decodeFrames(const FrameConsumer &consume)
{
    for (;;) {
        const int error = av_read_frame(&input_->format(), packet_.get());
        if (error == AVERROR_EOF)
            break;
        if (error < 0) {
            // A failure of the byte source itself ends decoding as that failure; any other read
            // error is damage, and what was decoded before it is kept for finish to judge.
            if (auto failure = input_->readFailure())
                return failure;
            noteDamage(error);
            break;
        }
        // Other streams arrive only when passPackets re-enabled them; their packets go to
        // passPacket_ and never reach the decoder.
        if (packet_->stream_index != streamIndex_) {
            const bool passed = std::find(passedStreams_.begin(), passedStreams_.end(),
                                          packet_->stream_index) != passedStreams_.end();
            const int taken = passed ? passPacket_(*packet_) : 0;
            av_packet_unref(packet_.get());
            if (taken < 0)
                return decodeFailure(taken, decodedSeconds());
            continue;
        }
        // The byte offset of the last audio packet lets lostSeconds estimate what follows a
        // damage; packets without a position keep the earlier one.
        if (packet_->pos >= 0)
            lastPacketPosition_ = packet_->pos;
        const int sent = avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (sent < 0 && sent != AVERROR(EAGAIN))
            noteDamage(sent);
        else if (auto failure = passFrames(consume))
            return failure;
        // A consumer that has enough ends here, without the flush or the truncation check.
        if (stopped_)
            return std::nullopt;
        // Damage stops reading; finish still drains the frames already sent and decides whether
        // the rest is kept.
        if (damage_)
            break;
    }
    return finish(consume);
}

void AudioDecoder::passPackets(const std::vector<int> &streams, PacketConsumer take)
{
    // Undoes the AVDISCARD_ALL that openStream set on every stream but the audio.
    for (int index : streams)
        input_->format().streams[index]->discard = AVDISCARD_DEFAULT;
    passedStreams_ = streams;
    passPacket_ = std::move(take);
}

std::optional<Failure> AudioDecoder::passFrames(const FrameConsumer &consume)
{
    for (;;) {
        const int error = avcodec_receive_frame(codec_.get(), frame_.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return std::nullopt;
        if (error < 0) {
            noteDamage(error);
            return std::nullopt;
        }
        const AVFrame &frame = *frame_;
        // Fills in rate and channels from the first frame when the stream parameters lacked them.
        if (source_.sampleRate <= 0 || source_.channels <= 0) {
            source_.sampleRate = frame.sample_rate;
            source_.channels = frame.ch_layout.nb_channels;
        }
        const int converted = consume(&frame);
        // The frame counts as decoded even when the consumer fails or stops, so the failure's time
        // includes it.
        countDecoded(frame);
        av_frame_unref(frame_.get());
        if (converted < 0)
            return decodeFailure(converted, decodedSeconds());
        if (converted == kStopped) {
            stopped_ = true;
            return std::nullopt;
        }
    }
}

std::optional<Failure> AudioDecoder::finish(const FrameConsumer &consume)
{
    // A null packet puts the decoder into draining, so passFrames collects its last frames until
    // AVERROR_EOF.
    avcodec_send_packet(codec_.get(), nullptr);
    if (auto failure = passFrames(consume))
        return failure;
    if (stopped_)
        return std::nullopt;
    const int drained = consume(nullptr);
    if (drained < 0)
        return decodeFailure(drained, decodedSeconds());
    // kStopped from the drain skips the damage and truncation checks.
    if (drained == kStopped)
        return std::nullopt;

    if (damage_)
        return keepOrRefuseDamaged();
    if (declaredSeconds_) {
        // A 200 s declaration gives max(0.5, 2) = 2 s of tolerance, so audio ending before 198 s
        // is refused.
        const double tolerance =
            std::max(kTruncationToleranceSeconds, *declaredSeconds_ * kTruncationToleranceShare);
        if (decodedSeconds() < *declaredSeconds_ - tolerance)
            return Failure{FailureReason::CorruptStream,
                           "truncated: the audio ends at " + secondsText(decodedSeconds()) +
                               " of the " + secondsText(*declaredSeconds_) + " the file declares"};
    }
    // Once the whole stream is decoded, its measured length replaces the declared one.
    source_.durationSeconds = decodedSeconds();
    return std::nullopt;
}

void AudioDecoder::countDecoded(const AVFrame &frame)
{
    if (frame.sample_rate <= 0)
        return;
    // A rate change folds the time so far into earlierSeconds_: 44,100 samples at 44,100 Hz, then
    // 48,000 at 48,000 Hz, give 1 + 1 = 2 s.
    if (frame.sample_rate != decodedRate_) {
        earlierSeconds_ = decodedSeconds();
        decodedSamples_ = 0;
        decodedRate_ = frame.sample_rate;
    }
    decodedSamples_ += frame.nb_samples;
}

double AudioDecoder::decodedSeconds() const
{
    return decodedRate_ > 0 ? earlierSeconds_ + static_cast<double>(decodedSamples_) / decodedRate_
                            : earlierSeconds_;
}

Failure AudioDecoder::decodeFailure(int error, double atSeconds) const
{
    return {FailureReason::CorruptStream,
            "decoding fails at " + secondsText(atSeconds) + ": " + errorText(error)};
}

void AudioDecoder::noteDamage(int error)
{
    // Only the first error is kept, so the note names where decoding first went wrong.
    if (!damage_)
        damage_ = Damage{error, decodedSeconds(), lastPacketPosition_};
}

std::optional<double> AudioDecoder::lostSeconds() const
{
    const double decoded = decodedSeconds();
    // With a declared length, the loss is the gap to it, never below zero.
    if (declaredSeconds_)
        return std::max(0.0, *declaredSeconds_ - decoded);
    // Else from the bytes: those after the damage hold audio at the pace
    // of those before it.
    const int64_t size = avio_size(input_->format().pb);
    // The estimate needs a known file size and a damage position inside it.
    if (size <= 0 || damage_->bytePosition <= 0 || damage_->bytePosition > size)
        return std::nullopt;
    // 60 s decoded before byte 6,000,000 of an 8,000,000-byte file gives 60 × 2,000,000 /
    // 6,000,000 = 20 s lost.
    return decoded * static_cast<double>(size - damage_->bytePosition) /
           static_cast<double>(damage_->bytePosition);
}

// A damaged stretch ends the decoding. What came before it is kept, with a
// note of what is left out, unless it is less than what is lost: then the
// file is refused as corrupt.
std::optional<Failure> AudioDecoder::keepOrRefuseDamaged()
{
    const double decoded = decodedSeconds();
    const std::optional<double> lost = lostSeconds();
    // 60 s decoded against 20 s lost is kept; 10 s against 20 s is refused. An unknown loss keeps
    // any decoded audio.
    if (decoded <= 0.0 || (lost && *lost >= decoded))
        return decodeFailure(damage_->error, damage_->atSeconds);
    damagedEnd_ = "decoding fails at " + secondsText(damage_->atSeconds) + " (" +
                  errorText(damage_->error) + "); " +
                  (lost ? "the last " + secondsText(*lost) + " are left out"
                        : std::string("the rest is left out"));
    source_.durationSeconds = decoded;
    return std::nullopt;
}

} // namespace selvane::analysis
