/*
 * Tells when the output stays nearly silent while sound comes in. The audio thread feeds two
 * atomic frame counters through add, counting only blocks whose peak is audible. The program
 * thread's silentWhileSoundComesIn compares how much each counter has grown over windows of at
 * least a second.
 */
#include "OutputSilence.h"

#include <cmath>

namespace selvane::listen {
namespace {

constexpr float kAudible = 0.001f;         // peak, -60 dB of full scale
constexpr auto kJudged = std::chrono::seconds(1);
constexpr double kSoundSeconds = 0.5;      // of audible input within it
constexpr uint64_t kSilenceRatio = 10;     // output under a tenth of the input is silent

} // namespace

// Scans all interleaved samples; an empty block is never audible.
bool OutputSilence::audible(const float *samples, size_t frames, int channels)
{
    float peak = 0.0f;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak > kAudible;
}

void OutputSilence::add(std::atomic<uint64_t> &count, const float *samples, size_t frames,
                        int channels)
{
    if (audible(samples, frames, channels))
        count.fetch_add(frames, std::memory_order_relaxed);
}

bool OutputSilence::silentWhileSoundComesIn(Clock::time_point now)
{
    // The first call only records a baseline and reports not silent.
    if (since_ == Clock::time_point{}) {
        since_ = now;
        heardBefore_ = heard_.load(std::memory_order_relaxed);
        sentBefore_ = sent_.load(std::memory_order_relaxed);
        return false;
    }
    // Within a window the previous verdict is repeated.
    if (now - since_ < kJudged)
        return silent_;
    const uint64_t heard = heard_.load(std::memory_order_relaxed);
    const uint64_t sent = sent_.load(std::memory_order_relaxed);
    const uint64_t heardNow = heard - heardBefore_;
    const uint64_t sentNow = sent - sentBefore_;
    // At 48000 Hz, silent needs at least 24000 audible input frames; with 30000 heard, 2999 sent
    // gives 29990 < 30000, which counts as silent.
    silent_ = static_cast<double>(heardNow) >= kSoundSeconds * rate_ &&
              sentNow * kSilenceRatio < heardNow;
    since_ = now;
    heardBefore_ = heard;
    sentBefore_ = sent;
    return silent_;
}

} // namespace selvane::listen
