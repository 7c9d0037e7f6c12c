#pragma once

#include "TuningBlocks.h"

namespace selvane::statistics {

// The tuning of audio in blocks whose whole estimate is `whole`: where the
// audio splits into two parts that stand apart as a change of tuning, the
// whole's estimate moved towards the part with more steady evidence, with
// the change told once they stand apart clearly; otherwise the whole's.
TuningEstimate estimateAcrossAChange(Blocks &blocks, const Measured &whole);

} // namespace selvane::statistics
