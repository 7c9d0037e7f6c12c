#include "AudioRetuning.h"

#include "AudioWriter.h"
#include "EncodingPlan.h"
#include "PitchShifter.h"
#include "SampleConverter.h"

#include "AudioDecoder.h"

#include <climits>
#include <cmath>
#include <memory>
#include <new>

namespace selvane::retune {
namespace {

using analysis::AudioDecoder;

// Rates stand for the pitch ratio in thousandths of a hertz's worth of
// precision: 0.001 / 432 is well under a hundredth of a cent.
constexpr double kRatioScale = 432000.0;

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
    return frame.format == decoder.sample_fmt && frame.sample_rate == decoder.sample_rate &&
           frame.ch_layout.nb_channels == decoder.ch_layout.nb_channels;
}

// Decoded frames -> pitch and speed through one resampler -> encoder.
class ResampleChain {
public:
    ResampleChain(AudioWriter &writer) : writer_(writer) {}

    int open(const AVCodecContext &decoder, double pitchRatio)
    {
        // Output samples per input sample: (writer rate / input rate) / ratio.
        const double in = kRatioScale;
        const double out =
            kRatioScale / pitchRatio * writer_.sampleRate() / decoder.sample_rate;
        if (!(out >= 1.0 && out < INT_MAX))
            return AVERROR(EINVAL);
        AudioShape input{decoder.sample_fmt, static_cast<int>(std::lround(in)),
                         layoutOf(decoder.ch_layout)};
        AudioShape output{writer_.sampleFormat(), static_cast<int>(std::lround(out)),
                          layoutOf(writer_.layout())};
        const int error = converter_.open(input, output);
        av_channel_layout_uninit(&input.layout);
        av_channel_layout_uninit(&output.layout);
        return error;
    }

    int take(const AVFrame *frame)
    {
        return frame ? converter_.convert(frame->extended_data, frame->nb_samples, sink_)
                     : converter_.drain(sink_);
    }

private:
    AudioWriter &writer_;
    SampleConverter converter_;
    SampleSink sink_ = [this](const uint8_t *const *data, int frames) {
        return writer_.write(data, frames);
    };
};

// Decoded frames -> planar float -> Rubber Band -> encoder's format and rate.
class PitchShiftChain {
public:
    PitchShiftChain(AudioWriter &writer) : writer_(writer) {}

    int open(const AVCodecContext &decoder, double pitchRatio)
    {
        AudioShape decoded{decoder.sample_fmt, decoder.sample_rate, layoutOf(decoder.ch_layout)};
        AudioShape floats{AV_SAMPLE_FMT_FLTP, decoder.sample_rate, layoutOf(decoder.ch_layout)};
        AudioShape encoded{writer_.sampleFormat(), writer_.sampleRate(), layoutOf(writer_.layout())};
        int error = toFloat_.open(decoded, floats);
        if (error >= 0)
            error = toEncoder_.open(floats, encoded);
        for (AudioShape *shape : {&decoded, &floats, &encoded})
            av_channel_layout_uninit(&shape->layout);
        if (error >= 0)
            shifter_ = std::make_unique<PitchShifter>(decoder.sample_rate,
                                                      decoder.ch_layout.nb_channels, pitchRatio);
        return error;
    }

    int take(const AVFrame *frame)
    {
        if (frame)
            return toFloat_.convert(frame->extended_data, frame->nb_samples, shift_);
        int error = toFloat_.drain(shift_);
        if (error >= 0)
            error = shifter_->finish(encode_);
        if (error >= 0)
            error = toEncoder_.drain(write_);
        return error;
    }

private:
    AudioWriter &writer_;
    SampleConverter toFloat_, toEncoder_;
    std::unique_ptr<PitchShifter> shifter_;
    SampleSink write_ = [this](const uint8_t *const *data, int frames) {
        return writer_.write(data, frames);
    };
    FloatSink encode_ = [this](const float *const *planes, int frames) {
        return toEncoder_.convert(reinterpret_cast<const uint8_t *const *>(planes), frames, write_);
    };
    SampleSink shift_ = [this](const uint8_t *const *data, int frames) {
        return shifter_->process(reinterpret_cast<const float *const *>(data), frames, encode_);
    };
};

template <typename Chain>
std::optional<RetuneFailure> runChain(AudioDecoder &decoder, AudioWriter &writer,
                                      double pitchRatio)
{
    Chain chain(writer);
    if (int error = chain.open(decoder.codec(), pitchRatio); error < 0)
        return RetuneFailure{"cannot encode", "cannot set up the conversion: " +
                                                  analysis::errorText(error)};
    bool formatChanged = false;
    auto failure = decoder.decodeFrames([&](const AVFrame *frame) {
        if (frame && !matches(*frame, decoder.codec())) {
            formatChanged = true;
            return AVERROR_INVALIDDATA;
        }
        return chain.take(frame);
    });
    if (formatChanged)
        return RetuneFailure{"corrupt stream", "the audio changes its format midway"};
    if (failure)
        return fromAnalysis(*failure);
    if (int error = writer.finish(); error < 0)
        return RetuneFailure{"cannot write", analysis::errorText(error)};
    return std::nullopt;
}

std::optional<RetuneFailure> retune(const std::filesystem::path &input, int fd,
                                    const std::filesystem::path &outputName,
                                    const RetuneSettings &settings, const std::string &note)
{
    auto bytes = analysis::FileByteSource::open(input);
    if (auto *failure = std::get_if<analysis::Failure>(&bytes))
        return fromAnalysis(*failure);
    auto opened = AudioDecoder::open(*std::get<std::unique_ptr<analysis::FileByteSource>>(bytes),
                                     input.filename().string());
    if (auto *failure = std::get_if<analysis::Failure>(&opened))
        return fromAnalysis(*failure);
    AudioDecoder &decoder = *std::get<std::unique_ptr<AudioDecoder>>(opened);

    auto plan = planEncoding(outputName, decoder.stream(), decoder.codec());
    if (auto *failure = std::get_if<RetuneFailure>(&plan))
        return *failure;
    auto writer = AudioWriter::open(fd, std::get<EncodingPlan>(plan),
                                    WriterSource{decoder.format(), decoder.stream()}, note);
    if (auto *failure = std::get_if<RetuneFailure>(&writer))
        return *failure;
    AudioWriter &out = *std::get<std::unique_ptr<AudioWriter>>(writer);
    return settings.method == RetuneMethod::Resample
               ? runChain<ResampleChain>(decoder, out, settings.pitchRatio)
               : runChain<PitchShiftChain>(decoder, out, settings.pitchRatio);
}

} // namespace

std::optional<RetuneFailure> writeRetuned(const std::filesystem::path &input, int fd,
                                          const std::filesystem::path &outputName,
                                          const RetuneSettings &settings, const std::string &note)
{
    try {
        return retune(input, fd, outputName, settings, note);
    } catch (const std::bad_alloc &) {
        return RetuneFailure{"out of memory", ""};
    }
}

} // namespace selvane::retune
