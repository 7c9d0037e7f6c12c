#include "AudioFormat.h"

#include <algorithm>
#include <cmath>

#include "SpectrumTransform.h"

namespace selvane::engine {

size_t bufferSamples(uint32_t rate)
{
    return std::max<size_t>(static_cast<size_t>(rate * kBufferSeconds), kTransformSamples);
}

uint64_t secondsToBytes(double seconds, uint32_t rate)
{
    constexpr double kMaxSamples = static_cast<double>(kMaxByteCount / kBytesPerSample);
    const double samples = std::floor(seconds * rate + 1e-6);
    if (!(samples > 0.0)) // also NaN
        return 0;
    if (samples >= kMaxSamples) // also infinity; the cast below would be undefined
        return kMaxByteCount;
    return static_cast<uint64_t>(samples) * kBytesPerSample;
}

size_t secondsToSampleSpan(float seconds, uint32_t rate, size_t limit)
{
    if (!(seconds > 0.0f))
        return 0;
    const double samples = std::round(static_cast<double>(seconds) * rate);
    if (!(samples < static_cast<double>(limit)))
        return limit;
    return std::max<size_t>(static_cast<size_t>(samples), 1);
}

} // namespace selvane::engine
