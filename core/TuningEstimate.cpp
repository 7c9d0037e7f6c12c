/*
 * Derives the 432 verdict and the uncertainty in hertz from a tuning estimate.
 */
#include "TuningEstimate.h"

#include <cmath>

namespace selvane {

bool isTuned432(const TuningEstimate &tuning)
{
    return tuning.reliable && tuning.a4Hz >= 430.0 && tuning.a4Hz < 435.0;
}

double uncertaintyHz(const TuningEstimate &tuning)
{
    // For example, 5 cents at 432 Hz gives about 1.25 Hz.
    return tuning.a4Hz * (std::exp2(tuning.uncertaintyCents / 1200.0) - 1.0);
}

} // namespace selvane
