#include "AudioBytes.h"

#include <cmath>

namespace selvane {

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

} // namespace selvane
