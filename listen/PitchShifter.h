#pragma once

#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace selvane::listen {

// Shifts the pitch of a live stream of interleaved float audio and keeps its
// tempo, with Rubber Band in real-time mode. The pitch may change at any
// block; it glides with the caller. Output lags input by latencyFrames().
//
// One thread (the audio thread) calls everything after construction; nothing
// allocates once the blocks stay within kMostFrames.
class PitchShifter {
public:
    static constexpr int kMostFrames = 8192; // per call to process()

    PitchShifter(int rate, int channels);
    ~PitchShifter();
    PitchShifter(const PitchShifter &) = delete;
    PitchShifter &operator=(const PitchShifter &) = delete;

    // ratio: output frequency / input frequency.
    void setPitchRatio(double ratio);
    // Slightly more (> 1) or less output than input, to keep a buffer level
    // between two sound cards' clocks.
    void setTimeRatio(double ratio);

    // Takes `frames` interleaved frames; appends the output that is ready to
    // `output` (interleaved). frames <= kMostFrames.
    void process(const float *input, int frames, std::vector<float> &output);

    int latencyFrames() const;

private:
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    int channels_;
    std::vector<std::vector<float>> planes_;
    std::vector<float *> planePointers_;
};

} // namespace selvane::listen
