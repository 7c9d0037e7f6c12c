#pragma once

#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace selvane::listen {

// Shifts the pitch of a live stream of interleaved float audio and keeps its
// tempo, with SoundTouch: a rate transposer and a time stretch (WSOLA). The
// pitch may change at any block; it glides with the caller. Output lags
// input by latencyFrames().
//
// Measured side by side on stereo 44.1 kHz music (listen_shifter_bench):
// 0.4 % of a core, against 22 % for Rubber Band's finer engine with its full
// window, 15 % with its short window and 11 % for its older engine; every
// one lands within 0.15 cents of the ratio by partial matching.
//
// One thread (the audio thread) calls everything after construction.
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
    std::unique_ptr<soundtouch::SoundTouch> touch_;
    int channels_;
};

} // namespace selvane::listen
