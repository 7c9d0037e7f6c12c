#pragma once

#include "TuningEstimator.h"

#include <cstdint>
#include <span>

namespace selvane::testing {

// An estimator fed samples as the measurements feed it: a frame every
// quarter of a transform, or one zero-padded frame for less.
TuningEstimator estimatorOfSamples(std::span<const int16_t> samples, double rate);

} // namespace selvane::testing
