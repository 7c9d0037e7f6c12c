/*
 * Wraps a libswresample context that converts sample format and rate in output blocks of fixed
 * size. open configures the context and allocates one output buffer for that many frames. convert
 * and drain both go through run, which hands each filled block to the sink. drain passes no input,
 * which makes the resampler flush what it still holds.
 */
#include "SampleConverter.h"

#include "BlockResampling.h"

namespace selvane::retune {
namespace {

// 16384 frames per block bound the buffer however large the rate ratio is.
constexpr int kBlockFrames = 1 << 14; // output frames per pass

} // namespace

SampleConverter::~SampleConverter()
{
    // av_samples_alloc_array_and_samples puts all planes in one allocation held by buffer_[0];
    // that is freed first, then the pointer array.
    if (buffer_)
        av_freep(&buffer_[0]);
    av_freep(&buffer_);
}

int SampleConverter::open(const AudioShape &input, const AudioShape &output)
{
    SwrContext *context = nullptr;
    // FFmpeg 5 takes the layouts through non-const pointers but does not change them.
    int error = swr_alloc_set_opts2(&context, const_cast<AVChannelLayout *>(&output.layout),
                                    output.format, output.rate,
                                    const_cast<AVChannelLayout *>(&input.layout), input.format,
                                    input.rate, 0, nullptr);
    // Ownership moves to resampler_ at once, so the context is freed even when allocation or
    // swr_init fails.
    resampler_.reset(context);
    if (error >= 0)
        error = swr_init(context);
    if (error < 0)
        return error;
    outputFormat_ = output.format;
    channels_ = output.layout.nb_channels;
    // Sized from the output format and channel count, since the sink receives samples in the
    // output shape.
    return av_samples_alloc_array_and_samples(&buffer_, nullptr, channels_, kBlockFrames,
                                              outputFormat_, 0);
}

int SampleConverter::convert(const uint8_t *const *data, int frames, const SampleSink &sink)
{
    return run(data, frames, sink);
}

int SampleConverter::drain(const SampleSink &sink)
{
    // Null data and zero frames ask the resampler to flush its buffered tail.
    return run(nullptr, 0, sink);
}

int SampleConverter::run(const uint8_t *const *data, int frames, const SampleSink &sink)
{
    return analysis::resampleInBlocks(resampler_.get(), data, frames, buffer_, kBlockFrames,
                                      [&](int produced) { return sink(buffer_, produced); });
}

} // namespace selvane::retune
