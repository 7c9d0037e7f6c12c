#include "TimeStretcher.h"

#include <rubberband/RubberBandStretcher.h>

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>

namespace selvane::retune {
namespace {

constexpr int kBlockFrames = 4096; // frames per call into the stretcher

using RubberBand::RubberBandStretcher;

// The finer engine with its full multi-resolution scheme. Restricted to its
// short window it ran three times faster, but partials of neighbouring notes
// a few hertz apart, which that window cannot resolve, came out wrapped in
// sidebands. Their pitch stayed right (steady partials within 0.1 cent), yet
// the analysis then took sidebands and stray upper partials for notes, and
// retuned real music measured up to 2.1 cents off the target. The long
// windows the full scheme uses below a few hundred hertz keep most of them
// apart: the worst miss on the same music fell to 0.8 cent (1.0 on stereo
// recordings, whose own estimates are uncertain by more). Channels are
// stretched together, in step, so that their sum (which the analysis and
// any mono playback hear) does not comb where their phases would drift.
RubberBandStretcher::Options stretcherOptions()
{
    return RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
           RubberBandStretcher::OptionChannelsTogether;
}

} // namespace

TimeStretcher::TimeStretcher(int rate, int channels, double timeRatio)
    : stretcher_(std::make_unique<RubberBandStretcher>(rate, channels, stretcherOptions(),
                                                       timeRatio, 1.0)),
      channels_(channels), output_(channels, std::vector<float>(kBlockFrames)),
      handedPlanes_(channels), silence_(channels, std::vector<float>(kBlockFrames, 0.0f)),
      inputPlanes_(channels)
{
    stretcher_->setMaxProcessSize(kBlockFrames);
    for (auto &plane : output_)
        outputPlanes_.push_back(plane.data());
    for (auto &plane : silence_)
        silencePlanes_.push_back(plane.data());
    // Padding the start as the stretcher asks and dropping its start delay
    // lines the output up with the input.
    for (int64_t pad = stretcher_->getPreferredStartPad(); pad > 0;) {
        const int frames = static_cast<int>(std::min<int64_t>(pad, kBlockFrames));
        stretcher_->process(silencePlanes_.data(), frames, false);
        pad -= frames;
    }
    toDiscard_ = static_cast<int64_t>(stretcher_->getStartDelay());
}

TimeStretcher::~TimeStretcher() = default;

int TimeStretcher::process(const float *const *planes, int frames, const FloatSink &sink)
{
    for (int done = 0; done < frames;) {
        const int count = std::min(frames - done, kBlockFrames);
        for (int c = 0; c < channels_; ++c)
            inputPlanes_[c] = planes[c] + done;
        if (int error = feed(inputPlanes_.data(), count, sink); error < 0)
            return error;
        done += count;
    }
    return 0;
}

int TimeStretcher::finish(int64_t totalFrames, const FloatSink &sink)
{
    limit_ = totalFrames;
    // Silence pushes the tail of the input through the stretcher's delay.
    // Bounded, in case the stretcher held back more than it says.
    for (int rounds = 0; framesOut_ < limit_ && rounds < 1000; ++rounds)
        if (int error = feed(silencePlanes_.data(), kBlockFrames, sink); error < 0)
            return error;
    // A stretcher that never hands out the whole length has gone wrong
    // inside; an errno-like -1 would read as "Operation not permitted".
    return framesOut_ >= limit_ ? 0 : AVERROR_BUG;
}

int TimeStretcher::feed(const float *const *planes, int frames, const FloatSink &sink)
{
    stretcher_->process(planes, static_cast<size_t>(frames), false);
    for (int available = stretcher_->available(); available > 0;
         available = stretcher_->available()) {
        const int count = static_cast<int>(
            stretcher_->retrieve(outputPlanes_.data(), std::min(available, kBlockFrames)));
        const int start = static_cast<int>(std::min<int64_t>(toDiscard_, count));
        toDiscard_ -= start;
        int wanted = count - start;
        if (limit_ >= 0)
            wanted = static_cast<int>(std::min<int64_t>(wanted, limit_ - framesOut_));
        if (wanted <= 0)
            continue;
        for (int c = 0; c < channels_; ++c)
            handedPlanes_[c] = outputPlanes_[c] + start;
        if (int error = sink(handedPlanes_.data(), wanted); error < 0)
            return error;
        framesOut_ += wanted;
    }
    return 0;
}

} // namespace selvane::retune
