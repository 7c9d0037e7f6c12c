/*
 * Sizes the recording ring for a rate and turns a length in seconds into a sample count bounded by
 * that ring.
 */
#include "AudioFormat.h"

#include <algorithm>
#include <cmath>

#include "SpectrumTransform.h"

namespace selvane::engine {

size_t bufferSamples(uint32_t rate)
{
    return std::max<size_t>(static_cast<size_t>(rate * kBufferSeconds), kTransformSamples);
}

size_t secondsToSampleSpan(float seconds, uint32_t rate, size_t limit)
{
    // Written as a negated test so NaN, for which every comparison is false, also yields 0.
    if (!(seconds > 0.0f))
        return 0;
    const double samples = std::round(static_cast<double>(seconds) * rate);
    // Compared as doubles before the cast, so huge or infinite values clamp to limit instead of
    // overflowing size_t.
    if (!(samples < static_cast<double>(limit)))
        return limit;
    return std::max<size_t>(static_cast<size_t>(samples), 1);
}

} // namespace selvane::engine
