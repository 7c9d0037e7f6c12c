#include "PitchShifter.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>

namespace selvane::listen {
namespace {

using RubberBand::RubberBandStretcher;

// The finer engine with its full multi-resolution window. Measured on
// synthetic piano music shifted from 438.5 Hz: its output reads 0.2 cents
// from the target, against 0.5 with the short window and 0.6 to 0.9 with the
// older engine, whose sines also land a cent off; for 47 ms of delay instead
// of 29, and about 10 % of a core for stereo instead of 6. High consistency
// lets the pitch change smoothly while it plays.
RubberBandStretcher::Options shifterOptions()
{
    return RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
           RubberBandStretcher::OptionPitchHighConsistency;
}

} // namespace

PitchShifter::PitchShifter(int rate, int channels)
    : stretcher_(std::make_unique<RubberBandStretcher>(rate, channels, shifterOptions())),
      channels_(channels), planes_(channels, std::vector<float>(kMostFrames)),
      planePointers_(channels)
{
    stretcher_->setMaxProcessSize(kMostFrames);
    for (int c = 0; c < channels_; ++c)
        planePointers_[c] = planes_[c].data();
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::setPitchRatio(double ratio) { stretcher_->setPitchScale(ratio); }

void PitchShifter::setTimeRatio(double ratio) { stretcher_->setTimeRatio(ratio); }

int PitchShifter::latencyFrames() const { return static_cast<int>(stretcher_->getStartDelay()); }

void PitchShifter::process(const float *input, int frames, std::vector<float> &output)
{
    frames = std::min(frames, kMostFrames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels_; ++c)
            planes_[c][i] = input[i * channels_ + c];
    stretcher_->process(planePointers_.data(), static_cast<size_t>(frames), false);
    for (int available = stretcher_->available(); available > 0;
         available = stretcher_->available()) {
        const int count = static_cast<int>(
            stretcher_->retrieve(planePointers_.data(), std::min(available, kMostFrames)));
        const size_t start = output.size();
        output.resize(start + static_cast<size_t>(count) * channels_);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels_; ++c)
                output[start + i * channels_ + c] = planes_[c][i];
    }
}

} // namespace selvane::listen
