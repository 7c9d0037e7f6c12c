/*
 * Drives swr_convert in a loop that empties the resampler one output block at a time, passing each
 * block's frame count to the taker.
 */
#include "BlockResampling.h"

namespace selvane::analysis {

int resampleInBlocks(SwrContext *resampler, const uint8_t *const *input, int frames,
                     uint8_t *const *output, int blockFrames, const BlockTaker &take)
{
    // libswresample takes both arrays through non-const pointers but changes
    // neither.
    auto **in = const_cast<const uint8_t **>(input);
    auto **out = const_cast<uint8_t **>(output);
    // Only the first pass feeds input; later passes collect what is still buffered, until a pass
    // fills less than a whole block, which means none is left.
    for (int count = frames;; count = 0) {
        const int produced = swr_convert(resampler, out, blockFrames, in, count);
        if (produced < 0)
            return produced;
        if (produced > 0)
            if (const int stop = take(produced); stop != 0)
                return stop;
        if (produced < blockFrames)
            return 0;
    }
}

} // namespace selvane::analysis
