#include "MonoResampler.h"

#include "AudioBytes.h"
#include "BlockResampling.h"

namespace selvane::analysis {
namespace {

// Output samples per pass. Upsampling a frame of a very low rate multiplies
// it many times over; handing the result out in blocks keeps memory bounded.
constexpr int kBlockSamples = 1 << 16;

// Some decoders leave the channel order unspecified; the mix-down needs to
// know which channel is which, so assume the usual layout for that count.
AVChannelLayout layoutOf(const AVFrame &frame)
{
    AVChannelLayout layout{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
    else
        av_channel_layout_copy(&layout, &frame.ch_layout);
    return layout;
}

} // namespace

int MonoResampler::convert(const AVFrame &frame, const Sink &sink)
{
    if (int error = configureFor(frame); error < 0)
        return error;
    return run(frame.extended_data, frame.nb_samples, sink);
}

int MonoResampler::drain(const Sink &sink)
{
    return resampler_ ? run(nullptr, 0, sink) : 0;
}

int MonoResampler::configureFor(const AVFrame &frame)
{
    if (frame.sample_rate <= 0 || frame.sample_rate > kHighestInputRate ||
        frame.ch_layout.nb_channels <= 0)
        return AVERROR_INVALIDDATA;
    AVChannelLayout layout = layoutOf(frame);
    if (resampler_ && frame.format == inputFormat_ && frame.sample_rate == inputRate_ &&
        av_channel_layout_compare(&layout, &inputLayout_) == 0) {
        av_channel_layout_uninit(&layout);
        return 0;
    }

    // What the previous set-up still holds belongs before the new frames; it
    // is a few samples of filter delay, dropped here as the stream changes.
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext *context = nullptr;
    int error = swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16,
                                    static_cast<int>(kRecordRate), &layout,
                                    static_cast<AVSampleFormat>(frame.format),
                                    frame.sample_rate, 0, nullptr);
    ResamplerPtr fresh(context);
    if (error >= 0)
        error = swr_init(context);
    if (error < 0) {
        av_channel_layout_uninit(&layout);
        return error;
    }
    resampler_ = std::move(fresh);
    inputFormat_ = frame.format;
    inputRate_ = frame.sample_rate;
    av_channel_layout_uninit(&inputLayout_);
    inputLayout_ = layout;
    return 0;
}

// A null input flushes the resampler.
int MonoResampler::run(const uint8_t *const *input, int inputCount, const Sink &sink)
{
    output_.resize(kBlockSamples);
    uint8_t *out = reinterpret_cast<uint8_t *>(output_.data());
    return resampleInBlocks(resampler_.get(), input, inputCount, &out, kBlockSamples,
                            [&](int produced) {
                                return sink(std::span<const int16_t>(output_.data(), produced))
                                           ? 0
                                           : kStopped;
                            });
}

} // namespace selvane::analysis
