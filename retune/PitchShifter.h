#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace selvane::retune {

// Receives pitch-shifted planar float samples, valid during the call.
// Returns 0 or a negative error code.
using FloatSink = std::function<int(const float *const *planes, int frames)>;

// Shifts the pitch of planar float audio by a ratio and keeps its length,
// with Rubber Band's finer (R3) engine in real-time mode (short window): audio goes through
// in blocks, so memory stays the same whatever the length. The output is
// aligned with the input and exactly as long.
class PitchShifter {
public:
    PitchShifter(int rate, int channels, double pitchRatio);
    ~PitchShifter();
    PitchShifter(const PitchShifter &) = delete;
    PitchShifter &operator=(const PitchShifter &) = delete;

    int process(const float *const *planes, int frames, const FloatSink &sink);
    // After the last input: the rest of the output, up to the input's length.
    int finish(const FloatSink &sink);

private:
    int feed(const float *const *planes, int frames, const FloatSink &sink);
    int collect(const FloatSink &sink);

    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    int channels_;
    int64_t framesIn_ = 0;   // input frames given (start pad not counted)
    int64_t framesOut_ = 0;  // output frames handed on
    int64_t toDiscard_ = 0;  // output frames still to drop for the start delay
    std::vector<std::vector<float>> output_; // one block per channel
    std::vector<float *> outputPlanes_;
    std::vector<std::vector<float>> silence_;
    std::vector<const float *> silencePlanes_;
};

} // namespace selvane::retune
