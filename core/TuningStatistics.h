#pragma once

#include "TuningDetails.h"
#include "TuningFrame.h"

#include <span>

namespace selvane {

// The tuning of a run of frames (in the order they were heard): the
// estimate with its uncertainty from the spread over stretches of the
// audio, and, where the tuning moves between two parts, the change.
TuningEstimate estimateFrames(std::span<const TuningFrame> frames);

// The estimate with the histogram of the pitches' deviations and the
// timeline of the stretches.
TuningDetails detailsOfFrames(std::span<const TuningFrame> frames);

} // namespace selvane
