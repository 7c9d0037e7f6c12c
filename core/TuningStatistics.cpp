/*
 * Turns a run of frames into a tuning estimate, a deviation histogram and a timeline.
 * estimateFrames groups the frames into blocks, estimates the whole from all blocks and passes
 * that to the change search, which may move it towards one part. detailsOfFrames calls it once for
 * the overall estimate and again for each stretch.
 */
#include "TuningStatistics.h"

#include "TuningBlocks.h"
#include "TuningChangeSearch.h"

#include <algorithm>
#include <cmath>

namespace selvane {
namespace {

// The timeline's stretches.
constexpr double kStretchSeconds = 10.0;
constexpr double kStretchStepSeconds = 5.0;

} // namespace

TuningEstimate estimateFrames(std::span<const TuningFrame> frames)
{
    // No frames at all counts as silence, not merely as no steady pitch.
    if (frames.empty()) {
        TuningEstimate none;
        none.noSignal = true;
        return none;
    }
    using namespace statistics;
    Blocks blocks = blocksOf(frames, blockSecondsFor(frames));
    return estimateAcrossAChange(blocks, estimateOfBlocks(blocks, 0, blocks.sums.size()));
}

TuningDetails detailsOfFrames(std::span<const TuningFrame> frames)
{
    TuningDetails details;
    details.overall = estimateFrames(frames);
    if (frames.empty())
        return details;
    const double start = frames.front().startSeconds;
    const double end = frames.back().startSeconds + frames.back().seconds;
    details.secondsAnalysed = end - start;
    for (const auto &frame : frames)
        for (const auto &pitch : frame.pitches) {
            // Shifting by +50 puts -50 cents in bin 0, so -12.3 cents lands in bin 37. The clamp
            // keeps a float rounding to 50 inside bin 99.
            const int bin = std::clamp(static_cast<int>(std::floor(pitch.cents - kLowestDeviationCents)),
                                       0, kDeviationBins - 1);
            details.deviationHistogram[bin] += double{pitch.weight} * pitch.weight;
        }

    // Each stretch hears the frames whose transform lies wholly inside it:
    // a run of the frames, which come in the order they were heard.
    for (double from = start;; from += kStretchStepSeconds) {
        // The last stretch is cut at the end. For example, 23 s of audio gives stretches 0 to 10,
        // 5 to 15, 10 to 20 and 15 to 23.
        const double to = std::min(from + kStretchSeconds, end);
        const auto first = std::find_if(frames.begin(), frames.end(), [&](const auto &f) {
            return f.startSeconds >= from - 1e-9;
        });
        const auto last = std::find_if(first, frames.end(), [&](const auto &f) {
            return f.startSeconds + f.seconds > to + 1e-9;
        });
        TuningEstimate tuning = estimateFrames({first, last});
        // A stretch reports only its own tuning, so a change found within it is dropped.
        tuning.change.reset();
        details.timeline.push_back({from - start, to - start, tuning});
        if (to >= end)
            break;
    }
    return details;
}

} // namespace selvane
