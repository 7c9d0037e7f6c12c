#pragma once

#include "FfmpegHandles.h"

#include <cstdint>
#include <functional>

namespace selvane::analysis {

// Receives the frames one pass produced into the output buffer; returns 0
// to go on, anything else to stop with that value.
using BlockTaker = std::function<int(int frames)>;

// Runs `frames` input frames (a null `input` flushes) through `resampler`
// into `output`, which holds `blockFrames` frames, handing each pass to
// `take`. Input that does not fit one block stays buffered in the
// resampler; passes with no new input (but not null, which would flush
// midway) hand it out, so memory stays bounded whatever the ratio.
// Returns 0, the value `take` stopped with, or an AVERROR code.
int resampleInBlocks(SwrContext *resampler, const uint8_t *const *input, int frames,
                     uint8_t *const *output, int blockFrames, const BlockTaker &take);

} // namespace selvane::analysis
