#pragma once

#include "PitchShifter.h"
#include "TuningFollower.h"

#include <vector>

namespace selvane::listen {

// The shift as the live path applies it: the audio in chunks of
// kChunkFrames, the pitch gliding to the target between chunks. Apart from
// the streams, so that it runs alike on recorded audio with no server.
// One thread (the audio thread).
class ShiftStage {
public:
    static constexpr int kChunkFrames = 512; // frames per pitch step of the glide

    ShiftStage(int rate, int channels, double startCents);

    // Takes `count` interleaved frames, gliding towards `targetCents`;
    // appends the output that is ready to `output` (interleaved).
    void process(const float *frames, int count, double targetCents, std::vector<float> &output);
    // Slightly more (> 1) or less output than input.
    void setTimeRatio(double ratio);

    double currentCents() const { return glide_.current(); }
    int latencyFrames() const { return shifter_.latencyFrames(); }

private:
    const int rate_;
    const int channels_;
    PitchShifter shifter_;
    PitchGlide glide_;
    double timeRatio_ = 1.0;
};

} // namespace selvane::listen
