#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

namespace selvane::retune {

// Receives stretched planar float samples, valid during the call. Returns 0
// or a negative error code.
using FloatSink = std::function<int(const float *const *planes, int frames)>;

// Changes the length of planar float audio by a ratio and keeps its pitch,
// with Rubber Band's finer (R3) engine in real-time mode: audio goes through
// in blocks, so memory stays the same whatever the length. The output starts
// with the input's first sample (no delay) and is as long as finish() asks.
class TimeStretcher {
public:
    TimeStretcher(int rate, int channels, double timeRatio);
    ~TimeStretcher();
    TimeStretcher(const TimeStretcher &) = delete;
    TimeStretcher &operator=(const TimeStretcher &) = delete;

    [[nodiscard]] int process(const float *const *planes, int frames, const FloatSink &sink);
    // After the last input: the rest of the output, up to `totalFrames` in all.
    [[nodiscard]] int finish(int64_t totalFrames, const FloatSink &sink);

private:
    [[nodiscard]] int feed(const float *const *planes, int frames, const FloatSink &sink);

    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    int channels_;
    int64_t framesOut_ = 0; // output frames handed on
    int64_t limit_ = -1;    // output frames wanted in all; -1 until finish()
    int64_t toDiscard_ = 0; // output frames still to drop for the start delay
    std::vector<std::vector<float>> output_; // one block per channel
    std::vector<float *> outputPlanes_;
    std::vector<const float *> handedPlanes_;
    std::vector<std::vector<float>> silence_;
    std::vector<const float *> silencePlanes_;
    std::vector<const float *> inputPlanes_;
};

} // namespace selvane::retune
