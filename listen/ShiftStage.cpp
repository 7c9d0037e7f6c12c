/*
 * Runs a PitchShifter under a PitchGlide. process cuts the input into pieces of at most
 * kChunkFrames frames and moves the glide by each piece's length in seconds. It sets the shifter's
 * pitch ratio again only when the glide has moved.
 */
#include "ShiftStage.h"

#include <algorithm>
#include <cmath>

namespace selvane::listen {

ShiftStage::ShiftStage(int rate, int channels, double startCents)
    : rate_(rate), channels_(channels), shifter_(rate, channels), glide_(startCents)
{
    // Cents become a ratio as 2^(cents/1200), so 0 cents gives 1.0 and -1200 gives 0.5.
    shifter_.setPitchRatio(std::exp2(glide_.current() / 1200.0));
}

void ShiftStage::process(const float *frames, int count, double targetCents,
                         std::vector<float> &output)
{
    glide_.setTarget(targetCents);
    for (int done = 0; done < count;) {
        const int chunk = std::min(count - done, kChunkFrames);
        const double before = glide_.current();
        // The comparison with the value before keeps a finished glide from setting the same ratio
        // on every chunk.
        if (glide_.advance(static_cast<double>(chunk) / rate_) != before)
            shifter_.setPitchRatio(std::exp2(glide_.current() / 1200.0));
        shifter_.process(frames + static_cast<size_t>(done) * channels_, chunk, output);
        done += chunk;
    }
}

void ShiftStage::setTimeRatio(double ratio)
{
    if (ratio == timeRatio_)
        return;
    timeRatio_ = ratio;
    shifter_.setTimeRatio(ratio);
}

} // namespace selvane::listen
