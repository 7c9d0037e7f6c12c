/*
 * Retunes one audio file. It opens the input's bytes and decoder, plans the encoding from the
 * output name, opens an AudioWriter on the given descriptor, reports notes and sets up the copying
 * of video packets. It then streams the decoded audio through one of two chains. ResampleChain
 * shifts pitch and speed together. StretchChain shifts both, then time-stretches the result back
 * to the input's length. runChain drives the decoder's frame callback, handles stop requests,
 * format changes, progress and chain errors, and maps each to a RetuneFailure. checkWritable runs
 * the same opening and planning but writes nothing. Both public entry points turn std::bad_alloc
 * into an OutOfMemory failure.
 */
#include "AudioRetuning.h"

#include "AudioWriter.h"
#include "EncodingPlan.h"
#include "OutputFormats.h"
#include "StreamBitRate.h"
#include "TimeStretcher.h"
#include "SampleConverter.h"

#include "AudioDecoder.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

namespace selvane::retune {
namespace {

using analysis::AudioDecoder;

// Rates stand for the pitch ratio in thousandths of a hertz's worth of
// precision: 0.001 / 432 is well under a hundredth of a cent.
constexpr double kRatioScale = 432000.0;

// An unspecified order is replaced by the default layout for that channel count, so a two-channel
// stream with no order becomes the default two-channel layout. The caller owns the copy and must
// uninit it.
AVChannelLayout layoutOf(const AVChannelLayout &layout)
{
    AVChannelLayout copy{};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&copy, layout.nb_channels);
    else
        av_channel_layout_copy(&copy, &layout);
    return copy;
}

// The decoder's frames keep one format; a stream that changes it midway is
// refused rather than guessed at.
bool matches(const AVFrame &frame, const AVCodecContext &decoder)
{
    // Only the sample format, rate and channel count are compared, not the channel order.
    return frame.format == decoder.sample_fmt && frame.sample_rate == decoder.sample_rate &&
           frame.ch_layout.nb_channels == decoder.ch_layout.nb_channels;
}

// Opens `converter` to move the decoded audio's pitch and speed by the
// ratio, as a record played slower or faster, into `format` and `layout` at
// `rate`. The rates only set the converter's ratio: output samples per input
// sample are (rate / input rate) / pitch ratio.
[[nodiscard]]
int openPitchResampler(SampleConverter &converter, const AVCodecContext &decoder,
                       AVSampleFormat format, const AVChannelLayout &layout, int rate,
                       double pitchRatio)
{
    // Here is a worked example with 44100 Hz in and out and a ratio of 432/440. The output rate is
    // 432000 / 0.98182 = 440000. The converter therefore makes 440 samples for every 432 it reads,
    // so played at the same rate the sound is longer and lower by that ratio.
    const double in = kRatioScale;
    const double out = kRatioScale / pitchRatio * rate / decoder.sample_rate;
    // The negated test also rejects NaN and infinity, which a zero or non-finite ratio would
    // produce.
    if (!(out >= 1.0 && out < INT_MAX))
        return AVERROR(EINVAL);
    AudioShape input{decoder.sample_fmt, static_cast<int>(std::lround(in)),
                     layoutOf(decoder.ch_layout)};
    AudioShape output{format, static_cast<int>(std::lround(out)), layoutOf(layout)};
    // The layout copies made above are released as soon as open returns, whether it succeeds or
    // not.
    const int error = converter.open(input, output);
    av_channel_layout_uninit(&input.layout);
    av_channel_layout_uninit(&output.layout);
    return error;
}

// Decoded frames -> pitch and speed through one resampler -> encoder.
class ResampleChain {
public:
    explicit ResampleChain(AudioWriter &writer) : writer_(writer) {}

    // The resampler writes straight into the encoder's format, layout and rate, so no second
    // conversion is needed.
    [[nodiscard]] int open(const AVCodecContext &decoder, double pitchRatio)
    {
        return openPitchResampler(converter_, decoder, writer_.sampleFormat(), writer_.layout(),
                                  writer_.sampleRate(), pitchRatio);
    }

    // A null frame marks the end of input, and the converter then drains its buffered tail into
    // the writer.
    [[nodiscard]] int take(const AVFrame *frame)
    {
        return frame ? converter_.convert(frame->extended_data, frame->nb_samples, write_)
                     : converter_.drain(write_);
    }

private:
    AudioWriter &writer_;
    SampleConverter converter_;
    // The sink captures this, so the chain must stay where runChain builds it.
    SampleSink write_ = [this](const uint8_t *const *data, int frames) {
        return writer_.write(data, frames);
    };
};

// Decoded frames -> pitch and speed resampled as above, in planar float ->
// Rubber Band stretches the length back to the input's by the same ratio ->
// encoder's format and rate. Rubber Band's own pitch shifting does the same
// inside it with a slower resampler than libswresample's.
class StretchChain {
public:
    explicit StretchChain(AudioWriter &writer) : writer_(writer) {}

    // The first resampler keeps the input's rate and only changes the sample format to planar
    // float. Its pitch change therefore also changes the length, by 1/ratio, which the stretcher
    // undoes. The second converter then takes that float audio to the encoder's format and rate.
    [[nodiscard]] int open(const AVCodecContext &decoder, double pitchRatio)
    {
        AVChannelLayout layout = layoutOf(decoder.ch_layout);
        // floats shares layout's storage, so the single uninit below releases both.
        AudioShape floats{AV_SAMPLE_FMT_FLTP, decoder.sample_rate, layout};
        AudioShape encoded{writer_.sampleFormat(), writer_.sampleRate(), layoutOf(writer_.layout())};
        int error = openPitchResampler(toFloat_, decoder, AV_SAMPLE_FMT_FLTP, layout,
                                       decoder.sample_rate, pitchRatio);
        if (error >= 0)
            error = toEncoder_.open(floats, encoded);
        av_channel_layout_uninit(&layout);
        av_channel_layout_uninit(&encoded.layout);
        // The stretcher is created only when both converters opened. runChain stops on a failed
        // open, so take never reaches a null stretcher_.
        if (error >= 0)
            stretcher_ = std::make_unique<TimeStretcher>(
                decoder.sample_rate, decoder.ch_layout.nb_channels, pitchRatio);
        return error;
    }

    [[nodiscard]] int take(const AVFrame *frame)
    {
        if (frame) {
            inputFrames_ += frame->nb_samples;
            return toFloat_.convert(frame->extended_data, frame->nb_samples, stretch_);
        }
        // Each stage is flushed in order: the float resampler's tail into the stretcher, then the
        // stretcher's tail into the encoder converter, then that converter's tail into the writer.
        // Flushing out of this order would lose the end of the audio.
        int error = toFloat_.drain(stretch_);
        if (error >= 0)
            error = stretcher_->finish(inputFrames_, encode_);
        if (error >= 0)
            error = toEncoder_.drain(write_);
        return error;
    }

private:
    AudioWriter &writer_;
    SampleConverter toFloat_, toEncoder_;
    std::unique_ptr<TimeStretcher> stretcher_;
    int64_t inputFrames_ = 0; // decoded: the length the output keeps
    SampleSink write_ = [this](const uint8_t *const *data, int frames) {
        return writer_.write(data, frames);
    };
    FloatSink encode_ = [this](const float *const *planes, int frames) {
        return toEncoder_.convert(reinterpret_cast<const uint8_t *const *>(planes), frames, write_);
    };
    // This is the head of the chain. Float planes from toFloat_ go to the stretcher, its output
    // goes to encode_, and from there to write_.
    SampleSink stretch_ = [this](const uint8_t *const *data, int frames) {
        return stretcher_->process(reinterpret_cast<const float *const *>(data), frames, encode_);
    };
};

// Errors of the output file itself (a full disk, a file size limit), as
// against those of the conversion, the stretch and the encoder.
bool isWriteError(int error)
{
    // Each errno code is compared in FFmpeg's AVERROR form, which is how the writer reports it.
    for (int code : {ENOSPC, EFBIG, EDQUOT, EIO, EROFS, EBADF})
        if (error == AVERROR(code))
            return true;
    return false;
}

// An error of our own chain downstream of the decoder: never the input's.
[[nodiscard]]
RetuneFailure chainFailure(int error, const std::filesystem::path &outputName, double atSeconds)
{
    // A file error keeps its errno for writeFailure. Any other error is reported with the time it
    // was reached, so 1,323,000 frames at 44100 Hz reads "30.00 s".
    if (isWriteError(error))
        return writeFailure(outputName, AVUNERROR(error));
    char at[32];
    std::snprintf(at, sizeof at, "%.2f s", atSeconds);
    return {RetuneFailureReason::CannotRetune,
            std::string("the pitch shift and encoding fail at ") + at + ": " +
                analysis::errorText(error)};
}

template <typename Chain>
[[nodiscard]]
std::optional<RetuneFailure> runChain(AudioDecoder &decoder, AudioWriter &writer,
                                      const std::filesystem::path &outputName,
                                      const RetuneSettings &settings)
{
    Chain chain(writer);
    // A failed open is reported as CannotEncode before any audio is decoded.
    if (int error = chain.open(decoder.codec(), settings.pitchRatio); error < 0)
        return RetuneFailure{RetuneFailureReason::CannotEncode,
                             "cannot set up the conversion: " + analysis::errorText(error)};
    bool formatChanged = false, stopped = false;
    int chainError = 0;
    const int rate = decoder.codec().sample_rate;
    // When the duration is unknown this is 0, and no progress is reported. For example, 180 s at
    // 44100 Hz expects 7,938,000 frames.
    const double expectedFrames = decoder.source().durationSeconds.value_or(0.0) * rate;
    double framesDecoded = 0.0;
    // Each check returns an error code from the callback. The flags record which cause it was, so
    // the failure can be named after decoding returns.
    auto failure = decoder.decodeFrames([&](const AVFrame *frame) {
        if (settings.stop && settings.stop->load()) {
            stopped = true;
            return AVERROR_EXIT;
        }
        if (frame && !matches(*frame, decoder.codec())) {
            formatChanged = true;
            return AVERROR_INVALIDDATA;
        }
        if (frame)
            framesDecoded += frame->nb_samples;
        if (frame && settings.progress && expectedFrames > 0.0)
            settings.progress(framesDecoded / expectedFrames);
        const int error = chain.take(frame);
        if (error < 0)
            chainError = error;
        return error;
    });
    // The causes the callback recorded are checked before the decoder's own failure, in this
    // order: stop, then format change, then chain error.
    if (stopped)
        return interruptedFailure();
    if (formatChanged)
        return RetuneFailure{RetuneFailureReason::CorruptStream,
                             "the audio changes its format midway"};
    if (chainError < 0)
        return chainFailure(chainError, outputName, rate > 0 ? framesDecoded / rate : 0.0);
    if (failure)
        return fromAnalysis(*failure);
    // The file is finished only after a clean decode. Here too, file errors are told apart from
    // encoder errors.
    if (int error = writer.finish(); error < 0)
        return isWriteError(error) ? writeFailure(outputName, AVUNERROR(error))
                                   : RetuneFailure{RetuneFailureReason::CannotEncode,
                                                   "cannot finish the file: " +
                                                       analysis::errorText(error)};
    return std::nullopt;
}

// The input's bytes and its decoder, which reads them.
struct OpenedInput {
    // bytes is declared before decoder, so it is destroyed after it. The decoder reads these bytes
    // throughout its life.
    std::unique_ptr<analysis::FileByteSource> bytes;
    std::unique_ptr<AudioDecoder> decoder;
};

[[nodiscard]]
std::variant<OpenedInput, RetuneFailure> openInput(const std::filesystem::path &input)
{
    auto bytes = analysis::FileByteSource::open(input);
    if (auto *failure = std::get_if<analysis::Failure>(&bytes))
        return fromAnalysis(*failure);
    // Bytes that opened are moved in first, so the return below hands them back even when the
    // decoder fails to open.
    OpenedInput opened{std::move(std::get<std::unique_ptr<analysis::FileByteSource>>(bytes)), {}};
    auto decoder = AudioDecoder::open(*opened.bytes, input.filename().string());
    if (auto *failure = std::get_if<analysis::Failure>(&decoder))
        return fromAnalysis(*failure);
    opened.decoder = std::move(std::get<std::unique_ptr<AudioDecoder>>(decoder));
    return opened;
}

[[nodiscard]]
std::optional<RetuneFailure> retune(const std::filesystem::path &input, int fd,
                                    const std::filesystem::path &outputName,
                                    const RetuneSettings &settings, const std::string &note)
{
    auto opened = openInput(input);
    if (auto *failure = std::get_if<RetuneFailure>(&opened))
        return *failure;
    AudioDecoder &decoder = *std::get<OpenedInput>(opened).decoder;

    // Only this path passes the input's audio bit rate to the plan. checkWritable plans without
    // it.
    const EncodingSource source{decoder.format(), decoder.stream(), decoder.codec(),
                                settings.method, audioBitRate(input, decoder.stream())};
    auto planned = planEncoding(outputName, source);
    if (auto *failure = std::get_if<RetuneFailure>(&planned))
        return *failure;
    const EncodingPlan &plan = std::get<EncodingPlan>(planned);
    auto writer =
        AudioWriter::open(fd, plan, WriterSource{decoder.format(), decoder.stream()}, note);
    if (auto *failure = std::get_if<RetuneFailure>(&writer))
        return *failure;
    AudioWriter &out = *std::get<std::unique_ptr<AudioWriter>>(writer);
    // The plan's notes are reported before the writer's, and both are reported before any audio is
    // written.
    if (settings.note)
        for (const auto *notes : {&plan.notes, &out.notes()})
            for (const std::string &text : *notes)
                settings.note(text);

    int copyError = 0;
    // The callback keeps the last copy error so it can be reported after the audio chain has run.
    decoder.passPackets(plan.videoStreams, [&](AVPacket &packet) {
        copyError = out.copyPacket(packet);
        return copyError;
    });
    // RetuneMethod::Resample uses ResampleChain, and every other method uses StretchChain.
    auto failure = settings.method == RetuneMethod::Resample
                       ? runChain<ResampleChain>(decoder, out, outputName, settings)
                       : runChain<StretchChain>(decoder, out, outputName, settings);
    // A video copy error takes precedence over whatever the audio chain returned.
    if (copyError < 0)
        return RetuneFailure{RetuneFailureReason::CannotWrite,
                             "copying the video: " + analysis::errorText(copyError)};
    // A damaged end is only reported as a note, and only when the retune otherwise succeeded.
    if (!failure && settings.note && decoder.damagedEnd())
        settings.note(*decoder.damagedEnd());
    return failure;
}

} // namespace

std::optional<RetuneFailure> checkWritable(const std::filesystem::path &input,
                                           const std::filesystem::path &outputName,
                                           RetuneMethod method)
{
    // The output name is checked first, before the input is opened at all.
    if (auto refused = refuseUnwritable(outputName))
        return refused;
    try {
        auto opened = openInput(input);
        if (auto *failure = std::get_if<RetuneFailure>(&opened))
            return *failure;
        const AudioDecoder &decoder = *std::get<OpenedInput>(opened).decoder;
        const EncodingSource source{decoder.format(), decoder.stream(), decoder.codec(), method};
        auto planned = planEncoding(outputName, source);
        if (auto *failure = std::get_if<RetuneFailure>(&planned))
            return *failure;
        return std::nullopt;
    } catch (const std::bad_alloc &) {
        // Running out of memory while opening or planning becomes a failure with an empty detail.
        return RetuneFailure{RetuneFailureReason::OutOfMemory, ""};
    }
}

std::optional<RetuneFailure> writeRetuned(const std::filesystem::path &input, int fd,
                                          const std::filesystem::path &outputName,
                                          const RetuneSettings &settings, const std::string &note)
{
    try {
        return retune(input, fd, outputName, settings, note);
    } catch (const std::bad_alloc &) {
        return RetuneFailure{RetuneFailureReason::OutOfMemory, ""};
    }
}

} // namespace selvane::retune
