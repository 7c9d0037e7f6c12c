#include "TestSignals.h"

#include <cmath>
#include <numbers>

namespace selvane::testing {

std::vector<int16_t> sineSamples(double hz, double amplitude, double seconds, uint32_t rate)
{
    std::vector<int16_t> samples(static_cast<size_t>(std::lround(seconds * rate)));
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = static_cast<int16_t>(
            std::lround(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * n / rate)));
    return samples;
}

} // namespace selvane::testing
