#include "MonoResampler.h"

namespace selvane::analysis {
namespace {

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

int MonoResampler::convert(const AVFrame &frame)
{
    if (int error = configureFor(frame); error < 0)
        return error;
    return run(frame.extended_data, frame.nb_samples);
}

int MonoResampler::drain()
{
    if (!resampler_) {
        outputCount_ = 0;
        return 0;
    }
    return run(nullptr, 0);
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
    int error = swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, kAnalysisRate, &layout,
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

int MonoResampler::run(const uint8_t *const *input, int inputCount)
{
    outputCount_ = 0;
    const int capacity = swr_get_out_samples(resampler_.get(), inputCount);
    if (capacity < 0)
        return capacity;
    if (output_.size() < static_cast<size_t>(capacity))
        output_.resize(static_cast<size_t>(capacity));
    uint8_t *out = reinterpret_cast<uint8_t *>(output_.data());
    const int produced = swr_convert(resampler_.get(), &out, capacity,
                                     const_cast<const uint8_t **>(input), inputCount);
    if (produced < 0)
        return produced;
    outputCount_ = static_cast<size_t>(produced);
    return 0;
}

} // namespace selvane::analysis
