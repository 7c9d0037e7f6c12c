/*
 * Decodes the one best audio stream of a byte source through FFmpeg and passes it, resampled, to a
 * consumer a frame at a time. open builds the decoder and openStream wires FFmpeg's I/O callbacks
 * to an Input that records read errors and refused nested opens, then picks the stream and opens
 * its codec. decode reads packets and sends them to the codec, passFrames turns each decoded frame
 * into samples, and finish flushes the codec and resampler and checks the decoded length against
 * the declared one. A consumer returning false ends decoding early with no failure and no
 * truncation check.
 */
#include "AudioDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace selvane::analysis {
namespace {

// Size of the buffer handed to avio_alloc_context; once the context exists, the buffer belongs to
// it.
constexpr int kIoBufferBytes = 64 * 1024;
// A stream this much shorter than its header says is truncated, not merely
// rounded by encoder delay or padding.
constexpr double kTruncationToleranceSeconds = 0.5;
// The larger of the two tolerances applies: a 300 s file may end up to 3 s early, a 20 s file only
// 0.5 s.
constexpr double kTruncationToleranceShare = 0.01;

// The buffer is zeroed, so the text stays terminated even for an error code av_strerror cannot
// describe.
std::string errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Two decimals, so 12.3456 becomes "12.35 s".
std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

} // namespace

// What FFmpeg's callbacks see: the bytes, and what went wrong with them.
struct AudioDecoder::Input {
    // A reference, so the ByteSource given to open must outlive the decoder.
    ByteSource &bytes;
    int readError = 0;              // errno of a failed read, 0 if none
    bool nestedOpenRefused = false; // the input tried to open another file or URL
};

namespace {

// Turns the ByteSource convention (0 at the end, minus errno on failure) into FFmpeg's: a read
// returning -5 stores 5 in readError and returns AVERROR(5). The stored errno later lets a failure
// be reported as unreadable rather than corrupt.
int readBytes(void *opaque, uint8_t *buffer, int size)
{
    auto &input = *static_cast<AudioDecoder::Input *>(opaque);
    const int got = input.bytes.read(buffer, size);
    if (got == 0)
        return AVERROR_EOF;
    if (got < 0) {
        input.readError = -got;
        return AVERROR(-got);
    }
    return got;
}

// AVSEEK_SIZE asks only for the total size, and the AVSEEK_FORCE bit is stripped before whence
// reaches the ByteSource. A negative position is minus an errno and becomes an AVERROR.
int64_t seekBytes(void *opaque, int64_t offset, int whence)
{
    ByteSource &bytes = static_cast<AudioDecoder::Input *>(opaque)->bytes;
    if (whence & AVSEEK_SIZE)
        return bytes.size();
    const int64_t position = bytes.seek(offset, whence & ~AVSEEK_FORCE);
    return position < 0 ? AVERROR(static_cast<int>(-position)) : position;
}

// Playlists and reference files name further files or URLs to open; the
// tool reads only the file it was given. Notes the attempt for the message.
int refuseNestedOpen(AVFormatContext *format, AVIOContext **, const char *, int, AVDictionary **)
{
    // format->opaque is set to the Input in openStream, which this cast relies on.
    static_cast<AudioDecoder::Input *>(format->opaque)->nestedOpenRefused = true;
    return AVERROR(EPERM);
}

// The library reports through return values; FFmpeg's own log lines would
// only mix into the program's output.
void silenceFfmpegLog()
{
    // call_once sets the level once per process, even when several decoders open at once on
    // different threads.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The stream's own duration, in its time base, comes first: 441000 units at 1/44100 give 10 s.
// Otherwise the container's, in AV_TIME_BASE units. Unset or non-positive values give nothing.
std::optional<double> declaredDuration(const AVFormatContext &format, const AVStream &stream)
{
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        return stream.duration * av_q2d(stream.time_base);
    if (format.duration != AV_NOPTS_VALUE && format.duration > 0)
        return static_cast<double>(format.duration) / AV_TIME_BASE;
    return std::nullopt;
}

// Used only to tell an unreadable audio stream from a file without any audio stream.
bool hasAudioStream(const AVFormatContext &format)
{
    for (unsigned i = 0; i < format.nb_streams; ++i)
        if (format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return true;
    return false;
}

} // namespace

// Defined here, where Input is a complete type.
AudioDecoder::~AudioDecoder() = default;

// On failure the half-built decoder is destroyed, releasing whatever handles openStream had
// already set up.
std::variant<std::unique_ptr<AudioDecoder>, Failure>
AudioDecoder::open(ByteSource &bytes, const std::string &nameHint)
{
    silenceFfmpegLog();
    std::unique_ptr<AudioDecoder> decoder(new AudioDecoder);
    if (auto failure = decoder->openStream(bytes, nameHint))
        return *failure;
    return decoder;
}

std::optional<Failure> AudioDecoder::openStream(ByteSource &bytes, const std::string &nameHint)
{
    // The Input is the opaque pointer of both the I/O context and the format context, so it must
    // live as long as they do.
    input_ = std::make_unique<Input>(Input{bytes});
    // If the buffer or the context cannot be allocated, the buffer is freed here, because no
    // context owns it yet.
    auto *buffer = static_cast<uint8_t *>(av_malloc(kIoBufferBytes));
    AVIOContext *io = buffer ? avio_alloc_context(buffer, kIoBufferBytes, 0, input_.get(),
                                                  readBytes, nullptr, seekBytes)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        return Failure{FailureReason::AnalysisFailed, "out of memory"};
    }
    io_.reset(io);

    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        return Failure{FailureReason::AnalysisFailed, "out of memory"};
    format->pb = io;
    format->io_open = refuseNestedOpen;
    format->opaque = input_.get();
    // Demuxers that open further inputs in contexts of their own (lists of
    // files) inherit this list: no protocol at all, so they can open nothing.
    format->protocol_whitelist = av_strdup("none");
    // On failure avformat_open_input frees the context itself.
    if (int error = avformat_open_input(&format, nameHint.c_str(), nullptr, nullptr); error < 0) {
        // A failed read also surfaces as an open error, so the read error is checked first, and
        // the refused nested open next.
        if (input_->readError)
            return readFailure();
        if (input_->nestedOpenRefused)
            return Failure{FailureReason::NotAudio, "a list of other files, which are not read"};
        // Invalid data or an early end while probing means the contents match no known format.
        if (error == AVERROR_INVALIDDATA || error == AVERROR_EOF)
            return Failure{FailureReason::NotAudio, "no known audio or media format"};
        return Failure{FailureReason::NotAudio, "cannot be opened as media: " + errorText(error)};
    }
    // format_ takes ownership only after a successful open, since a failed open has already freed
    // the context.
    format_.reset(format);

    // Missing stream information is fatal only when no streams were found at all.
    if (int error = avformat_find_stream_info(format, nullptr); error < 0 && format->nb_streams == 0)
        return Failure{FailureReason::NotAudio, errorText(error)};

    const AVCodec *codec = nullptr;
    // Also picks the decoder for the chosen stream, stored in codec.
    streamIndex_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex_ == AVERROR_STREAM_NOT_FOUND) {
        // Audio streams whose rate or channels could not be read are passed over.
        if (hasAudioStream(*format))
            return Failure{FailureReason::CorruptStream,
                           "the audio stream's sample rate and channels cannot be read"};
        return Failure{FailureReason::NoAudioStream, "the file holds no audio stream"};
    }
    // Any other negative result is an error code: a missing decoder means an unsupported codec,
    // and anything else a corrupt stream.
    if (streamIndex_ < 0) {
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

    // Either value may still be 0 here; passFrames fills both from the first decoded frame.
    source_.sampleRate = stream.codecpar->sample_rate;
    source_.channels = stream.codecpar->ch_layout.nb_channels;
    source_.durationSeconds = declaredDuration(*format, stream);
    // A duration guessed from the bit rate says nothing about truncation.
    if (format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
        declaredSeconds_ = source_.durationSeconds;
    return std::nullopt;
}

// Packets of other streams are dropped even though they are discarded at the demuxer. A stop by
// the consumer returns at once and skips finish.
std::optional<Failure> AudioDecoder::decode(const SampleConsumer &consume)
{
    for (;;) {
        const int error = av_read_frame(format_.get(), packet_.get());
        if (error == AVERROR_EOF)
            break;
        if (error < 0)
            return input_->readError ? readFailure() : decodeFailure(error);
        if (packet_->stream_index != streamIndex_) {
            av_packet_unref(packet_.get());
            continue;
        }
        const int sent = avcodec_send_packet(codec_.get(), packet_.get());
        // The packet is released right after sending, so that av_read_frame can reuse it on the
        // next pass.
        av_packet_unref(packet_.get());
        if (sent < 0 && sent != AVERROR(EAGAIN))
            return decodeFailure(sent);
        if (auto failure = passFrames(consume))
            return failure;
        if (stopped_)
            return std::nullopt;
    }
    return finish(consume);
}

// EAGAIN means the codec needs more input; EOF comes only after the flush in finish.
std::optional<Failure> AudioDecoder::passFrames(const SampleConsumer &consume)
{
    for (;;) {
        const int error = avcodec_receive_frame(codec_.get(), frame_.get());
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF)
            return std::nullopt;
        if (error < 0)
            return decodeFailure(error);
        const AVFrame &frame = *frame_;
        if (source_.sampleRate <= 0 || source_.channels <= 0) {
            source_.sampleRate = frame.sample_rate;
            source_.channels = frame.ch_layout.nb_channels;
        }
        const int converted = resampler_.convert(frame);
        // Counted before the frame is released, because the count reads it. A frame whose
        // conversion failed still counts, so the failure message gives the position after it.
        countDecoded(frame);
        av_frame_unref(frame_.get());
        if (converted < 0)
            return decodeFailure(converted);
        if (!consume(resampler_.samples())) {
            stopped_ = true;
            return std::nullopt;
        }
    }
}

std::optional<Failure> AudioDecoder::finish(const SampleConsumer &consume)
{
    // A null packet puts the codec into draining mode, so passFrames then hands out the frames it
    // still holds.
    avcodec_send_packet(codec_.get(), nullptr);
    if (auto failure = passFrames(consume))
        return failure;
    if (stopped_)
        return std::nullopt;
    if (int error = resampler_.drain(); error < 0)
        return decodeFailure(error);
    // A consumer that stops on the resampler's last samples still ends without a failure and
    // without the truncation check.
    if (!resampler_.samples().empty() && !consume(resampler_.samples()))
        return std::nullopt;

    // With 200 s declared, the tolerance is max(0.5, 2.0) = 2 s: ending at 197 s fails, ending at
    // 198.5 s passes.
    if (declaredSeconds_) {
        const double tolerance =
            std::max(kTruncationToleranceSeconds, *declaredSeconds_ * kTruncationToleranceShare);
        if (decodedSeconds() < *declaredSeconds_ - tolerance)
            return Failure{FailureReason::CorruptStream,
                           "truncated: the audio ends at " + secondsText(decodedSeconds()) +
                               " of the " + secondsText(*declaredSeconds_) + " the file declares"};
    }
    // From here on the reported duration is the decoded length, not the declared one.
    source_.durationSeconds = decodedSeconds();
    return std::nullopt;
}

// A rate change folds the time decoded so far into earlierSeconds_: after 10 s at 44100 Hz, a
// switch to 48000 Hz starts a new count on top of those 10 s.
void AudioDecoder::countDecoded(const AVFrame &frame)
{
    if (frame.sample_rate <= 0)
        return;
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

// Reached only when readBytes stored an errno.
Failure AudioDecoder::readFailure() const
{
    return {FailureReason::Unreadable, std::string("reading fails: ") + std::strerror(input_->readError)};
}

Failure AudioDecoder::decodeFailure(int error) const
{
    return {FailureReason::CorruptStream,
            "decoding fails at " + secondsText(decodedSeconds()) + ": " + errorText(error)};
}

} // namespace selvane::analysis
