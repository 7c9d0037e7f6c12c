/*
 * Wraps one SoundTouch instance set to the stream's rate and channels; the ratio setters pass
 * straight through, and process() feeds one block and drains all the output it has ready.
 */
#include "PitchShifter.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>

namespace selvane::listen {

PitchShifter::PitchShifter(int rate, int channels)
    : touch_(std::make_unique<soundtouch::SoundTouch>()), channels_(channels)
{
    touch_->setSampleRate(static_cast<unsigned>(rate));
    touch_->setChannels(static_cast<unsigned>(channels));
}

PitchShifter::~PitchShifter() = default;

void PitchShifter::setPitchRatio(double ratio) { touch_->setPitch(ratio); }

// A longer output is a slower tempo.
void PitchShifter::setTimeRatio(double ratio) { touch_->setTempo(1.0 / ratio); }

int PitchShifter::latencyFrames() const { return touch_->getSetting(SETTING_INITIAL_LATENCY); }

void PitchShifter::process(const float *input, int frames, std::vector<float> &output)
{
    // Frames past kMostFrames are cut off, not queued.
    touch_->putSamples(input, static_cast<unsigned>(std::min(frames, kMostFrames)));
    for (unsigned ready = touch_->numSamples(); ready > 0; ready = touch_->numSamples()) {
        const size_t start = output.size();
        // Grows by what SoundTouch reports ready, then shrinks to what receiveSamples gave, so
        // `output` holds no unfilled tail; a receive of zero ends the loop instead of spinning.
        output.resize(start + static_cast<size_t>(ready) * channels_);
        const unsigned got = touch_->receiveSamples(output.data() + start, ready);
        output.resize(start + static_cast<size_t>(got) * channels_);
        if (got == 0)
            break;
    }
}

} // namespace selvane::listen
