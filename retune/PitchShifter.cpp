#include "PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace selvane::retune {
namespace {

constexpr int kBlockFrames = 4096; // frames per call into the stretcher

using RubberBand::RubberBandStretcher;

// The finer engine restricted to one window size: several times faster
// than its multi-resolution scheme (about 23 against 9 times real time per
// core for stereo 44.1 kHz), and still cleaner than the older engine on
// tonal music, which is what gets retuned.
RubberBandStretcher::Options stretcherOptions()
{
    return RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
           RubberBandStretcher::OptionWindowShort |
           RubberBandStretcher::OptionPitchHighQuality;
}

} // namespace

PitchShifter::PitchShifter(int rate, int channels, double pitchRatio)
    : stretcher_(std::make_unique<RubberBandStretcher>(rate, channels, stretcherOptions(), 1.0,
                                                       pitchRatio)),
      channels_(channels), output_(channels, std::vector<float>(kBlockFrames)),
      silence_(channels, std::vector<float>(kBlockFrames, 0.0f))
{
    stretcher_->setMaxProcessSize(kBlockFrames);
    for (auto &plane : output_)
        outputPlanes_.push_back(plane.data());
    for (auto &plane : silence_)
        silencePlanes_.push_back(plane.data());
    // Padding the start as the stretcher asks and dropping its start delay
    // lines the output up with the input, sample for sample.
    for (int64_t pad = stretcher_->getPreferredStartPad(); pad > 0;) {
        const int frames = static_cast<int>(std::min<int64_t>(pad, kBlockFrames));
        stretcher_->process(silencePlanes_.data(), frames, false);
        pad -= frames;
    }
    toDiscard_ = static_cast<int64_t>(stretcher_->getStartDelay());
}

PitchShifter::~PitchShifter() = default;

int PitchShifter::process(const float *const *planes, int frames, const FloatSink &sink)
{
    std::vector<const float *> block(planes, planes + channels_);
    for (int done = 0; done < frames;) {
        const int count = std::min(frames - done, kBlockFrames);
        for (int c = 0; c < channels_; ++c)
            block[c] = planes[c] + done;
        framesIn_ += count; // before the output it allows is collected
        if (int error = feed(block.data(), count, sink); error < 0)
            return error;
        done += count;
    }
    return 0;
}

int PitchShifter::finish(const FloatSink &sink)
{
    // Silence pushes the tail of the input through the stretcher's delay;
    // the output stops at the input's length. Bounded, in case the
    // stretcher held back more than it says.
    for (int rounds = 0; framesOut_ < framesIn_ && rounds < 1000; ++rounds)
        if (int error = feed(silencePlanes_.data(), kBlockFrames, sink); error < 0)
            return error;
    return framesOut_ >= framesIn_ ? 0 : -1;
}

int PitchShifter::feed(const float *const *planes, int frames, const FloatSink &sink)
{
    stretcher_->process(planes, static_cast<size_t>(frames), false);
    return collect(sink);
}

int PitchShifter::collect(const FloatSink &sink)
{
    for (int available = stretcher_->available(); available > 0;
         available = stretcher_->available()) {
        const int count = static_cast<int>(
            stretcher_->retrieve(outputPlanes_.data(), std::min(available, kBlockFrames)));
        int start = static_cast<int>(std::min<int64_t>(toDiscard_, count));
        toDiscard_ -= start;
        const int wanted = static_cast<int>(
            std::min<int64_t>(count - start, std::max<int64_t>(framesIn_ - framesOut_, 0)));
        if (wanted <= 0)
            continue;
        std::vector<const float *> planes(channels_);
        for (int c = 0; c < channels_; ++c)
            planes[c] = outputPlanes_[c] + start;
        if (int error = sink(planes.data(), wanted); error < 0)
            return error;
        framesOut_ += wanted;
    }
    return 0;
}

} // namespace selvane::retune
