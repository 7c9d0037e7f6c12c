#include "RecordingChannel.h"

#include <algorithm>
#include <cstdlib>

#include "AudioFormat.h"
#include "QuarterRate.h"

namespace selvane::engine {
namespace {

constexpr float kInt16FullScale = 32768.0f;

} // namespace

RecordingChannel::RecordingChannel(uint32_t rate)
    : rate_(rate), buffer_(bufferSamples(rate)), scratch_(buffer_.capacity())
{
}

uint32_t RecordingChannel::bufferBytes() const
{
    return static_cast<uint32_t>(buffer_.capacity() * kBytesPerSample);
}

uint32_t RecordingChannel::droppedBytes() const
{
    return static_cast<uint32_t>(
        std::min<uint64_t>(buffer_.dropped() * kBytesPerSample, UINT32_MAX));
}

uint32_t RecordingChannel::bytesWaiting() const
{
    return static_cast<uint32_t>(buffer_.waiting() * kBytesPerSample);
}

uint32_t RecordingChannel::takeBytes(int16_t *out, uint32_t bytes)
{
    // Only this thread takes, so what waits now is still there to take.
    const size_t samples = std::min<size_t>(bytes / kBytesPerSample, buffer_.waiting());
    if (!buffer_.take(out, samples))
        return 0;
    return static_cast<uint32_t>(samples * kBytesPerSample);
}

bool RecordingChannel::takeSpectrum(float *magnitudes)
{
    if (!buffer_.take(scratch_.data(), kTransformSamples))
        return false;
    transform_.compute(scratch_.data(), magnitudes);
    return true;
}

bool RecordingChannel::spectrumBefore(int quarters, float *magnitudes)
{
    // The decimation reads a margin either side: the one after lies in the
    // audio taken since, which is at least a quarter of a transform.
    const size_t margin = static_cast<size_t>(QuarterRate::kMargin);
    const size_t back = static_cast<size_t>(quarters) * (kTransformSamples / 4);
    if (!buffer_.copyTaken(scratch_.data(), kTransformSamples + 2 * margin, back - margin))
        return false;
    transform_.computeQuarterRate(scratch_.data() + margin, magnitudes);
    std::fill(magnitudes + kQuarterRateCells, magnitudes + kMagnitudeCells, 0.0f);
    return true;
}

float RecordingChannel::peakOfNewest(size_t samples)
{
    const size_t count = buffer_.copyNewest(scratch_.data(), std::min(samples, scratch_.size()));
    int peak = 0; // |-32768| does not fit an int16_t
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(scratch_[i])));
    return peak / kInt16FullScale;
}

} // namespace selvane::engine
